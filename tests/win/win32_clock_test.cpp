// The user locale's date words under a Japanese Wine prefix.
#include "platform/win32_clock.h"

#include <windows.h>
#include <gtest/gtest.h>

namespace mirvane::win {
namespace {

class Win32LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the primary language counts, whatever the sublanguage; a skip here keeps the test
    // bodies from running.
    if (PRIMARYLANGID(GetUserDefaultLangID()) != LANG_JAPANESE)
      GTEST_SKIP() << "needs a Japanese user locale";
  }
  Win32Locale locale_;
};

TEST_F(Win32LocaleTest, WeekdayNamesCountFromSunday) {
  EXPECT_EQ(locale_.AbbreviatedWeekdayName(0), "日");
  EXPECT_EQ(locale_.AbbreviatedWeekdayName(1), "月");
  EXPECT_EQ(locale_.AbbreviatedWeekdayName(6), "土");
  // One past Saturday gives an empty name and does not wrap round to Sunday.
  EXPECT_EQ(locale_.AbbreviatedWeekdayName(7), "");
  EXPECT_EQ(locale_.MorningDesignator(), "午前");
  EXPECT_EQ(locale_.AfternoonDesignator(), "午後");
}

TEST_F(Win32LocaleTest, EraYearComesFromTheOptionalCalendar) {
  const LocalDateTime now = Win32Clock().Now();
  const std::optional<int> year = locale_.EraYear(now);
  ASSERT_TRUE(year.has_value());
  EXPECT_GE(*year, 1);
  EXPECT_LE(*year, 99);
  // The range above would let a two-digit Gregorian year through: 2024 gives 24, where the Reiwa
  // year is 6.
  EXPECT_NE(*year, now.year % 100) << "the Gregorian year came back";

  LocalDateTime nextYear = now;
  nextYear.year += 1;
  // Day 1 exists in every month, while 29 February 2024 moved on a year would be no date.
  nextYear.day = 1;
  EXPECT_EQ(locale_.EraYear(nextYear), *year + 1);
}

}  // namespace
}  // namespace mirvane::win
