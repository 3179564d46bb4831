// The platform's open-file and folder selection dialogs, taking and giving code page 932 paths.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace mirvane::win {

// filter is "description|pattern"; fileName is shown as the starting choice.
// nullopt when the user cancels.
std::optional<std::string> ChooseOpenFile(HWND owner, std::string_view filter, std::string_view fileName);

// Starts at start (a folder without trailing "\"); nullopt when the user cancels.
std::optional<std::string> ChooseFolder(HWND owner, std::string_view start);

// True for an existing folder.
bool FolderExists(std::string_view path);

}  // namespace mirvane::win
