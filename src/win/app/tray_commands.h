// The tray icon of the main window, its menu and the window-level commands it shares with the
// tool bar: open, the custom text file switch, the pause, help, the version dialog, the external editor.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/handles.h"

namespace mirvane::win {

class TfrmAbout;
class TfrmMirva;
class TrayIcon;

class TrayCommands {
 public:
  explicit TrayCommands(TfrmMirva& form);
  ~TrayCommands();
  TrayCommands(const TrayCommands&) = delete;
  TrayCommands& operator=(const TrayCommands&) = delete;

  // The icon component and the version dialog; the icon is not in the notification area yet.
  void Create(HWND owner);
  // The image and the custom file items follow the settings; the first call adds the icon.
  void UpdateTrayIcon();
  // Takes the icon out of the notification area for good.
  void RemoveTrayIcon();

  // A command of the tray menu, of the help and editor items or of the hidden exit item;
  // false for a number that is none of them.
  bool OnCommand(int id);

  void IconTrayClipClick();
  void IconTrayClipDblClick();
  void mnuTrayOpenClick();
  void mnuTrayCusEditClick();
  void mnuTrayChFile1Click(int tag);
  void mnuTrayClipViewClick();
  void mnuTrayStartupClick();
  // A menu about to open: the tray menu's start-up item is checked as the registry says now.
  void OnInitMenuPopup(HMENU menu);
  void mnuHpHelpClick();
  void mnuHpAboutClick();
  // The current list's item in the external editor the settings name for its kind.
  void mnuLstExUpClick();

  const TrayIcon* Icon() const { return IconTrayClip.get(); }

 private:
  void RunAction(int code);

  TfrmMirva& form_;
  HWND owner_ = nullptr;
  std::unique_ptr<TrayIcon> IconTrayClip;
  UniqueMenu PopMnuTray;
  std::unique_ptr<TfrmAbout> frmAbout_;
};

}  // namespace mirvane::win
