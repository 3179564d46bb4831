// The tray menu PopMnuTray as a Win32 menu, its command numbers, and the tray images at a DPI.
#pragma once

#include <windows.h>

#include <vector>

#include "core/menus/tray_menu.h"
#include "ui/handles.h"

namespace mirvane::win {

// Tray commands come to the menu's owner as WM_COMMAND with these numbers,
// below the range of the pasting popup menus.
inline constexpr int kTrayCommandBase = 0x800;
int TrayCommandId(TrayCommand command, int tag = 0);

struct TrayChoice {
  TrayCommand command = TrayCommand::None;
  int tag = 0;
};
// The command a WM_COMMAND number names; None for a number outside the range.
TrayChoice TrayCommandOf(int id);

// The menu of the entries; hidden entries are left out, the custom file items
// are radio items.
UniqueMenu CreateTrayMenu(const std::vector<TrayMenuEntry>& entries);

// The image at the small-icon size of the DPI, from the program's resources.
UniqueIcon LoadTrayImage(TrayImage image, UINT dpi);

}  // namespace mirvane::win
