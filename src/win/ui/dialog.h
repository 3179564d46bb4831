// A small modal dialog on top of Window: its controls, the message font, DPI-scaled layout and the modal
// loop.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/handles.h"
#include "ui/window.h"

namespace mirvane::win {

class Dialog : public Window {
 public:
  // Centres the dialog, runs OnShow, disables the active window (or the owner)
  // and returns once EndModal is called. The window is only hidden afterwards,
  // so the dialog is created once and shown again and again.
  void ShowModal();
  bool Modal() const { return modal_; }
  // With later set, ShowModal returns with the dialog still shown (no longer modal) and
  // the caller hides it when it is done: what it does first (a paste into the window in
  // front) then does not wait for the hide, which under Wine without a window manager
  // takes two seconds.
  void HideLater(bool later) { hideLater_ = later; }

  // Makes the font and the layout for a DPI and resizes the window to fit.
  // ShowModal and WM_DPICHANGED call it.
  void ApplyDpi(UINT dpi);
  UINT Dpi() const { return dpi_; }

 protected:
  // The hidden window with a fixed dialog border; the controls follow with AddControl.
  void CreateDialogWindow(const wchar_t* className, std::string_view caption, HWND owner);
  // A visible child; WS_CHILD and WS_VISIBLE are added to style.
  HWND AddControl(const wchar_t* className, std::string_view text, DWORD style, int id, DWORD exStyle = 0);
  HWND Item(int id) const { return GetDlgItem(hwnd(), id); }
  // Enter presses defaultId; Esc and the close box press cancelId.
  void SetButtons(int defaultId, int cancelId);

  // Places the controls for the current font and DPI; returns the client size.
  virtual SIZE Layout() = 0;
  // Just before the dialog appears.
  virtual void OnShow() {}
  virtual void OnCommand(int id, int code, HWND control) = 0;
  // A key the dialog answers before the dialog manager sees it (Ctrl+Tab between pages, say).
  virtual bool OnKey(WPARAM) { return false; }
  void EndModal() { modal_ = false; }

  // Layout helpers: 96-DPI pixels scaled to the current DPI, and measures in the dialog font.
  int Scale(int pixels96) const { return MulDiv(pixels96, static_cast<int>(dpi_), 96); }
  int LineHeight() const { return lineHeight_; }
  int TextWidth(std::string_view text) const;
  int WrappedTextHeight(std::string_view text, int width) const;
  void Place(int id, int x, int y, int width, int height) const;

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool PreTranslate(MSG& msg);
  bool Mnemonic(wchar_t key);
  void PressButton(int id);
  void CenterOnScreen() const;

  UniqueFont font_;
  UINT dpi_ = 96;
  int lineHeight_ = 16;
  int defaultId_ = 0;
  int cancelId_ = 0;
  bool modal_ = false;
  bool hideLater_ = false;
  HWND lastFocus_ = nullptr;
};

}  // namespace mirvane::win
