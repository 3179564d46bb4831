// The one place where code page 932 text meets the wide-character Win32 API.
#pragma once

#include <string>
#include <string_view>

namespace mirvane::win {

// Converted explicitly with code page 932, never the machine's ANSI code page,
// so Japanese shows correctly on a Windows of any locale.
std::wstring Wide(std::string_view cp932);
std::string Narrow(std::wstring_view wide);

}  // namespace mirvane::win
