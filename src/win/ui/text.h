// The one place where code page 932 text meets the wide-character Win32 API.
#pragma once

#include <string>
#include <string_view>

#include "core/text/unicode_text.h"

namespace mirvane::win {

// Converted explicitly with code page 932, never the machine's ANSI code page,
// so Japanese shows correctly on a Windows of any locale.
// Wide also reads back the escapes NarrowPath makes (core/text/path_text.h), so a path
// code page 932 cannot spell reaches the system, and the screen, as it was chosen.
std::wstring Wide(std::string_view cp932);
std::string Narrow(std::wstring_view wide);
std::string Utf8(std::wstring_view wide);
// A path, or a setting that may hold one: what code page 932 cannot spell is escaped
// rather than bent to "?" or a look-alike. The plain bytes when it spells the whole.
std::string NarrowPath(std::wstring_view wide);

// The same conversions behind the core's interface.
const TextCodec& Cp932Codec();

// UTF-16 in the core's type and in the system's (both 16-bit units here).
std::wstring WideOf(std::u16string_view text);
std::u16string U16Of(std::wstring_view text);

// What a text gives back: its original, or its Shift-JIS form converted.
std::wstring WideText(const CapturedText& text);
// A text read from a control or the clipboard, its original kept when code page 932 loses some of it.
CapturedText CaptureWide(std::wstring_view wide);

}  // namespace mirvane::win
