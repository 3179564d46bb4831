// The tray menu, the tray image and the tray click actions as the Settings record decides them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/settings.h"

namespace mirvane {

// The three images of the tray icon: monitoring paused, texts and pictures, texts only.
enum class TrayImage { ImaTrayStop, ImaTrayAll, ImaTrayTxt };
TrayImage TrayImageFor(const Settings& settings);

enum class TrayCommand {
  None,  // a separator or the submenu's own item
  mnuTrayOpen,
  mnuTrayCusEdit,
  mnuTrayChFile,  // the four custom file items; the entry's tag is the file number
  mnuTrayHotKey,
  mnuTrayOption,
  mnuTrayExclude,
  mnuTrayClipView,
  mnuTrayStartup,
  mnuTrayHelp,
  mnuTrayCancel,
  mnuTrayExit,
};

struct TrayMenuEntry {
  TrayCommand command = TrayCommand::None;
  std::string caption;  // "-" is a separator; a shortcut follows a tab
  int tag = 0;
  bool visible = true;
  bool checked = false;
  bool radio = false;  // one of the radio group of the custom file items
  std::vector<TrayMenuEntry> children;
};

// PopMnuTray from top to bottom. The custom file items (TrayFileItems) follow
// the user file slots: a set slot shows its file name without the folder, an
// empty one is hidden; the item of "GetCusNo" is checked, none when it is out
// of range. The pause item is checked while "ClipViewStop" is on; the start-up item below
// it while Windows starts this program at logon, which the registry says, not the settings.
std::vector<TrayMenuEntry> TrayMenu(const Settings& settings, bool startsWithWindows = false);

// The caption of the start-up switch, in the tray menu and the options dialog.
inline constexpr const char* kStartWithWindowsCaption = "Windows の起動時に自動で起動する";

// What a tray click does, by the code of "ActClick" or "ActDblClick".
enum class TrayAction { OpenWindow, HistoryMenu, EditCustomText, ToggleMonitoring, None };
TrayAction TrayActionFor(std::int32_t code);

// The custom text file of the file item with this number: the standard file
// for 0, else the user slot.
std::string CustomFileOfItem(const Settings& settings, int number, const SettingsContext& context);

}  // namespace mirvane
