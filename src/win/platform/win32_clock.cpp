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

}  // namespace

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
  CALID calendar = 0;
  if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IOPTIONALCALENDAR | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&calendar), sizeof calendar / sizeof(wchar_t)) ||
      calendar == 0 || IsGregorian(calendar)) {
    return std::nullopt;
  }
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(at.year);
  date.wMonth = static_cast<WORD>(at.month);
  date.wDay = static_cast<WORD>(at.day);
  date.wDayOfWeek = static_cast<WORD>(at.weekday);

  // The platform knows where each era begins, to the day.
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
