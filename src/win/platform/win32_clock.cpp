// The local clock and the user locale's date words.
#include "platform/win32_clock.h"

#include <windows.h>

#include <string_view>

#include "ui/text.h"

namespace mirvane::win {

namespace {

std::string LocaleText(LCTYPE type) {
  wchar_t text[128];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 128);
  return n > 1 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(n - 1))) : std::string();
}

bool IsGregorian(CALID calendar) {
  switch (calendar) {
    case CAL_GREGORIAN:
    case CAL_GREGORIAN_US:
    case CAL_GREGORIAN_ME_FRENCH:
    case CAL_GREGORIAN_ARABIC:
    case CAL_GREGORIAN_XLIT_ENGLISH:
    case CAL_GREGORIAN_XLIT_FRENCH:
      return true;
    default:
      return false;
  }
}

// The decimal number a date picture gives, or nullopt when it is anything else.
std::optional<int> FormattedNumber(const SYSTEMTIME& date, DWORD flags, const wchar_t* picture) {
  wchar_t text[32];
  const int n = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, picture, text, 32);
  if (n <= 1) return std::nullopt;
  int value = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (text[i] < L'0' || text[i] > L'9' || value > 100000) return std::nullopt;
    value = value * 10 + (text[i] - L'0');
  }
  return value;
}

struct CalendarSearch {
  CALID primary = 0;
  CALID found = 0;
};

BOOL CALLBACK TakeAlternative(LPWSTR, CALID calendar, LPWSTR, LPARAM param) {
  auto* search = reinterpret_cast<CalendarSearch*>(param);
  if (calendar == search->primary || IsGregorian(calendar)) return TRUE;
  search->found = calendar;
  return FALSE;
}

// The first calendar of the user locale, besides the one it dates by, that is
// not a form of the Gregorian one; 0 when there is none. The locale's own
// "optional calendar" names only the first of its others, which may be a
// Gregorian form while a later one is the era calendar.
CALID AlternativeCalendar() {
  CalendarSearch search;
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE | LOCALE_RETURN_NUMBER,
                 reinterpret_cast<LPWSTR>(&search.primary), sizeof search.primary / sizeof(wchar_t));
  EnumCalendarInfoExEx(TakeAlternative, LOCALE_NAME_USER_DEFAULT, ENUM_ALL_CALENDARS, nullptr,
                       CAL_ICALINTVALUE, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

double SteadyClockMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / frequency;
}

LocalDateTime Win32Clock::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return LocalDateTime{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond};
}

std::string Win32Locale::AbbreviatedWeekdayName(int weekday) {
  if (weekday < 0 || weekday > 6) return {};
  // The locale counts its day names from Monday.
  return LocaleText(LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>((weekday + 6) % 7));
}

std::string Win32Locale::MorningDesignator() { return LocaleText(LOCALE_S1159); }

std::string Win32Locale::AfternoonDesignator() { return LocaleText(LOCALE_S2359); }

std::optional<int> Win32Locale::EraYear(const LocalDateTime& at) {
  const CALID calendar = AlternativeCalendar();
  if (calendar == 0) return std::nullopt;
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(at.year);
  date.wMonth = static_cast<WORD>(at.month);
  date.wDay = static_cast<WORD>(at.day);
  date.wDayOfWeek = static_cast<WORD>(at.weekday);

  // The platform knows where each era begins, to the day, but formats with
  // the calendar it takes for the alternative one.
  const std::optional<int> alternative = FormattedNumber(date, DATE_USE_ALT_CALENDAR, L"y");
  const std::optional<int> gregorian = FormattedNumber(date, 0, L"y");
  if (alternative && gregorian && *alternative != *gregorian) return alternative;

  // Some systems format no optional calendar at all and hand back the
  // Gregorian year. The calendar's current era still tells the Gregorian year
  // it began in; a date before that year belongs to an era we cannot name.
  DWORD start = 0;
  if (!GetCalendarInfoW(LOCALE_USER_DEFAULT, calendar, CAL_IYEAROFFSETRANGE | CAL_RETURN_NUMBER, nullptr, 0,
                        &start)) {
    return std::nullopt;
  }
  const int year = at.year - static_cast<int>(start) + 1;
  if (start == 0 || year < 1) return std::nullopt;
  return year;
}

}  // namespace mirvane::win
