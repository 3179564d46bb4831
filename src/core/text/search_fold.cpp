// The search's folding and the folded words' search.
#include "core/text/search_fold.h"

#include <array>
#include <cstring>
#include <functional>

#include "core/text/search_fold_tables.h"
#include "core/text/sjis.h"

namespace mirvane {

namespace {

using search_tables::ShiftJisFold;

// The double-byte folds by lead byte: only a few lead bytes have any.
struct ShiftJisTable {
  // Folds text so that letter case and character width stop mattering, and finds folded words in
  // folded text, for Shift-JIS and UTF-16 alike. The finders compare bytes exactly, so text and
  // word must have gone through the same folding. Kana marks are treated differently on the two
  // sides: Unicode folding joins a mark to the kana before it, while Shift-JIS folding leaves
  // half-width bytes alone and the finder rejects hits that would part the two. The Part functions
  // fold a long text piece by piece, each returning where the next piece starts.
  static constexpr unsigned char kLeads[] = {0x81, 0x82, 0x83, 0x87, 0xEE, 0xFA, 0xFB, 0xFC};
  std::array<signed char, 256> leadSlot{};
  std::array<std::array<ShiftJisFold, 256>, std::size(kLeads)> byTrail{};

  // Code 0x8260 goes to the slot of lead 0x82, trail 0x60. kLeads must list every lead byte that
  // occurs in kShiftJisFolds, since the -1 of an unlisted one would index outside byTrail.
  ShiftJisTable() {
    leadSlot.fill(-1);
    for (std::size_t i = 0; i < std::size(kLeads); ++i) leadSlot[kLeads[i]] = static_cast<signed char>(i);
    for (const ShiftJisFold& f : search_tables::kShiftJisFolds) {
      byTrail[leadSlot[f.code >> 8]][f.code & 0xFF] = f;
    }
  }
};

// Built on the first call and shared from then on; initialisation of a local static is
// thread-safe.
const ShiftJisTable& Table() {
  static const ShiftJisTable table;
  return table;
}

constexpr unsigned char kHalfVoiced = 0xDE;
constexpr unsigned char kHalfSemiVoiced = 0xDF;

// Half-width kana that a following voiced (or semi-voiced) mark makes one character with.
constexpr bool TakesVoiced(unsigned char c) {
  return c == 0xA6 || c == 0xB3 || (c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE) || c == 0xDC;
}
constexpr bool TakesSemiVoiced(unsigned char c) { return c >= 0xCA && c <= 0xCE; }
constexpr bool JoinsMark(unsigned char kana, unsigned char mark) {
  return (mark == kHalfVoiced && TakesVoiced(kana)) || (mark == kHalfSemiVoiced && TakesSemiVoiced(kana));
}

constexpr bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\r' || c == u'\n';
}

constexpr char16_t kVoicedMark = u'\u309B';
constexpr char16_t kSemiVoicedMark = u'\u309C';

// One unit folded, before any composition.
char16_t FoldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0x80) return c;
  if (c >= 0xFF01 && c <= 0xFF5E) {
    // Full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes 0x41 "A", then 0x61 "a".
    c = static_cast<char16_t>(c - 0xFEE0);
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  }
  if (c == 0x3000) return u' ';
  // Hiragana moves to the katakana 0x60 higher, U+3042 to U+30A2, so both scripts match each
  // other.
  if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) return static_cast<char16_t>(c + 0x60);
  if (c >= 0xFF61 && c <= 0xFF9D) return search_tables::kHalfWidthKana[c - 0xFF61];
  if (c == 0xFF9E || c == 0x3099) return kVoicedMark;
  if (c == 0xFF9F || c == 0x309A) return kSemiVoicedMark;
  return c;
}

// The kana and its mark as one character, or 0 when they stay apart.
char16_t Composed(char16_t kana, char16_t mark) {
  // Both tables are indexed from U+30A0, so this range check must come before the lookup.
  if (kana < 0x30A0 || kana > 0x30FF) return 0;
  return mark == kVoicedMark ? search_tables::kVoiced[kana - 0x30A0]
                             : search_tables::kSemiVoiced[kana - 0x30A0];
}

bool IsMarkSource(char16_t c) { return c == 0xFF9E || c == 0xFF9F || (c >= 0x3099 && c <= 0x309C); }

