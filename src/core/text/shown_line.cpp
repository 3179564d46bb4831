// How a text shows on one line.
#include "core/text/shown_line.h"

namespace mirvane {

// Copies the text unit by unit and lets CR LF take two units for one mark, so the result never
// outgrows the space reserved.
std::u16string WithLineBreakMarks(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      shown.push_back(kLineBreakMark);
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace mirvane
