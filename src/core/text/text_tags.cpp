// Tags of custom texts worked out at paste time.
#include "core/text/text_tags.h"

#include <array>

#include "core/text/quote_lines.h"
#include "core/text/sjis.h"

namespace mirvane {
namespace {

// Works out date and time tags anywhere in a text, and case and quote tags that must make up the
// whole text. ExpandDateTags runs down kDateTags, where each tag is paired with a function that
// formats one value from the time and the locale. ExpandCaseTag and ExpandQuoteTag look for the
// placeholder ccc between their marks and then read the clipboard; a text of another form is
// handed back before the clipboard is touched.
constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
// Index 0 is Sunday, so a weekday has to be counted from Sunday.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

std::string Number(int value) { return std::to_string(value); }

// Fills with zeros on the left and never cuts: 7 at width 2 gives 07, while 123 at width 2 stays
// 123.
std::string Padded(int value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// A month outside 1..12 gives the empty text instead of an index outside the table; the
// three-letter form can still take its substr(0, 3) of that.
std::string MonthName(const LocalDateTime& t) {
  return t.month >= 1 && t.month <= 12 ? std::string(kMonthNames[t.month - 1]) : std::string();
}

std::string WeekdayName(const LocalDateTime& t) {
  return t.weekday >= 0 && t.weekday <= 6 ? std::string(kWeekdayNames[t.weekday]) : std::string();
}

// Counts 0 to 11, so noon and midnight both give 0, and 13 gives 1.
int Hour12(const LocalDateTime& t) { return t.hour >= 12 ? t.hour - 12 : t.hour; }

using TagValue = std::string (*)(const LocalDateTime&, Locale&);

// The functions in the table capture nothing, which lets the lambdas convert to plain function
// pointers.
struct DateTag {
  std::string_view tag;
  TagValue value;
};

// Groups Y, M, D, W, A, H, N, S, each in the order of its digits.
const std::array<DateTag, 23> kDateTags = {{
    {"<\\Y1>", [](const LocalDateTime& t, Locale&) { return Padded(t.year, 4); }},
    {"<\\Y2>", [](const LocalDateTime& t, Locale&) { return Padded(t.year % 100, 2); }},
    {"<\\Y3>",
     [](const LocalDateTime& t, Locale& locale) { return Number(locale.EraYear(t).value_or(t.year) % 100); }},
    {"<\\M1>", [](const LocalDateTime& t, Locale&) { return Padded(t.month, 2); }},
    {"<\\M2>", [](const LocalDateTime& t, Locale&) { return Number(t.month); }},
    {"<\\M3>", [](const LocalDateTime& t, Locale&) { return MonthName(t); }},
    {"<\\M4>", [](const LocalDateTime& t, Locale&) { return MonthName(t).substr(0, 3); }},
    {"<\\D1>", [](const LocalDateTime& t, Locale&) { return Padded(t.day, 2); }},
    {"<\\D2>", [](const LocalDateTime& t, Locale&) { return Number(t.day); }},
    {"<\\W1>",
     [](const LocalDateTime& t, Locale& locale) { return locale.AbbreviatedWeekdayName(t.weekday); }},
    {"<\\W2>", [](const LocalDateTime& t, Locale&) { return WeekdayName(t); }},
    {"<\\W3>", [](const LocalDateTime& t, Locale&) { return WeekdayName(t).substr(0, 3); }},
    {"<\\A1>", [](const LocalDateTime& t, Locale&) { return std::string(t.hour < 12 ? "AM" : "PM"); }},
    {"<\\A2>", [](const LocalDateTime& t, Locale&) { return std::string(t.hour < 12 ? "am" : "pm"); }},
    {"<\\A3>",
     [](const LocalDateTime& t, Locale& locale) {
       std::string s = t.hour < 12 ? locale.MorningDesignator() : locale.AfternoonDesignator();
       // A locale may have no designator and return the empty text; the small English letters
       // stand in then.
       return s.empty() ? std::string(t.hour < 12 ? "am" : "pm") : s;
     }},
    {"<\\H1>", [](const LocalDateTime& t, Locale&) { return Padded(t.hour, 2); }},
    {"<\\H2>", [](const LocalDateTime& t, Locale&) { return Number(t.hour); }},
    {"<\\H3>", [](const LocalDateTime& t, Locale&) { return Padded(Hour12(t), 2); }},
    {"<\\H4>", [](const LocalDateTime& t, Locale&) { return Number(Hour12(t)); }},
    {"<\\N1>", [](const LocalDateTime& t, Locale&) { return Padded(t.minute, 2); }},
    {"<\\N2>", [](const LocalDateTime& t, Locale&) { return Number(t.minute); }},
    {"<\\S1>", [](const LocalDateTime& t, Locale&) { return Padded(t.second, 2); }},
    {"<\\S2>", [](const LocalDateTime& t, Locale&) { return Number(t.second); }},
}};

}  // namespace

std::string GetClipboardText(ClipboardText& clipboard) {
  return clipboard.ReadText().value_or(std::string());
}

std::string ConvertCase(std::string_view text, CaseMode mode) {
  std::string out(text);
  // Z and H leave here with the copy untouched.
  if (mode != CaseMode::Lower && mode != CaseMode::Upper) return out;
  // Walk by characters: the trail byte of a double-byte character may be a
  // Latin letter ("ア" is 83 41) and must keep its value.
  for (std::size_t i = 0; i < out.size(); i += sjis::CharLength(out, i)) {
    // This is the first byte of a character. A lead byte lies outside the ASCII letters, so
    // neither test below changes it.
    char& c = out[i];
    if (mode == CaseMode::Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (mode == CaseMode::Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string ExpandDateTags(std::string_view text, Clock& clock, Locale& locale) {
  std::string out(text);
  for (const DateTag& tag : kDateTags) {
    // Read before the search, so one call reads the clock once per table entry, whichever tags the
    // text holds.
    const LocalDateTime now = clock.Now();
    if (sjis::Find(out, tag.tag) == std::string::npos) continue;
    // The result is the input of the next round, so a later tag is also looked for in what earlier
    // values put in. Reordering the table can therefore change the outcome.
    out = sjis::ReplaceAll(out, tag.tag, tag.value(now, locale));
  }
  return out;
}

std::string ExpandCaseTag(std::string_view text, ClipboardText& clipboard) {
  struct Prefix {
    std::string_view mark;
    CaseMode mode;
  };
  static constexpr Prefix kPrefixes[] = {
      {"<$L", CaseMode::Lower}, {"<$U", CaseMode::Upper}, {"<$Z", CaseMode::Z}, {"<$H", CaseMode::H}};
  const std::string_view t = sjis::TrimBlanks(text);
  // Three characters of mark and the closing bracket need at least four; with fewer, t.size() - 4
  // below would wrap around.
  if (t.size() < 4 || !sjis::EndsWithChar(t, '>')) return std::string(text);
  for (const Prefix& p : kPrefixes) {
    if (t.substr(0, 3) != p.mark) continue;
    // "<$L ccc>" has 8 characters, so substr(3, 4) takes " ccc", which trims to the placeholder.
    // With anything else inside, the loop can stop, since no other prefix fits the same mark.
    if (sjis::TrimBlanks(t.substr(3, t.size() - 4)) != "ccc") break;
    return ConvertCase(GetClipboardText(clipboard), p.mode);
  }
  return std::string(text);
}

std::string ExpandQuoteTag(std::string_view text, ClipboardText& clipboard) {
  // Blanks around the tag are not trimmed here, unlike in ExpandCaseTag: a space before the "<"
  // makes this an ordinary text.
  if (text.size() < 4 || text.substr(0, 3) != "<#E" || !sjis::EndsWithChar(text, '>'))
    return std::string(text);
  const std::string_view inner = sjis::TrimBlanks(text.substr(3, text.size() - 4));
  const std::size_t at = sjis::Find(inner, "ccc");
  if (at == std::string_view::npos) return std::string(text);
  // The first ccc divides head from tail: "<#E[ccc]>" gives inner "[ccc]" and at = 1, so the head
  // is "[" and the tail "]". Blanks next to ccc survive the trim above and belong to the head or
  // tail.
  return QuoteLines(GetClipboardText(clipboard), inner.substr(0, at), inner.substr(at + 3));
}

}  // namespace mirvane
