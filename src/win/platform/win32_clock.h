// The local clock and the user locale's date words, as the date tags ask for them.
#pragma once

#include <optional>
#include <string>

#include "core/clock.h"

namespace mirvane::win {

// A steady count of milliseconds for timing how long something takes; not a time of day.
double SteadyClockMs();

class Win32Clock : public Clock {
 public:
  LocalDateTime Now() override;
};

// Answers from the user locale's own data; nothing here knows a calendar.
class Win32Locale : public Locale {
 public:
  std::string AbbreviatedWeekdayName(int weekday) override;
  std::string MorningDesignator() override;
  std::string AfternoonDesignator() override;
  // The year in the locale's optional calendar when it has one that is not a
  // form of the Gregorian calendar.
  std::optional<int> EraYear(const LocalDateTime& at) override;
};

}  // namespace mirvane::win
