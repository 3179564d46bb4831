// The main window: owner of the settings, the three lists and the resident life of the program.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <memory>
#include <string>

#include "core/clip_list.h"
#include "core/clipboard_capture.h"
#include "core/custom_text_file.h"
#include "core/history_menu.h"
#include "core/menu_model.h"
#include "core/settings.h"
#include "ui/handles.h"
#include "ui/window.h"

namespace mirvane::win {

class PreviewPane;
class TfrmHotKey;
class TfrmTag;
class InputBox;
class Win32KeyNames;
class Win32CustomFileSource;

// The tabs of MainPage, in their order.
enum class Tab { Clip = 0, Text = 1, Graphic = 2 };

class TfrmMirva : public Window, private CaptureSink, private MessageSink {
 public:
  TfrmMirva();
  ~TfrmMirva() override;

  // Creates the window; FormCreate runs inside.
  void Create();
  // Shows the window as the message loop starts, unless it is to start in the tray.
  void ShowAtStart();
  // Menu shortcuts and the child-key handling, before a message is dispatched.
  bool PreTranslateMessage(MSG& msg);

  // The exit sequence: save, release, close.
  void mnuTrayExitClick();

  Settings& settings() { return settings_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Life (main_window.cpp).
  void FormCreate();
  bool FormCloseQuery();
  LRESULT EndSessionQuery();
  void Teardown();
  void LoadSettings();
  void SaveSettings();
  void LoadHistories();
  void SaveHistories();
  void SwitchToListView();
  SettingsContext MakeSettingsContext() const;
  ListSettings CurrentListSettings() const;

  // Clipboard monitoring (main_window_capture.cpp).
  void JoinClipboardChain();
  void LeaveClipboardChain();
  void WMDrawClipboard();
  LRESULT WMChangeCBChain(WPARAM leaving, LPARAM following);
  void TimerClipTimer();
  void AddText(std::string text) override;
  void AddPicture(const Picture& picture, std::string title) override;

  // Layout (main_window_layout.cpp).
  void CreateControls();
  void CreateToolBar();
  void CreateMenus();
  void ApplyListFont();
  void FormResize();
  int Scale(int px) const;
  bool OnSplitterMouse(UINT msg, LPARAM lp);
  bool OnSetCursor(LPARAM lp);

  // Views and list commands (main_window_lists.cpp).
  TextList& TextListOf(Tab tab);
  HWND ListBoxOf(Tab tab) const { return lists_[static_cast<int>(tab)]; }
  HWND CurrentListBox() const { return ListBoxOf(activeTab_); }
  int CurrentCount() const;
  void SyncListBox(Tab tab);
  void SyncSelectionFromListBox(Tab tab);
  void ShowTextItems();
  void ShowGraphicItem();
  void UpdateListCommands(bool hasItems);
  void SetCountCaption();
  void SetPreviewBlue(bool blue);
  void lstClipClick();
  void lstClipDblClick();
  void CopyTextToClipboard();
  void CopyGraphicToClipboard();
  void mnuLstDelClick();
  void mnuLstClearClick();
  void mnuTextCopyClick();
  void ToMainUPClick();
  void ToMainDownClick();
  void MainPageChange();
  void SelectTab(Tab tab);
  void SBarClick();
  void ChkInyoClick();
  void mnuAppTaskInClick();
  void mnuOptFontClick();
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR* hdr);
  void ShowListPopup(HWND list, POINT at);
  bool ChildKey(WPARAM key);
  void SetImeForFocus(HWND focus);
  bool ToolButtonEnabled(int id) const;

  // Paste target (used by copy back; the popup menus remember theirs too).
  void FindPasteTarget();
  void SendPasteKeys();

  // Hot keys, popup menus and pasting (main_window_popup.cpp).
  void CreateDialogs();
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void WMHotKey(WPARAM id);
  void mnuOptHotKeyClick();
  void ShowPopupMenu(PopupKind kind, int positionMode, bool fromTray);
  POINT GetPopupPosition(int mode);
  bool BuildHistoryMenu(PopupKind kind);
  bool LoadCustomFile();
  void PasteMenuItemClick(int tag, int index);
  void ShowMessage(std::string_view text) override;

  // State.
  Settings settings_;
  WindowSettings windowState_;  // "Window", "Font" and "Postin" as loaded, kept for the save
  TextList clipItems_;
  TextList textItems_;
  GraphicList graphicItems_;
  Tab activeTab_ = Tab::Clip;
  HWND NextViewer = nullptr;
  bool timerClipArmed_ = false;
  bool FClosing = false;
  bool FEditMode = false;
  bool FClipWriting = false;
  bool FQuote = false;
  bool realSize_ = false;  // ImaGraphic at real size (true) or fitted
  bool showAtStart_ = true;
  bool startMaximized_ = false;
  bool previewBlue_ = false;
  bool graPopupEnabled_ = false;  // the graphic list's popup menu and its shortcuts
  DWORD clipSequence_ = 0;  // the clipboard change clipText_ was read at
  std::string clipText_;
  int hspl_ = 150;
  HWND TargetWindow = nullptr;
  DWORD TargetThread = 0;
  HWND TargetFocus = nullptr;

  MenuModel PopupMenu;
  std::unique_ptr<Win32KeyNames> keyNames_;
  std::unique_ptr<Win32CustomFileSource> customFiles_;
  std::unique_ptr<CustomTextStore> customTexts_;
  std::unique_ptr<TfrmHotKey> frmHotKey_;
  std::unique_ptr<TfrmTag> frmTag_;
  std::unique_ptr<InputBox> inputBox_;

  // Controls.
  HWND rebar_ = nullptr;
  HWND toolBar_ = nullptr;
  HWND toolBarEdit_ = nullptr;
  HWND tab_ = nullptr;
  std::array<HWND, 3> lists_{};
  HWND chkInyo_ = nullptr;
  HWND sbar_ = nullptr;
  HWND memo_ = nullptr;
  std::unique_ptr<PreviewPane> preview_;
  HIMAGELIST toolImages_ = nullptr;
  UniqueFont listFont_;
  UniqueFont uiFont_;
  UniqueBrush menuBrush_;
  UniqueMenu popList_;
  UniqueMenu popGraList_;
  UniqueMenu optMenu_;
  UniqueMenu helpMenu_;
  bool draggingSplitter_ = false;
  int dragOffset_ = 0;
};

}  // namespace mirvane::win
