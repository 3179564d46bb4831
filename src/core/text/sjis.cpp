// Character-aware scanning of Shift-JIS byte strings.
#include "core/text/sjis.h"

namespace mirvane::sjis {

// Walks strings forward by CharLength from a character boundary, because a trail byte can equal an
// ASCII character and cannot be told from one on its own. EndsWithChar and ReplaceAll rest on
// these walks, while the trims can work on single bytes.
std::size_t LastCharPos(std::string_view s) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) last = i;
  return last;
}

std::string_view CutWhole(std::string_view s, std::size_t n) {
  if (n >= s.size()) return s;
  std::size_t end = 0;
  while (end < n) {
    const std::size_t next = end + CharLength(s, end);
    // With n = 2 and the bytes 61 83 41, end reaches 1 and next would be 3, so only the first byte
    // is kept.
    if (next > n) break;
    end = next;
  }
  return s.substr(0, end);
}

bool StartsWithChar(std::string_view s, char c) { return !s.empty() && s[0] == c; }

bool EndsWithChar(std::string_view s, char c) {
  const std::size_t p = LastCharPos(s);
  // A double-byte last character starts at size - 2, so p + 1 == s.size() refuses it even when its
  // trail byte equals c.
  return p != std::string_view::npos && p + 1 == s.size() && s[p] == c;
}

std::size_t Find(std::string_view s, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= s.size(); i += CharLength(s, i)) {
    if (s.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  // Find reports an empty needle at pos itself, so the loop below would never move on.
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = Find(text, search, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + search.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string_view TrimLeftBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

std::string_view TrimRightBlanks(std::string_view s) {
  // A trail byte is never <= 0x20, so trimming from the right cannot split a character.
  std::size_t n = s.size();
  while (n > 0 && IsBlank(static_cast<unsigned char>(s[n - 1]))) --n;
  return s.substr(0, n);
}

std::string_view TrimBlanks(std::string_view s) { return TrimRightBlanks(TrimLeftBlanks(s)); }

}  // namespace mirvane::sjis
