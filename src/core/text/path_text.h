// Paths that code page 932 cannot spell, carried in the program's code page 932 strings.
#pragma once

#include <string>
#include <string_view>

#include "core/text/unicode_text.h"

namespace mirvane {

// A path from the system ("C:\Users\José\été-😀.txt") keeps every character code page 932
// has as its Shift-JIS bytes, and each UTF-16 unit of any other as kPathEscape and four
// hex digits. The byte 0xFD is no character of code page 932, neither lead nor trail
// byte, so the escapes pass every Shift-JIS scan unharmed, and they hold no "\" or ".",
// so folder, stem and extension are cut where they were. Only the Win32 edge reads
// them back, into UTF-16. A path code page 932 spells whole is its plain bytes.
inline constexpr char kPathEscape = '\xFD';

std::string PathTextFromUnicode(std::u16string_view path, const TextCodec& codec);

// The UTF-16 path back; a 0xFD not followed by four hex digits is left to the codec.
std::u16string UnicodeFromPathText(std::string_view path, const TextCodec& codec);

inline bool HasPathEscapes(std::string_view path) { return path.find(kPathEscape) != std::string_view::npos; }

}  // namespace mirvane
