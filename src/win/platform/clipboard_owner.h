// Which program made the clipboard's content: the one whose copies the exclusion list names.
#pragma once

#include <windows.h>

#include <string>

namespace mirvane::win {

// The full path of the program that owns the clipboard (the process of its owner window;
// with no owner, the process of the window in front), in the program's strings; empty when
// neither can be told.
std::string ClipboardOwnerProgram();

// The full path of the program a window belongs to; empty when it cannot be told.
std::string ProgramOfWindow(HWND window);

}  // namespace mirvane::win
