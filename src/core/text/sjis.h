// Character-aware scanning of Shift-JIS (code page 932) byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvane::sjis {

// A lead byte opens a double-byte character; the byte after it may look like
// ASCII ("|", "]", "\") and must never be taken for one.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length in bytes of the character that starts at pos: 2 for a lead byte
// followed by another byte, else 1 (a lead byte at the very end stands alone).
constexpr std::size_t CharLength(std::string_view s, std::size_t pos) {
  return (pos + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[pos]))) ? 2 : 1;
}

// Position where the last character of s starts (npos for an empty string).
std::size_t LastCharPos(std::string_view s);

// True when the first / last character of s is the single-byte character c.
bool StartsWithChar(std::string_view s, char c);
bool EndsWithChar(std::string_view s, char c);

// Finds needle at a character boundary of s, starting at the boundary from.
std::size_t Find(std::string_view s, std::string_view needle, std::size_t from = 0);

// Replaces every occurrence of search, scanning left to right; a replacement
// is never scanned again.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// Blanks are the space and the control characters (bytes 0x01..0x20; 0x00 too).
// The double-byte space is not a blank.
constexpr bool IsBlank(unsigned char c) { return c <= 0x20; }
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeftBlanks(std::string_view s);
std::string_view TrimRightBlanks(std::string_view s);

// The first n bytes of s, cut without regard to character boundaries.
inline std::string_view CutBytes(std::string_view s, std::size_t n) {
  return s.substr(0, n < s.size() ? n : s.size());
}

// At most n bytes of s, ending at a character boundary: a double-byte
// character that would be cut in half is left out whole.
std::string_view CutWhole(std::string_view s, std::size_t n);

// Splits into lines ending at CR LF, a lone CR or a lone LF; a break at the
// very end opens no further line.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    std::size_t i = start;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    fn(text.substr(start, i - start));
    if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
}

}  // namespace mirvane::sjis
