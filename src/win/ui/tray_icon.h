// The tray icon component: an icon with a tip in the notification area, its mouse events and menus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "ui/handles.h"

namespace mirvane::win {

enum class TrayButton { Left, Right, Middle };

// One icon of this process in the notification area. Every icon's callbacks
// arrive at one hidden window shared by the process, which hands each to the
// icon its id names. Setters that reach the shell throw PlatformError with
// "タスクトレイにアイコンを登録できません。" when the shell refuses the icon.
class TrayIcon {
 public:
  // The shell's callback message (WM_USER + 200): wParam the icon id, lParam the mouse message.
  static constexpr UINT kCallbackMessage = 0x4C8;

  // owner is the window brought to the front before a menu opens; the menus'
  // commands go to it as WM_COMMAND. At most 100 icons exist at once; the
  // 101st throws.
  explicit TrayIcon(HWND owner);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  // Takes the icon out of the notification area; a click still waiting for
  // its single-click decision is dropped.
  ~TrayIcon();

  // Copies the icon. When added, the shown icon changes in place; none empties
  // the icon and takes it out of the notification area.
  void SetIcon(HICON icon);
  // Cut to 62 bytes, never inside a double-byte character.
  void SetTipHelp(std::string_view tip);
  // Adds or deletes the icon; stays false while there is no icon image.
  void SetVisible(bool visible);
  // While false every callback is ignored.
  void SetEnabled(bool enabled);
  // A button's menu opens by itself when that button is pressed.
  void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }
  // Menus the component does not own.
  void SetLBPopupMenu(HMENU menu) { lbPopupMenu_ = menu; }
  void SetRBPopupMenu(HMENU menu) { rbPopupMenu_ = menu; }

  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  bool AutoPopup() const { return autoPopup_; }
  const std::string& TipHelp() const { return tip_; }
  bool Added() const { return added_; }
  UINT IconId() const { return iconId_; }
  // The hidden window that receives the callbacks of every icon.
  static HWND CallbackWindow();

  // Events; screen coordinates of the cursor when the callback arrived.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(TrayButton, POINT)> OnMouseDown;
  std::function<void(POINT)> OnMouseMove;
  std::function<void(TrayButton, POINT)> OnMouseUp;

 private:
  friend class TrayCallbackWindow;
  enum class Mode { Add, Modify, Delete };

  void NotifyShell(Mode mode);
  void TrayNotify(UINT mouseMessage);
  void OpenMenu(HMENU menu, POINT at);
  void SingleClickDone();
  void CancelPendingClick();

  HWND owner_;
  UINT iconId_ = 0;
  UniqueIcon icon_;
  std::string tip_ = "TipHelp";
  HMENU lbPopupMenu_ = nullptr;
  HMENU rbPopupMenu_ = nullptr;
  bool visible_ = false;
  bool enabled_ = true;
  bool autoPopup_ = true;
  bool added_ = false;
  bool clickPending_ = false;
  bool waiting_ = false;  // the single-click timer runs
};

}  // namespace mirvane::win
