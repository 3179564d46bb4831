// Texts that code page 932 cannot hold: the Unicode original kept beside the Shift-JIS form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirvane {

// Shift-JIS <-> UTF-16 the way the platform converts them; a character code page 932
// has no place for becomes whatever the platform puts instead ("?").
class TextCodec {
 public:
  virtual ~TextCodec() = default;
  virtual std::u16string ToUnicode(std::string_view sjis) const = 0;
  virtual std::string ToShiftJis(std::u16string_view unicode) const = 0;
};

// A text as the lists take it. Every rule measured in bytes works on Text; Original is
// what was copied, kept only when Text does not give it back exactly, so a text that
// code page 932 holds is the same as ever.
struct CapturedText {
  std::string Text;
  std::u16string Original;
  friend bool operator==(const CapturedText&, const CapturedText&) = default;
};

CapturedText CaptureUnicode(std::u16string unicode, const TextCodec& codec);

// What the text gives back: the original, or the Shift-JIS form converted.
std::u16string UnicodeOf(const CapturedText& text, const TextCodec& codec);

// The part of original whose Shift-JIS form fits in sjisBytes bytes: what a line or
// caption cut from the Shift-JIS form shows. A character is taken whole or not at all.
std::u16string CutUnicode(std::u16string_view original, std::size_t sjisBytes, const TextCodec& codec);

// Lone surrogates are written as U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
// Nothing for bytes that are not well-formed UTF-8 (overlong forms, surrogates, cut sequences).
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes a text file gets: the Shift-JIS form when it holds the whole text, else
// UTF-8 with its byte order mark, which editors and the system's text tools recognise.
std::string TextFileBytes(const CapturedText& text);

}  // namespace mirvane
