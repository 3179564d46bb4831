// How a text shows on one line (a list row, a menu caption): what is shown only, never what is kept.
#pragma once

#include <string>
#include <string_view>

namespace mirvane {

// The mark a line break shows as.
inline constexpr char16_t kLineBreakMark = u'\u21B5';  // ↵

// Every line break (CR LF, a lone CR or a lone LF) as one kLineBreakMark: the fonts draw
// the control characters as boxes, two of them for CR LF.
std::u16string WithLineBreakMarks(std::u16string_view text);

}  // namespace mirvane
