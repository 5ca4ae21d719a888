#pragma once

#include "framework/core/Array.h"

// Dates of minute timestamps (unsigned 32-bit minutes since 1 January 2016
// 00:00 UTC). The calendar is the system's own, not the civil one: every
// year is kMinutesPerYear long (365.25 days) and starts where the one before
// ends, so its dates run up to 18 hours ahead of UTC. February has 29 days
// in every year divisible by 4. Text written by TimestampToWString parses
// back with WStringToTimestamp to the first minute of the same day.
//
// Packed date (32 bits):
//
// | bits  | field                    |
// |-------|--------------------------|
// | 0-15  | the year, 2016 and later |
// | 16-23 | the month, 1 to 12       |
// | 24-31 | the day of the month     |
//
// Packed time (32 bits): bits 0-7 the hour (0 to 23), bits 8-15 the minute
// (0 to 59), the rest 0.
//
// Free functions without state, for any thread.

namespace ORV {

inline constexpr unsigned int kMinutesPerYear = 525960;
inline constexpr unsigned int kMinutesPerDay = 1440;

/// The month names, written and (ignoring case) read.
inline constexpr Vantor::CStringView kMonths[12] = {
    {"January", 7}, {"February", 8}, {"March", 5},     {"April", 5},   {"May", 3},      {"June", 4},
    {"July", 4},    {"August", 6},   {"September", 9}, {"October", 7}, {"November", 8}, {"December", 8}};

unsigned int TimestampToDate(unsigned int timestamp) noexcept;
unsigned int TimestampToTime(unsigned int timestamp) noexcept;

/// The date alone: day, month name and year, as in "5 March 2019".
Vantor::WString TimestampToWString(unsigned int timestamp);

/// The first minute of the day a date text names: day, month (a number, 13
/// being January again, or a full name) and year, separated by spaces, "/",
/// "\" or "-", with blanks around it. Years before 2016 count as 2016, and a
/// day past its month's end rolls over into the next. fallback for any other
/// text, and for a date whose minute lies outside the 32-bit range.
unsigned int WStringToTimestamp(Vantor::WStringView text, unsigned int fallback);

}  // namespace ORV
