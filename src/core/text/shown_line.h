// How a text shows on one line (a list row, a menu caption): what is shown only, never what is kept.
#pragma once

#include <string>
#include <string_view>

namespace mirvane {

// The mark a line break shows as: the downward arrow Japanese editors mark line ends with. It is
// a code page 932 character, so every Japanese font has it (a return-key arrow is missing from
// some and draws as a box).
inline constexpr char16_t kLineBreakMark = u'\u2193';  // ↓

// Every line break (CR LF, a lone CR or a lone LF) as one kLineBreakMark: the fonts draw
// the control characters as boxes, two of them for CR LF.
std::u16string WithLineBreakMarks(std::u16string_view text);

}  // namespace mirvane
