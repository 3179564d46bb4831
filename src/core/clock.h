// Interfaces to the local clock and the user locale's date formatting, as the tag engine needs them.
#pragma once

#include <optional>
#include <string>

namespace mirvane {

// Local date and time as plain fields; the core keeps clear of <chrono>.
struct LocalDateTime {
  int year = 0;     // four digits
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int weekday = 0;  // 0 Sunday to 6 Saturday
  int hour = 0;     // 0 to 23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
};

// The user locale, answering in code page 932 bytes.
class Locale {
 public:
  virtual ~Locale() = default;
  virtual std::string AbbreviatedWeekdayName(int weekday) = 0;  // weekday 0 Sunday
  // Either may be empty; the tag engine then writes "am" / "pm".
  virtual std::string MorningDesignator() = 0;
  virtual std::string AfternoonDesignator() = 0;
  // Year of the current era of the locale's alternative calendar on that date
  // (the Japanese era year on a Japanese system); nullopt without one.
  virtual std::optional<int> EraYear(const LocalDateTime& at) = 0;
};

}  // namespace mirvane
