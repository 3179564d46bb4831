// Message boxes that take code page 932 text, and the application's standard error box.
#pragma once

#include <windows.h>

#include <exception>
#include <string_view>

namespace mirvane::win {

int MessageBoxText(HWND owner, std::string_view text, std::string_view caption, UINT type);

// A plain message with the application title as caption and an OK button.
void ShowMessage(std::string_view text);

// Where a handler's failure ends: the error's own text, the application title as caption.
void ShowErrorBox(const std::exception& e);

}  // namespace mirvane::win
