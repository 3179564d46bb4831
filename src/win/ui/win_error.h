// Platform failures as exceptions carrying the system's own message.
#pragma once

#include <windows.h>

#include <string>

namespace mirvane::win {

// The system's text for an error code, in code page 932.
std::string SystemErrorText(DWORD code);

// Raises the platform error for GetLastError() (or the given code).
[[noreturn]] void ThrowLastError();
[[noreturn]] void ThrowError(DWORD code);

}  // namespace mirvane::win
