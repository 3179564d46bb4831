// The search's folding: what a Japanese user does not tell apart when looking for a text (letter case,
// full and half width, hiragana and katakana) folded away, and the words of a query found in folded text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// The words of a query, split at half- and full-width spaces, tabs and line breaks; no empty words.
std::vector<std::u16string> SplitSearchWords(std::u16string_view query);

// A Shift-JIS text folded: ASCII letters small; full-width letters, digits and symbols as their ASCII;
// katakana and hiragana as half-width katakana where there is one (a voiced one as the kana and its
// mark); every other character as it is. The folded text is never longer than the text, so a copy
// kept for searching costs at most the text's size.
std::string FoldShiftJis(std::string_view text);
// Appends the fold of the characters that start in [from, to) to out; returns where the next
// character starts (to, or to + 1 when a double-byte character straddles to).
std::size_t FoldShiftJisPart(std::string_view text, std::size_t from, std::size_t to, std::string& out);

// A UTF-16 text folded the same way, towards the full-width side: ASCII letters small; full-width
// ASCII as ASCII and the ideographic space as a space; half-width katakana as full-width, a voiced
// mark composed with the kana before it; hiragana as katakana. Never longer than the text. With
// origins, each folded unit's index in text is appended there.
std::u16string FoldUnicode(std::u16string_view text, std::vector<std::size_t>* origins = nullptr);
// Appends the fold of [from, to) to out; a piece ends only where the next unit is no voiced mark
// and no low surrogate, so it may stop a little past to. Returns where it stopped.
std::size_t FoldUnicodePart(std::u16string_view text, std::size_t from, std::size_t to, std::u16string& out);

// Where folded word occurs in folded text, at a start below limit (npos: to the end) and at or after
// from: at a character boundary, and never a kana whose voiced mark follows in the text. boundary is
// a character boundary at or before from, which the search moves on (0 for a search from the start).
// npos when it does not occur there.
std::size_t FindFoldedShiftJis(std::string_view folded, std::string_view word, std::size_t from,
                               std::size_t& boundary, std::size_t limit = std::string_view::npos);
std::size_t FindFoldedUnicode(std::u16string_view folded, std::u16string_view word, std::size_t from = 0,
                              std::size_t limit = std::u16string_view::npos);

}  // namespace mirvane
