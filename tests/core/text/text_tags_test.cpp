// Date, case and clipboard quote tags of custom texts.
#include "core/text/text_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mirvane {
namespace {

// Checks the expansion of date, case and quote tags against a clock, a locale and a clipboard
// whose answers the tests set, so the expected strings do not depend on the machine. Date tags are
// filled from the clock and the locale, case and quote tags from the clipboard's text. The last
// test chains the three calls, the result of one being the input of the next.
class FixedClock : public Clock {
 public:
  LocalDateTime now;
  LocalDateTime Now() override { return now; }
};

class FakeLocale : public Locale {
 public:
  std::string morning = "午前", afternoon = "午後";
  // Reset to no value, it stands for a locale without an era: <\Y3> then falls back to the year,
  // "9" for 2009.
  std::optional<int> era = 7;
  std::string AbbreviatedWeekdayName(int weekday) override { return weekday == 0 ? "日" : "?"; }
  std::string MorningDesignator() override { return morning; }
  std::string AfternoonDesignator() override { return afternoon; }
  std::optional<int> EraYear(const LocalDateTime&) override { return era; }
};

class FakeClipboard : public ClipboardText {
 public:
  std::optional<std::string> text;
  std::optional<std::string> ReadText() override { return text; }
};

class DateTagsTest : public ::testing::Test {
 protected:
  FixedClock clock;
  FakeLocale locale;
  std::string Expand(std::string_view text) { return ExpandDateTags(text, clock, locale); }
};

TEST_F(DateTagsTest, EveryTagAtFiveMinutesPastNoon) {
  // The order is year, month, day, weekday, hour, minute, second; the weekday counts from 0 for
  // Sunday and comes before the hour.
  clock.now = {2025, 3, 9, 0, 12, 5, 7};
  struct Case {
    const char* tag;
    const char* value;
  };
  const Case cases[] = {
      {"<\\Y1>", "2025"},   {"<\\Y2>", "25"},  {"<\\Y3>", "7"},  {"<\\M1>", "03"}, {"<\\M2>", "3"},
      {"<\\M3>", "March"},  {"<\\M4>", "Mar"}, {"<\\D1>", "09"}, {"<\\D2>", "9"},  {"<\\W1>", "日"},
      {"<\\W2>", "Sunday"}, {"<\\W3>", "Sun"}, {"<\\A1>", "PM"}, {"<\\A2>", "pm"}, {"<\\A3>", "午後"},
      {"<\\H1>", "12"},     {"<\\H2>", "12"},  {"<\\H3>", "00"}, {"<\\H4>", "0"},  {"<\\N1>", "05"},
      {"<\\N2>", "5"},      {"<\\S1>", "07"},  {"<\\S2>", "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expand(std::string("[") + c.tag + "]"), std::string("[") + c.value + "]") << c.tag;
}

TEST_F(DateTagsTest, MorningAndLocaleFallbacks) {
  clock.now = {2009, 12, 31, 4, 0, 0, 0};
  locale.era.reset();
  locale.morning.clear();
  // With the hour at 0, the 24-hour <\H1> and the 12-hour <\H3> both read "00". The emptied
  // morning designator makes <\A3> fall back to "am".
  EXPECT_EQ(Expand("<\\Y3>/<\\H1>/<\\H3>/<\\H4>/<\\A1>/<\\A3>/<\\M3>"), "9/00/00/0/AM/am/December");
  clock.now.hour = 23;
  EXPECT_EQ(Expand("<\\H1> <\\H3> <\\A3>"), "23 11 午後");
}

TEST_F(DateTagsTest, EveryOccurrenceReplacedAndUnknownTagsKept) {
  clock.now = {2025, 3, 9, 0, 12, 5, 7};
  EXPECT_EQ(Expand("<\\Y1>年と<\\Y1>年"), "2025年と2025年");
  // A tag in the wrong case, one with an unknown digit and one that is not closed properly all
  // pass through as they stand.
  EXPECT_EQ(Expand("<\\y1><\\Y9><\\Y1<\\M>"), "<\\y1><\\Y9><\\Y1<\\M>");
}

TEST(ConvertCase, OnlySingleByteLettersChange) {
  // The trail bytes of "ア" (83 41) and "ヂ" (83 61) are Latin letters.
  EXPECT_EQ(ConvertCase("AbZ アヂ漢ｱ", CaseMode::Lower), "abz アヂ漢ｱ");
  // Raising letters byte by byte would turn the trail byte 61 into 41, and so "ヂ" (83 61) into "ア"
  // (83 41).
  EXPECT_EQ(ConvertCase("aBz アヂ漢ｱ", CaseMode::Upper), "ABZ アヂ漢ｱ");
  EXPECT_EQ(ConvertCase("aB", CaseMode::Z), "aB");
  EXPECT_EQ(ConvertCase("aB", CaseMode::H), "aB");
}

TEST(CaseTag, WholeTextMustBeTheTag) {
  FakeClipboard clipboard;
  clipboard.text = "Mixed テキスト";
  struct Case {
    const char* text;
    const char* expected;  // nullptr: unchanged
  };
  const Case cases[] = {
      {"<$U ccc>", "MIXED テキスト"},
      {"\r\n  <$U ccc>\t\r\n", "MIXED テキスト"},
      {"<$Uccc>", "MIXED テキスト"},
      {"<$U  ccc  >", "MIXED テキスト"},
      {"<$L ccc>", "mixed テキスト"},
      {"<$Z ccc>", "Mixed テキスト"},
      {"<$H ccc>", "Mixed テキスト"},
      {"<$U ccc>x", nullptr},
      {"x<$U ccc>", nullptr},
      {"<$u ccc>", nullptr},
      {"<$U cc>", nullptr},
      {"<$U ccc ccc>", nullptr},
      {"<$U>", nullptr},
      {"<$X ccc>", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandCaseTag(c.text, clipboard), c.expected ? c.expected : c.text) << c.text;
  }
  clipboard.text.reset();
  // A clipboard without text makes the tag expand to nothing; the tag itself is not left in the
  // result.
  EXPECT_EQ(ExpandCaseTag("<$U ccc>", clipboard), "");
}

TEST(QuoteTag, QuotesEveryClipboardLine) {
  FakeClipboard clipboard;
  clipboard.text = "一行目\n二行目";
  // One blank after "<#E" is dropped, but the blank before "ccc" belongs to the head mark, which
  // is therefore "> ".
  EXPECT_EQ(ExpandQuoteTag("<#E > ccc<>", clipboard), "> 一行目<\r\n> 二行目<\r\n");
  EXPECT_EQ(ExpandQuoteTag("<#Eccc>", clipboard), "一行目\r\n二行目\r\n");
  // The first "ccc" is the place of the line; a later one is plain text of the tail mark.
  EXPECT_EQ(ExpandQuoteTag("<#E[ccc]ccc>", clipboard), "[一行目]ccc\r\n[二行目]ccc\r\n");
  // Unlike the case tag, a quote tag does not put up with blanks or line breaks around it.
  for (const char* unchanged : {"<#E> ccc>\r\n", " <#E> ccc>", "<#E> cc>", "<#e> ccc>", "<#E>"}) {
    EXPECT_EQ(ExpandQuoteTag(unchanged, clipboard), unchanged);
  }
  clipboard.text.reset();
  EXPECT_EQ(ExpandQuoteTag("<#E> ccc>", clipboard), "");
}

TEST(QuoteTag, DateTagsInTheMarksAreExpandedFirst) {
  FixedClock clock;
  clock.now = {2025, 3, 9, 0, 12, 5, 7};
  FakeLocale locale;
  FakeClipboard clipboard;
  clipboard.text = "a\r\nb";
  // The expansion gives "<#E12:05 ccc>", which ExpandCaseTag leaves alone because it is no case
  // tag. Quoting first would read the marks with their date tags still in them.
  const std::string text = ExpandDateTags("<#E<\\H1>:<\\N1> ccc>", clock, locale);
  EXPECT_EQ(ExpandQuoteTag(ExpandCaseTag(text, clipboard), clipboard), "12:05 a\r\n12:05 b\r\n");
}

}  // namespace
}  // namespace mirvane