void FoldUnits(std::u16string_view text, std::size_t from, std::size_t to, std::u16string& out,
               std::vector<std::size_t>* origins) {
  for (std::size_t i = from; i < to; ++i) {
    const char16_t c = FoldUnit(text[i]);
    if ((c == kVoicedMark || c == kSemiVoicedMark) && !out.empty()) {
      // The kana may have come from an earlier piece, as out is carried over between calls. A
      // joined mark adds no origin, which keeps one origin per folded unit, pointing at the kana.
      if (const char16_t joined = Composed(out.back(), c)) {
        out.back() = joined;
        continue;
      }
    }
    out += c;
    if (origins) origins->push_back(i);
  }
}

// Byte search: the C library's where it has one. Elsewhere a short word is looked for by its first
// byte (memchr runs fast over the long stretches without it), a longer one with Horspool's skips.
const unsigned char* FindBytes(const unsigned char* hay, std::size_t hayLength, const unsigned char* needle,
                               std::size_t needleLength) {
#if defined(__GLIBC__)
  return static_cast<const unsigned char*>(memmem(hay, hayLength, needle, needleLength));
#else
  // Without this check the subtraction below would wrap around.
  if (needleLength > hayLength) return nullptr;
  if (needleLength < 4) {
    const unsigned char* const last = hay + (hayLength - needleLength);
    for (const unsigned char* p = hay; p <= last; ++p) {
      // The scan stops at the last possible start, so the memcmp that follows stays inside hay.
      // The needle must not be empty; both finders return early for an empty word.
      p = static_cast<const unsigned char*>(
          std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1));
      if (!p) return nullptr;
      if (std::memcmp(p + 1, needle + 1, needleLength - 1) == 0) return p;
    }
    return nullptr;
  }
  const std::boyer_moore_horspool_searcher searcher(needle, needle + needleLength);
  const auto found = searcher(hay, hay + hayLength).first;
  // The searcher reports a miss as the end of the range; it becomes null here, as memmem gives it.
  return found == hay + hayLength ? nullptr : found;
#endif
}

}  // namespace

std::vector<std::u16string> SplitSearchWords(std::u16string_view query) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && IsSpace(query[i])) ++i;
    const std::size_t start = i;
    while (i < query.size() && !IsSpace(query[i])) ++i;
    // Trailing blanks leave start at the end of the query and add no word, so a blank query gives
    // an empty list.
    if (i > start) words.emplace_back(query.substr(start, i - start));
  }
  return words;
}

// The trail byte is looked for up to the end of the text, not up to the end of the part, so a
// double-byte character across the border is folded whole. With to = 5 and a lead byte at 4 the
// result is 6, and the next part must start there.
std::size_t FoldShiftJisPart(std::string_view text, std::size_t from, std::size_t to, std::string& out) {
  static constexpr auto kLower = [] {
    std::array<char, 256> lower{};
    for (int c = 0; c < 256; ++c) lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    return lower;
  }();
  const ShiftJisTable& table = Table();
  const std::size_t n = text.size();
  std::size_t i = from;
  while (i < to) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += kLower[c];
      ++i;
    } else if (sjis::IsLeadByte(c) && i + 1 < n) {
      const int slot = table.leadSlot[c];
      const ShiftJisFold* fold =
          slot < 0 ? nullptr : &table.byTrail[slot][static_cast<unsigned char>(text[i + 1])];
      if (fold && fold->length > 0) {
        out.append(reinterpret_cast<const char*>(fold->bytes), fold->length);
      } else {
        out.append(text.data() + i, 2);
      }
      i += 2;
    } else {
      // Half-width kana and a lead byte with nothing behind it are copied unchanged.
      out += static_cast<char>(c);
      ++i;
    }
  }
  return i;
}

std::string FoldShiftJis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  FoldShiftJisPart(text, 0, text.size(), out);
  return out;
}

std::size_t FoldUnicodePart(std::u16string_view text, std::size_t from, std::size_t to, std::u16string& out) {
  while (to < text.size() && (IsMarkSource(text[to]) || (text[to] >= 0xDC00 && text[to] <= 0xDFFF))) ++to;
  // The end was first moved past marks and low surrogates, so that a mark is folded together with
  // its kana and a surrogate pair is not divided between parts.
  FoldUnits(text, from, to, out, nullptr);
  return to;
}

