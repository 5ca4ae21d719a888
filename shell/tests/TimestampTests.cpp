#include "shell/Timestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

constexpr unsigned int kDay = kMinutesPerDay;
constexpr unsigned int kYear = kMinutesPerYear;

std::wstring Text(unsigned int timestamp) {
  const Vantor::WString text = TimestampToWString(timestamp);
  return std::wstring(text.GetData(), text.GetSize());
}

unsigned int Date(unsigned int year, unsigned int month, unsigned int day) { return year | month << 16 | day << 24; }
unsigned int Time(unsigned int hour, unsigned int minute) { return hour | minute << 8; }

TEST(Timestamp, DateTimeAndTextOfATimestamp) {
  struct Case {
    unsigned int timestamp, date, time;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, Date(2016, 1, 1), Time(0, 0), L"1 January 2016"},
      {1439, Date(2016, 1, 1), Time(23, 59), L"1 January 2016"},
      {1440, Date(2016, 1, 2), Time(0, 0), L"2 January 2016"},
      {kYear - 1, Date(2016, 12, 31), Time(5, 59), L"31 December 2016"},
      {kYear, Date(2017, 1, 1), Time(0, 0), L"1 January 2017"},
      // 1 January 2017 00:00 UTC: the calendar's 2016 had a day more, so it runs 18 hours ahead.
      {366 * kDay, Date(2017, 1, 1), Time(18, 0), L"1 January 2017"},
      {3 * kYear + 63 * kDay, Date(2019, 3, 5), Time(0, 0), L"5 March 2019"},
      {4 * kYear + 59 * kDay, Date(2020, 2, 29), Time(0, 0), L"29 February 2020"},
      // The last quarter day of a 365-day year used to come out as "32 December".
      {2 * kYear - 1, Date(2017, 12, 31), Time(5, 59), L"31 December 2017"},
      {kYear + 365 * kDay, Date(2017, 12, 31), Time(0, 0), L"31 December 2017"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimestampToDate(c.timestamp), c.date) << c.timestamp;
    EXPECT_EQ(TimestampToTime(c.timestamp), c.time) << c.timestamp;
    EXPECT_EQ(Text(c.timestamp), c.text) << c.timestamp;
  }
}

TEST(Timestamp, DateTextsParseToTheFirstMinuteOfTheirDay) {
  constexpr unsigned int kFallback = 0xABCDEF;
  constexpr unsigned int kMarch5 = 3 * kYear + 63 * kDay;
  struct Case {
    const wchar_t* text;
    unsigned int timestamp;
  };
  const Case cases[] = {
      {L"5 March 2019", kMarch5},
      {L"05/03/2019", kMarch5},
      {L"5-3-2019", kMarch5},
      {L"5\\3\\2019", kMarch5},
      {L"  5   march  2019 \t", kMarch5},
      {L"5 MARCH 2019", kMarch5},
      {L"5/15/2019", kMarch5},  // month 15 is March again
      {L"29/2/2020", 4 * kYear + 59 * kDay},
      {L"29/2/2019", 3 * kYear + 59 * kDay},  // no 29 February in 2019: 1 March
      {L"5 Mar 2019", 3 * kYear + 4 * kDay},  // no full month name: January
      {L"5/3/1999", 64 * kDay},  // 5 March 2016, a leap year
      {L"1/1/2016", 0},
      {L"5 / 3 / 2019", kFallback},
      {L"5/3/2019 10:30", kFallback},
      {L"", kFallback},
      {L"2019", kFallback},
      {L"5/3", kFallback},
      // Day 0 of January 2016 lies before the first minute; it used to wrap to a date thousands of years on.
      {L"0/1/2016", kFallback},
      {L"1/1/2147483647", kFallback},
  };
  for (const Case& c : cases) EXPECT_EQ(WStringToTimestamp(c.text, kFallback), c.timestamp) << c.text;
}

TEST(Timestamp, WrittenTextParsesBackToTheStartOfItsDay) {
  for (unsigned int timestamp : {0u, 1439u, 59u * kDay + 700, kYear - 1, 2 * kYear - 1, 5 * kYear + 200 * kDay + 3}) {
    const unsigned int parsed = WStringToTimestamp(TimestampToWString(timestamp), 0xFFFFFFFFu);
    EXPECT_EQ(TimestampToDate(parsed), TimestampToDate(timestamp)) << timestamp;
    EXPECT_EQ(TimestampToTime(parsed), 0u) << timestamp;
  }
}

}  // namespace
}  // namespace ORV
