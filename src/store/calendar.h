// Calendar arithmetic of the journal: dates, the running day count in which
// the store records days (1 January 1978 = day 1), weekdays and date steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo::store {

struct Date {
  int32_t day = 0;    // 1..31
  int32_t month = 0;  // 1..12
  int32_t year = 0;   // four digits
  // (0, 0, 0) stands for "no date": an entry that was never saved.
  bool IsEmpty() const { return day == 0 && month == 0 && year == 0; }
  friend bool operator==(const Date&, const Date&) = default;
};

// Days counted from 1 January 1978 = 1; 0 is no date.
using DayNumber = int32_t;

// The year files keep day numbers in 16 bits: 65535 is 4 June 2157.
inline constexpr DayNumber kLastStorableDayNumber = 65535;

// Days before month m (1..12) in a common year.
inline constexpr std::array<int32_t, 13> kCumulativeDays = {0,   0,   31,  59,  90,  120, 151,
                                                            181, 212, 243, 273, 304, 334};
// Lengths of months 1..12 in a common year.
inline constexpr std::array<int32_t, 13> kMonthLengths = {0,  31, 28, 31, 30, 31, 30,
                                                          31, 31, 30, 31, 30, 31};
// Index 1 = Monday .. 7 = Sunday, as WeekdayOf counts; index 0 is unused.
inline constexpr std::array<std::string_view, 8> WeekdayNames = {
    "", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};

// Gregorian rule.
bool IsLeapYear(int32_t year);
// Length of month 1..12 of the year (Gregorian February).
int32_t MonthLength(int32_t month, int32_t year);

// 1 = Monday .. 7 = Sunday.
int WeekdayOf(int32_t day, int32_t month, int32_t year);
inline int WeekdayOf(const Date& date) { return WeekdayOf(date.day, date.month, date.year); }

// Counts every year divisible by 4 as a leap year, which agrees with the
// Gregorian rule from 1978 to 2099; the store's files rest on this count.
DayNumber DayNumberOf(int32_t day, int32_t month, int32_t year);
inline DayNumber DayNumberOf(const Date& date) {
  return DayNumberOf(date.day, date.month, date.year);
}
// Inverse of DayNumberOf; 0 (and anything below) yields (0, 0, 0).
Date DateOfDayNumber(DayNumber number);

// Record number in the year index: 0 for 1 January .. 365 for 31 December of
// a leap year; -1 when the month is not 1..12.
int DayIndexInYear(const Date& date);

// The date of record `number` of the year index of `year`, the inverse of
// DayIndexInYear, and the one rule for the date of a record. Nothing for a
// place the year has no day for: record 365 of a common year (whose day
// field names 1 January of the next year, a day that the next year's index
// holds), a number below 0 or above 365. Unlike the records' day fields,
// which count 2100 (and every later year divisible by 4) as a leap year and
// name the day before from 1 March 2100 on, this is right after February
// 2100 too.
std::optional<Date> DateOfIndexRecord(int32_t year, int number);

// Moves the date by `days` and then by `months`; a month step adds (or,
// backwards, subtracts) the length of the month passed, so 31 January plus
// one month runs over into March. The day count knows a 29 February 2100
// that the calendar does not have: a step landing there goes on to the next
// real day in its direction (28.02.2100 + 1 day = 01.03.2100, 01.03.2100 -
// 1 day = 28.02.2100, 29.01.2100 + 1 month = 01.03.2100).
Date StepDate(const Date& date, int32_t days, int32_t months);
// The same step, or nothing when the result would not be a storable day
// (before 1 January 1978 or after day number 65535): such a step must not
// happen.
std::optional<Date> StepDateIfStorable(const Date& date, int32_t days, int32_t months);

// Reads "d[d].m[m].yyyy"; pieces without digits read as 0.
Date ParseDate(std::string_view text);
bool IsValidDate(const Date& date);
// Valid and with a day number that fits the year files (at most 65535).
bool IsStorableDate(const Date& date);

}  // namespace velmo::store
