// Escaping what code page 932 cannot spell in a path, and reading it back.
#include "core/text/path_text.h"

namespace mirvane {

namespace {

// Carries UTF-16 paths through code page 932 strings and back without losing a character.
// PathTextFromUnicode tries the whole path first and goes character by character if that fails,
// with SpellsExactly judging both attempts. UnicodeFromPathText reverses it, handing the stretches
// between escapes to the same codec.
constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;  // an extension may have been lower-cased
  return -1;
}

bool SpellsExactly(std::u16string_view text, const std::string& bytes, const TextCodec& codec) {
  // Converting back exposes a character the codec replaced with a similar one. Bytes holding 0xFD
  // are refused even if they convert back, because they could be read as an escape.
  return !HasPathEscapes(bytes) && codec.ToUnicode(bytes) == text;
}

void AppendEscaped(std::string& out, char16_t unit) {
  out += kPathEscape;
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::string PathTextFromUnicode(std::u16string_view path, const TextCodec& codec) {
  std::string whole = codec.ToShiftJis(path);
  if (SpellsExactly(path, whole, codec)) return whole;
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    // A surrogate pair is one character: code page 932 spells both halves or neither.
    const bool pair = path[i] >= 0xD800 && path[i] <= 0xDBFF && i + 1 < path.size() &&
                      path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF;
    const std::u16string_view character = path.substr(i, pair ? 2 : 1);
    const std::string bytes = codec.ToShiftJis(character);
    if (SpellsExactly(character, bytes, codec)) {
      out += bytes;
    } else {
      for (const char16_t unit : character) AppendEscaped(out, unit);
    }
    i += character.size();
  }
  return out;
}

std::u16string UnicodeFromPathText(std::string_view path, const TextCodec& codec) {
  std::u16string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != kPathEscape || path.size() - i < 5) continue;
    int unit = 0;
    for (std::size_t k = 1; k <= 4 && unit >= 0; ++k) {
      const int digit = HexValue(path[i + k]);
      unit = digit < 0 ? -1 : unit * 16 + digit;
    }
    if (unit < 0) continue;
    // The plain bytes before the escape are converted in one piece, which keeps double-byte
    // characters whole.
    out += codec.ToUnicode(path.substr(run, i - run));
    out += static_cast<char16_t>(unit);
    // An escape is five bytes: four are skipped here and the fifth by the loop's own increment, so
    // run starts right behind it.
    i += 4;
    run = i + 1;
  }
  out += codec.ToUnicode(path.substr(run));
  return out;
}

}  // namespace mirvane
