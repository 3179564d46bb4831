// Texts that code page 932 cannot hold: keeping, measuring and converting their Unicode form.
#include "core/text/unicode_text.h"

#include <cstdint>
#include <utility>

namespace mirvane {

namespace {

// Decides whether a copied text needs its Unicode form kept, and converts between the forms.
// CaptureUnicode makes that decision once; afterwards an empty Original means that Text alone is
// enough, and UnicodeOf and TextFileBytes choose their source by it. Shift-JIS conversion is left
// to the codec, while UTF-8 is written and read here. The surrogate tests and CharUnits keep pairs
// whole when text is cut or encoded.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length in UTF-16 units of the character at i: a surrogate pair counts as one character.
std::size_t CharUnits(std::u16string_view text, std::size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

}  // namespace

CapturedText CaptureUnicode(std::u16string unicode, const TextCodec& codec) {
  CapturedText out;
  out.Text = codec.ToShiftJis(unicode);
  // Only the way back shows a loss: a replaced character converts to something other than what was
  // copied. The comparison must come before the move, which empties unicode.
  if (codec.ToUnicode(out.Text) != unicode) out.Original = std::move(unicode);
  return out;
}

std::u16string UnicodeOf(const CapturedText& text, const TextCodec& codec) {
  return text.Original.empty() ? codec.ToUnicode(text.Text) : text.Original;
}

std::u16string CutUnicode(std::u16string_view original, std::size_t sjisBytes, const TextCodec& codec) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < original.size()) {
    const std::size_t n = CharUnits(original, i);
    // Each character is converted alone to learn its cost. With a limit of 3 bytes and two
    // double-byte characters, the first uses 2 and the second would make 4, so only the first is
    // taken.
    const std::size_t bytes = codec.ToShiftJis(original.substr(i, n)).size();
    if (used + bytes > sjisBytes) break;
    used += bytes;
    i += n;
  }
  return std::u16string(original.substr(0, i));
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  // Three bytes a unit is the most needed: a pair takes 4 bytes for its two units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = text[i];
    if (CharUnits(text, i) == 2) {
      // D83D DE00 gives 0x3D << 10 = 0xF400, plus 0x200, plus 0x10000: U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i += 2;
    } else {
      if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) cp = 0xFFFD;
      ++i;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t n;
    std::uint32_t cp;
    // The smallest value that needs a sequence of this length; anything below it is an overlong
    // form.
    std::uint32_t lowest;
    if (lead < 0x80) {
      n = 1, cp = lead, lowest = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      n = 2, cp = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      n = 3, cp = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      n = 4, cp = lead & 0x07, lowest = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the loop, so that byte(i + k) never reads past the end of a cut sequence.
    if (i + n > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // C0 AF decodes to 0x2F, below its lowest of 0x80, and is refused.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp >= 0x10000) {
      // Less 0x10000, the value fits in 20 bits: the upper ten go into the high surrogate, the
      // lower ten into the low one.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

std::string TextFileBytes(const CapturedText& text) {
  if (text.Original.empty()) return text.Text;
  return std::string(kUtf8Bom) + Utf8FromUtf16(text.Original);
}

}  // namespace mirvane
