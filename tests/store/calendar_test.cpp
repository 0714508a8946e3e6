/*
 * Tests the store's calendar arithmetic: day numbers counted from 1 January 1978 as day 1 and
 * their inverse, weekdays, a date's place in its year's index, steps by days and months, validity
 * and storability checks, and parsing of "d.m.y" text. Several cases pin down 2100. The day count
 * treats that year as a leap year while the calendar does not, so steps, index places and record
 * dates are checked to pass over the 29 February that exists only in the count. Storable dates run
 * from 1 January 1978 to 4 June 2157, which is day 65535.
 */
#include "store/calendar.h"

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace velmo::store {
namespace {

// 1 January 1980 follows the common years 1978 and 1979: 365 + 365 + 1 = 731. 29 February 1980 is
// 731 + 59 = 790. 1 January 1994 adds sixteen years with four leap days: 16 × 365 + 4 + 1 = 5845.
TEST(Calendar, DayNumberExamples) {
  struct Case {
    Date date;
    DayNumber number;
  } cases[] = {
      {{1, 1, 1978}, 1},     {{2, 1, 1978}, 2},     {{1, 1, 1980}, 731},  {{29, 2, 1980}, 790},
      {{1, 3, 1980}, 791},   {{1, 1, 1994}, 5845},  {{1, 1, 2000}, 8036}, {{31, 12, 2099}, 44560},
      {{4, 6, 2157}, 65535}, {{5, 6, 2157}, 65536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberOf(c.date), c.number) << c.date;
    EXPECT_EQ(DateOfDayNumber(c.number), c.date) << c.number;
  }
  // Zero and negative numbers lie before the first day and give the empty Date.
  EXPECT_EQ(DateOfDayNumber(0), Date{});
  EXPECT_EQ(DateOfDayNumber(-5), Date{});
}

// The walk runs through real calendar days only and stops at 2099, before the count and the
// calendar part; it ends on day 44560.
TEST(Calendar, EveryDayFrom1978To2099RoundTripsInOrder) {
  DayNumber expected = 1;
  for (int year = 1978; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= MonthLength(month, year); ++day) {
        Date date{day, month, year};
        ASSERT_EQ(DayNumberOf(date), expected) << date;
        ASSERT_EQ(DateOfDayNumber(expected), date) << expected;
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected - 1, 44560);
}

TEST(Calendar, LeapYearsFollowTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(1999));
}

// Weekdays run from 1 for Monday to 7 for Sunday: 3 January 2000 gives 1 and 1 January 1978 gives
// 7. The same number indexes WeekdayNames.
TEST(Calendar, WeekdayExamples) {
  struct Case {
    Date date;
    int weekday;
    const char* name;
  } cases[] = {
      {{1, 1, 1978}, 7, "Sonntag"},   {{1, 1, 2000}, 6, "Samstag"},
      {{29, 2, 2000}, 2, "Dienstag"}, {{16, 12, 2026}, 3, "Mittwoch"},
      {{1, 3, 1994}, 2, "Dienstag"},  {{31, 12, 1999}, 5, "Freitag"},
      {{3, 1, 2000}, 1, "Montag"},    {{2, 1, 1992}, 4, "Donnerstag"},
      {{4, 6, 2157}, 6, "Samstag"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeekdayOf(c.date), c.weekday) << c.date;
    EXPECT_EQ(WeekdayNames[WeekdayOf(c.date)], c.name) << c.date;
  }
}

TEST(Calendar, WeekdayAdvancesByOneEachDay) {
  int weekday = WeekdayOf(Date{1, 1, 1978});
  for (DayNumber n = 2; n <= 44560; ++n) {
    // weekday % 7 + 1 raises 1 to 6 by one and wraps 7 back to 1.
    weekday = weekday % 7 + 1;
    Date date = DateOfDayNumber(n);
    ASSERT_EQ(WeekdayOf(date), weekday) << date;
  }
}

// The index counts from 0 for 1 January. 1 March has index 59 in a common year and 60 in a leap
// year, and 2100, treated as a common year, puts 1 March at 59.
TEST(Calendar, DayIndexInYear) {
  struct Case {
    Date date;
    int index;
  } cases[] = {
      {{1, 1, 1995}, 0},  {{31, 12, 1995}, 364}, {{31, 12, 1996}, 365}, {{1, 3, 1995}, 59},
      {{1, 3, 1996}, 60}, {{29, 2, 1996}, 59},   {{28, 2, 2100}, 58},   {{1, 3, 2100}, 59},
  };
  for (const Case& c : cases) EXPECT_EQ(DayIndexInYear(c.date), c.index) << c.date;
  // An empty Date has no place in a year and yields -1.
  EXPECT_EQ(DayIndexInYear(Date{}), -1);
}

// A month step keeps the day number and lets an overlong day run on into the next month. 31
// January 1995 plus one month is 31 February, three days past a 28-day February, so 3 March; in
// 1996 the same step gives 2 March.
TEST(Calendar, StepDateTable) {
  struct Case {
    Date from;
    int days;
    int months;
    Date to;
  } cases[] = {
      {{15, 1, 1995}, 0, -1, {15, 12, 1994}},
      {{31, 1, 1995}, 0, 1, {3, 3, 1995}},
      {{31, 1, 1996}, 0, 1, {2, 3, 1996}},
      {{30, 1, 1996}, 0, 1, {1, 3, 1996}},
      {{29, 2, 1996}, 0, 1, {29, 3, 1996}},
      {{31, 3, 1995}, 0, -1, {3, 3, 1995}},
      {{29, 3, 1995}, 0, -1, {1, 3, 1995}},
      {{31, 5, 1994}, 0, -1, {1, 5, 1994}},
      {{31, 10, 1994}, 0, 1, {1, 12, 1994}},
      {{31, 12, 1994}, 0, -1, {1, 12, 1994}},
      {{1, 1, 1994}, -1, 0, {31, 12, 1993}},
      {{15, 3, 1994}, 0, -1, {15, 2, 1994}},
      {{31, 12, 1994}, 1, 0, {1, 1, 1995}},
      {{15, 12, 1994}, 0, 1, {15, 1, 1995}},
      // Day numbers count 2100 as a leap year; a step never lands on the
      // 29 February that the count has and the calendar has not.
      {{28, 2, 2100}, 1, 0, {1, 3, 2100}},
      {{1, 3, 2100}, -1, 0, {28, 2, 2100}},
      {{29, 1, 2100}, 0, 1, {1, 3, 2100}},
      {{27, 2, 2100}, 2, 0, {1, 3, 2100}},
      {{2, 3, 2100}, -2, 0, {28, 2, 2100}},
      // The month rule adds February's 28 days to a count that gives it 29.
      {{28, 2, 2100}, 0, 1, {27, 3, 2100}},
      {{29, 3, 2100}, 0, -1, {1, 3, 2100}},
      {{31, 12, 2099}, 1, 0, {1, 1, 2100}},
      {{28, 2, 2096}, 1, 0, {29, 2, 2096}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepDate(c.from, c.days, c.months), c.to)
        << c.from << " by " << c.days << " days, " << c.months << " months";
  }
  // 29 February 2100 is not a valid date, yet it maps to 1 March's place, so anything reached
  // through it lands on 1 March's record.
  EXPECT_FALSE(IsValidDate(Date{29, 2, 2100}));
  EXPECT_EQ(DayIndexInYear(Date{29, 2, 2100}), DayIndexInYear(Date{1, 3, 2100}));
}

TEST(Calendar, StorableStepsSkipThePhantomDayOf2100Too) {
  // The steps that stay in the storable range give the same dates as StepDate, the phantom day
  // skipped alike.
  EXPECT_EQ(StepDateIfStorable(Date{28, 2, 2100}, 1, 0), (Date{1, 3, 2100}));
  EXPECT_EQ(StepDateIfStorable(Date{1, 3, 2100}, -1, 0), (Date{28, 2, 2100}));
  EXPECT_EQ(StepDateIfStorable(Date{29, 1, 2100}, 0, 1), (Date{1, 3, 2100}));
}

// The date of an index record from its year and position: what the passes
// use instead of the day field, which runs a day early after February 2100.
// Every record of a common and of a leap year, both ways.
TEST(Calendar, DateOfIndexRecordInvertsDayIndexInYear) {
  // The years cover common and leap years, 2000, the exceptional 2100, a leap year after it, and
  // 2157 at the end of the storable range.
  for (int year : {1978, 1995, 1996, 2000, 2099, 2100, 2104, 2157}) {
    SCOPED_TRACE(year);
    int days = IsLeapYear(year) ? 366 : 365;
    for (int index = 0; index < days; ++index) {
      std::optional<Date> date = DateOfIndexRecord(year, index);
      ASSERT_TRUE(date && IsValidDate(*date)) << index;
      ASSERT_EQ(date->year, year);
      ASSERT_EQ(DayIndexInYear(*date), index);
      // Up to 2099 the day count agrees with the position.
      if (year <= 2099) {
        // Through 2099 the day count and the record's place agree. From 2100 on the count includes
        // the phantom day, so this check stops there.
        ASSERT_EQ(DateOfDayNumber(DayNumberOf(1, 1, year) + index), *date);
      }
    }
    EXPECT_EQ(DateOfIndexRecord(year, days), std::nullopt);
    EXPECT_EQ(DateOfIndexRecord(year, -1), std::nullopt);
  }
  // The last record: 31 December of a leap year; of a common year no day of
  // the year at all, although its day field names 1 January of the next.
  EXPECT_EQ(DateOfIndexRecord(1996, 365), (Date{31, 12, 1996}));
  // A common year's index still has a record at place 365, but DateOfIndexRecord gives it no date.
  EXPECT_EQ(DateOfIndexRecord(1995, 365), std::nullopt);
  EXPECT_EQ(DateOfIndexRecord(1995, 364), (Date{31, 12, 1995}));
  EXPECT_EQ(DateOfIndexRecord(1996, 59), (Date{29, 2, 1996}));
  EXPECT_EQ(DateOfIndexRecord(1995, 59), (Date{1, 3, 1995}));
  EXPECT_EQ(DateOfIndexRecord(2100, 59), (Date{1, 3, 2100}));
  EXPECT_EQ(DateOfIndexRecord(2100, 364), (Date{31, 12, 2100}));
  EXPECT_EQ(DateOfIndexRecord(2100, 365), std::nullopt);
}

TEST(Calendar, StepsThatLeaveTheStorableDaysDoNotHappen) {
  // Steps that would leave 1 January 1978 to 4 June 2157 give nullopt rather than a clamped date:
  // 20 May 2157 plus one month is 20 June, past the last storable day.
  EXPECT_EQ(StepDateIfStorable(Date{4, 6, 2157}, 1, 0), std::nullopt);
  EXPECT_EQ(StepDateIfStorable(Date{20, 5, 2157}, 0, 1), std::nullopt);
  EXPECT_EQ(StepDateIfStorable(Date{1, 1, 1978}, -1, 0), std::nullopt);
  EXPECT_EQ(StepDateIfStorable(Date{15, 1, 1978}, 0, -1), std::nullopt);
  EXPECT_EQ(StepDateIfStorable(Date{3, 6, 2157}, 1, 0), (Date{4, 6, 2157}));
  EXPECT_EQ(StepDateIfStorable(Date{31, 1, 1995}, 0, 1), (Date{3, 3, 1995}));
  EXPECT_EQ(StepDateIfStorable(Date{2, 1, 1978}, -1, 0), (Date{1, 1, 1978}));
}

// Valid means a real date from 1978 on. Storable adds the end at 4 June 2157, so 5 June 2157 and
// 31 December 2199 are valid but not storable.
TEST(Calendar, ValidAndStorableDates) {
  struct Case {
    Date date;
    bool valid;
    bool storable;
  } cases[] = {
      {{29, 2, 2000}, true, true},   {{29, 2, 1996}, true, true},    {{29, 2, 1900}, false, false},
      {{29, 2, 2100}, false, false}, {{29, 2, 1999}, false, false},  {{31, 4, 1994}, false, false},
      {{0, 5, 1994}, false, false},  {{12, 13, 1994}, false, false}, {{31, 12, 1977}, false, false},
      {{1, 1, 1978}, true, true},    {{31, 12, 1994}, true, true},   {{4, 6, 2157}, true, true},
      {{5, 6, 2157}, true, false},   {{31, 12, 2199}, true, false},  {{1, 0, 1994}, false, false},
      {{32, 1, 1994}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(c.date), c.valid) << c.date;
    EXPECT_EQ(IsStorableDate(c.date), c.storable) << c.date;
  }
}

// ParseDate reads day, month and year separated by points and leaves any missing field at 0. A
// field ends at its first non-digit, so "19x4" gives 19, and a year too large comes out as 65535.
TEST(Calendar, ParseDate) {
  struct Case {
    const char* text;
    Date date;
  } cases[] = {
      {"5.3.1994", {5, 3, 1994}},
      {"05.03.1994", {5, 3, 1994}},
      {"31.12.2199", {31, 12, 2199}},
      {"", {0, 0, 0}},
      {"5.3.", {5, 3, 0}},
      {"12", {12, 0, 0}},
      {"1.1.19x4", {1, 1, 19}},
      {"..1994", {0, 0, 1994}},
      {"1.1.99999999", {1, 1, 65535}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.date) << '"' << c.text << '"';
  // Both texts parse without error, but an empty date and a date before 1978 are not valid.
  EXPECT_FALSE(IsValidDate(ParseDate("")));
  EXPECT_FALSE(IsValidDate(ParseDate("1.1.1977")));
}

}  // namespace
}  // namespace velmo::store
