// Tags of custom texts worked out at paste time: date and time, letter case, clipboard quoting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace mirvane {

// Text replacement is sjis::ReplaceAll (core/sjis.h): left to right, and a
// replacement is never scanned again.

class ClipboardText {
 public:
  virtual ~ClipboardText() = default;
  // The clipboard's CF_TEXT content as code page 932 bytes; nullopt when it holds no text.
  virtual std::optional<std::string> ReadText() = 0;
};

// The clipboard's text, or the empty text when it holds none.
std::string GetClipboardText(ClipboardText& clipboard);

// Case conversion modes of the tags "<$L", "<$U", "<$Z" and "<$H".
enum class CaseMode { Lower = 1, Upper = 2, Z = 3, H = 4 };

// Lower and Upper change only the single-byte letters; Z and H change nothing.
std::string ConvertCase(std::string_view text, CaseMode mode);

// Replaces every "<\Y1>" ... "<\S2>" tag, tag by tag in a fixed order, reading
// the clock anew for each tag.
std::string ExpandDateTags(std::string_view text, Clock& clock, Locale& locale);

// A text that is, blanks aside, "<$L ccc>" (or U, Z, H) becomes the clipboard
// text converted; any other text comes back unchanged.
std::string ExpandCaseTag(std::string_view text, ClipboardText& clipboard);

// A text that is exactly "<#E" head "ccc" tail ">" becomes the clipboard text
// with head and tail on every line; any other text comes back unchanged.
std::string ExpandQuoteTag(std::string_view text, ClipboardText& clipboard);

}  // namespace mirvane
