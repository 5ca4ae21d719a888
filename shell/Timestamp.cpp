#include "shell/Timestamp.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

#include <cstdint>

namespace ORV {

using namespace Vantor;

namespace {

constexpr unsigned int kFirstYear = 2016;
constexpr unsigned int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(unsigned int yearsSince2016) noexcept { return yearsSince2016 % 4 == 0; }

unsigned int DaysIn(unsigned int month, bool leap) noexcept {
  return kDaysPerMonth[month] + (month == 1 && leap ? 1 : 0);
}

/// The days of the months before month (0 for January).
unsigned int DaysBefore(unsigned int month, bool leap) noexcept {
  unsigned int days = 0;
  for (unsigned int m = 0; m < month; ++m) days += DaysIn(m, leap);
  return days;
}

/// The month a text names, from 0: a number (13 is January again) or a full
/// name; January for anything else.
unsigned int ParseMonth(CStringView text) noexcept {
  const int number = ToInt(text);
  if (number != 0) return (static_cast<unsigned int>(number) - 1) % 12;
  for (unsigned int month = 0; month < 12; ++month)
    if (EqualsIgnoringCase(text, kMonths[month])) return month;
  return 0;
}

/// Blanks around the text gone, runs of spaces made one, and every space,
/// "\" and "-" made "/".
CString NormaliseSeparators(WStringView text) {
  const CString narrow = ToCString(text);
  CString result(Trim(narrow.GetView()));
  for (unsigned int length = 0; length != result.GetSize();) {
    length = result.GetSize();
    result = Replace(result, "  ", " ");
  }
  for (char& character : result)
    if (character == ' ' || character == '\\' || character == '-') character = '/';
  return result;
}

}  // namespace

unsigned int TimestampToDate(unsigned int timestamp) noexcept {
  const unsigned int years = timestamp / kMinutesPerYear;
  const bool leap = IsLeap(years);
  unsigned int dayOfYear = timestamp % kMinutesPerYear / kMinutesPerDay;
  // The year's last quarter day lies past 31 December in a 365-day year; it
  // belongs to that day, not to a 32nd.
  if (!leap && dayOfYear == 365) dayOfYear = 364;
  unsigned int month = 0;
  while (month < 11 && DaysBefore(month + 1, leap) <= dayOfYear) ++month;
  const unsigned int day = dayOfYear - DaysBefore(month, leap) + 1;
  return (kFirstYear + years) | (month + 1) << 16 | day << 24;
}

unsigned int TimestampToTime(unsigned int timestamp) noexcept {
  const unsigned int minutes = timestamp % kMinutesPerYear % kMinutesPerDay;
  return minutes / 60 | (minutes % 60) << 8;
}

WString TimestampToWString(unsigned int timestamp) {
  const unsigned int date = TimestampToDate(timestamp);
  WString text = ToWString(date >> 24);
  text.Append(L' ');
  text.Append(ToWString(kMonths[(date >> 16 & 0xFF) - 1]).GetView());
  text.Append(L' ');
  text.Append(ToWString(date & 0xFFFF).GetView());
  return text;
}

unsigned int WStringToTimestamp(WStringView text, unsigned int fallback) {
  const CString normalised = NormaliseSeparators(text);
  const Array<CStringView> parts = Explode(normalised.GetView(), '/');
  if (parts.GetSize() != 3) return fallback;
  const int day = ToInt(parts[0]);
  const unsigned int month = ParseMonth(parts[1]);
  const int year = ToInt(parts[2]);
  const std::int64_t years = year < static_cast<int>(kFirstYear) ? 0 : year - static_cast<int>(kFirstYear);
  const std::int64_t days = DaysBefore(month, IsLeap(static_cast<unsigned int>(years))) + std::int64_t{day} - 1;
  const std::int64_t minutes = years * kMinutesPerYear + days * kMinutesPerDay;
  // Before 1 January 2016, or past what 32 bits count, the date has no timestamp.
  if (minutes < 0 || minutes > 0xFFFFFFFFll) return fallback;
  return static_cast<unsigned int>(minutes);
}

}  // namespace ORV