std::u16string FoldUnicode(std::u16string_view text, std::vector<std::size_t>* origins) {
  std::u16string out;
  out.reserve(text.size());
  FoldUnits(text, 0, text.size(), out, origins);
  return out;
}

// On entry boundary must be a known character start no later than from; it is moved forward at
// each hit, so a caller can pass it on to the next search. limit bounds where a hit may start, not
// where it ends.
std::size_t FindFoldedShiftJis(std::string_view folded, std::string_view word, std::size_t from,
                               std::size_t& boundary, std::size_t limit) {
  if (word.empty()) return from <= folded.size() ? from : std::string_view::npos;
  if (word.size() > folded.size()) return std::string_view::npos;
  const std::size_t lastStart = std::min(limit, folded.size() - word.size() + 1);  // starts below this
  const auto* base = reinterpret_cast<const unsigned char*>(folded.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(word.data());
  const auto first = static_cast<unsigned char>(word.front());
  // A trail byte may look like a half-width kana: only a single-byte last character counts.
  const bool endsSingle = sjis::LastCharPos(word) == word.size() - 1;
  const auto last = static_cast<unsigned char>(word.back());
  while (from < lastStart) {
    const unsigned char* hit =
        FindBytes(base + from, lastStart - from + word.size() - 1, needle, word.size());
    if (!hit) return std::string_view::npos;
    const auto at = static_cast<std::size_t>(hit - base);
    // Any byte outside the lead byte range ends a character, so the hit starts a character when
    // an even number of lead-range bytes comes between it and the last such byte (or the known
    // boundary): only those are read, never the text from its start.
    std::size_t leads = 0;
    // In 0x83 0x61 a search for "a" hits at 1 with one lead-range byte before it: an odd count, so
    // the hit is a trail byte and is rejected.
    for (std::size_t p = at; p > boundary && sjis::IsLeadByte(base[p - 1]); --p) ++leads;
    const bool onBoundary = leads % 2 == 0;
    // A hit on a trail byte means that the next character starts right behind it.
    boundary = onBoundary ? at : at + 1;
    const std::size_t end = at + word.size();
    // The word 0xB6 must not match where 0xDE follows, because the two bytes make one voiced kana;
    // nor may a word starting with 0xDE match right behind 0xB6.
    const bool splitsKana =
        (endsSingle && end < folded.size() && JoinsMark(last, static_cast<unsigned char>(folded[end]))) ||
        (at > 0 && JoinsMark(static_cast<unsigned char>(folded[at - 1]), first));
    if (onBoundary && !splitsKana) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

std::size_t FindFoldedUnicode(std::u16string_view folded, std::u16string_view word, std::size_t from,
                              std::size_t limit) {
  if (word.empty()) return from <= folded.size() ? from : std::u16string_view::npos;
  if (word.size() > folded.size()) return std::u16string_view::npos;
  const std::size_t lastStart = std::min(limit, folded.size() - word.size() + 1);
  const auto* base = reinterpret_cast<const unsigned char*>(folded.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(word.data());
  const std::size_t wordBytes = word.size() * 2;
  while (from < lastStart) {
    // The last allowed start is unit lastStart - 1. With from 0, lastStart 3 and a two-unit word
    // this gives 6 + 4 - 2 = 8 bytes, which is four units.
    const std::size_t hayBytes = (lastStart - from) * 2 + wordBytes - 2;
    const unsigned char* hit = FindBytes(base + from * 2, hayBytes, needle, wordBytes);
    if (!hit) return std::u16string_view::npos;
    const auto byteAt = static_cast<std::size_t>(hit - base);
    if (byteAt % 2 != 0) {  // a match across two units
      // A hit at byte 5 lies inside unit 2. Unit 2 itself starts at byte 4 and would have been
      // found first, so the search goes on at unit 3.
      from = byteAt / 2 + 1;
      continue;
    }
    const std::size_t at = byteAt / 2;
    // A word that starts with a low surrogate would find half of a pair.
    const bool splitsPair = at > 0 && folded[at] >= 0xDC00 && folded[at] <= 0xDFFF &&
                            folded[at - 1] >= 0xD800 && folded[at - 1] <= 0xDBFF;
    if (!splitsPair) return at;
    from = at + 1;
  }
  return std::u16string_view::npos;
}

}  // namespace mirvane
