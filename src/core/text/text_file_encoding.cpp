// Telling a text file's encoding from its bytes.
#include "core/text/text_file_encoding.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/text/sjis.h"

namespace mirvane {

namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::optional<std::u16string> Utf16FromBytes(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  }
  return out;
}

// Every lead byte has its trail byte, and no byte is one code page 932 leaves unused.
bool IsWellFormedShiftJis(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (sjis::IsLeadByte(c)) {
      if (i + 1 >= bytes.size()) return false;
      const auto trail = static_cast<unsigned char>(bytes[i + 1]);
      if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
      i += 2;
    } else {
      if (c == 0x80 || c == 0xA0 || c >= 0xFD) return false;
      ++i;
    }
  }
  return true;
}

constexpr int kLatin = 1;
constexpr int kJapanese = 4;

// The script a character is a letter of, 0 for what any text may carry (digits,
// punctuation, symbols, emoji, combining marks), -1 for what no text file carries.
int ScriptOf(std::uint32_t cp) {
  if (cp < 0x80) return 0;
  if (cp < 0xA0) return -1;  // C1 controls
  if (cp < 0xC0) return 0;   // Latin-1 signs
  if (cp < 0x2B0) return kLatin;
  if (cp < 0x370) return 0;                           // spacing modifiers, combining marks
  if (cp < 0x400) return 2;                           // Greek
  if (cp < 0x530) return 3;                           // Cyrillic
  if (cp < 0x2000) return static_cast<int>(cp >> 7);  // a 128-character block a script
  if (cp < 0x2E80) return 0;                          // punctuation, symbols, arrows, box drawing
  if (cp < 0xA000 || (cp >= 0xF900 && cp < 0xFB00) || (cp >= 0xFF00 && cp < 0xFFF0)) return kJapanese;
  if (cp >= 0xAC00 && cp < 0xD7B0) return 5;   // Hangul
  if (cp >= 0xE000 && cp < 0xF900) return -1;  // private use
  if (cp >= 0x10000) return 0;                 // emoji and the rest of the supplementary planes
  return static_cast<int>(cp >> 7);
}

bool ReadsPlausibly(std::u16string_view text) {
  int script = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      ++i;  // a pair is from the supplementary planes: no script of its own
      continue;
    }
    const int s = ScriptOf(cp);
    if (s < 0) return false;
    // Latin words and Japanese go with any text.
    if (s == 0 || s == kLatin || s == kJapanese) continue;
    if (script != 0 && s != script) return false;
    script = s;
  }
  return true;
}

bool IsShiftJisText(const std::string& bytes, const TextCodec& codec) {
  return IsWellFormedShiftJis(bytes) && codec.ToShiftJis(codec.ToUnicode(bytes)) == bytes;
}

}  // namespace

CapturedText DecodeTextFile(std::string bytes, const TextCodec& codec) {
  const std::string_view view(bytes);
  std::optional<std::u16string> unicode;
  if (StartsWith(view, kUtf8Bom)) {
    unicode = Utf16FromUtf8(view.substr(kUtf8Bom.size()));
  } else if (StartsWith(view, kUtf16LeBom)) {
    unicode = Utf16FromBytes(view.substr(kUtf16LeBom.size()), false);
  } else if (StartsWith(view, kUtf16BeBom)) {
    unicode = Utf16FromBytes(view.substr(kUtf16BeBom.size()), true);
  } else if (!IsAscii(view)) {
    unicode = Utf16FromUtf8(view);
    if (unicode && !ReadsPlausibly(*unicode) && IsShiftJisText(bytes, codec)) unicode.reset();
  }
  if (!unicode) return CapturedText{std::move(bytes), {}};
  return CaptureUnicode(std::move(*unicode), codec);
}

}  // namespace mirvane
