#include "store/calendar.h"


namespace velmo::store {

namespace {

// Day number of the day `months` month steps after the given one, counted
// in 64 bits so that a far step cannot overflow before it is judged.
int64_t SteppedDayNumber(const Date& date, int32_t days, int32_t months) {
  int64_t number = static_cast<int64_t>(DayNumberOf(date)) + days;
  int32_t month = date.month;
  int32_t year = date.year;
  if (month < 1 || month > 12) return number;
  while (months > 0) {
    number += MonthLength(month, year);
    if (++month > 12) {
      month = 1;
      ++year;
    }
    --months;
  }
  while (months < 0) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    number -= MonthLength(month, year);
    ++months;
  }
  return number;
}

// The day count gives every fourth year a 29 February, 2100 included, where
// the calendar has none; stepping over that phantom day keeps the direction.
int64_t SkipPhantomDay(int64_t from, int64_t number) {
  if (number < 1 || number > kLastStorableDayNumber) return number;
  if (IsValidDate(DateOfDayNumber(static_cast<DayNumber>(number)))) return number;
  return number + (number >= from ? 1 : -1);
}

int64_t SteppedRealDayNumber(const Date& date, int32_t days, int32_t months) {
  return SkipPhantomDay(DayNumberOf(date), SteppedDayNumber(date, days, months));
}

}  // namespace

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t MonthLength(int32_t month, int32_t year) {
  if (month < 1 || month > 12) return 0;
  return kMonthLengths[month] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

int WeekdayOf(int32_t day, int32_t month, int32_t year) {
  if (month < 3) {
    month += 10;
    year -= 1;
  } else {
    month -= 2;
  }
  int32_t century = year / 100;
  int32_t rest = year % 100;
  // C++'s % takes the sign of the dividend, as the rule asks.
  int32_t weekday = ((26 * month - 2) / 10 + day + rest + rest / 4 + century / 4 - 2 * century) % 7;
  if (weekday < 1) weekday += 7;
  return weekday;
}

DayNumber DayNumberOf(int32_t day, int32_t month, int32_t year) {
  DayNumber number = (year - 1978) * 365 + day;
  if (year >= 1980) number += (year - 1980) / 4 + 1;  // every year 1980..year divisible by 4
  if (year % 4 == 0 && month < 3) number -= 1;
  if (month >= 1 && month <= 12) number += kCumulativeDays[month];
  return number;
}

Date DateOfDayNumber(DayNumber number) {
  if (number <= 0) return Date{};
  int32_t year = 1977;
  for (;;) {
    ++year;
    int32_t length = (year % 4 == 0) ? 366 : 365;
    if (number <= length) break;
    number -= length;
  }
  bool leap = year % 4 == 0 && number > 59;
  if (leap) number -= 1;
  int32_t month = 1;
  while (month <= 12 && kCumulativeDays[month] < number) ++month;  // 13 stands for 365
  month -= 1;
  int32_t day = number - kCumulativeDays[month];
  if (leap && month == 2 && day == 28) day = 29;
  return Date{day, month, year};
}

int DayIndexInYear(const Date& date) {
  if (date.month < 1 || date.month > 12) return -1;
  int index = date.day + kCumulativeDays[date.month] - 1;
  if (IsLeapYear(date.year) && date.month > 2) index += 1;
  return index;
}

std::optional<Date> DateOfIndexRecord(int32_t year, int number) {
  if (number < 0) return std::nullopt;
  int32_t day = number + 1;
  for (int32_t month = 1; month <= 12; ++month) {
    int32_t length = MonthLength(month, year);
    if (day <= length) return Date{day, month, year};
    day -= length;
  }
  return std::nullopt;
}

Date StepDate(const Date& date, int32_t days, int32_t months) {
  return DateOfDayNumber(static_cast<DayNumber>(SteppedRealDayNumber(date, days, months)));
}

std::optional<Date> StepDateIfStorable(const Date& date, int32_t days, int32_t months) {
  int64_t number = SteppedRealDayNumber(date, days, months);
  if (number < 1 || number > kLastStorableDayNumber) return std::nullopt;
  return DateOfDayNumber(static_cast<DayNumber>(number));
}

namespace {

// The longest leading run of decimal digits as a 16-bit value (saturated, so
// that an overlong number never wraps into a plausible one).
int32_t LeadingNumber(std::string_view piece) {
  int32_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 65535) value = 65535;
  }
  return value;
}

}  // namespace

Date ParseDate(std::string_view text) {
  Date date;
  date.day = LeadingNumber(text);
  size_t first_point = text.find('.');
  if (first_point == std::string_view::npos) return Date{date.day, 0, 0};
  size_t month_start = first_point + 1;
  date.month = LeadingNumber(text.substr(month_start, 6));
  size_t second_point = text.find('.', month_start);
  if (second_point == std::string_view::npos) return date;
  date.year = LeadingNumber(text.substr(second_point + 1, 6));
  return date;
}

bool IsValidDate(const Date& date) {
  if (date.month < 1 || date.month > 12) return false;
  if (date.year < 1978) return false;
  if (date.day >= 1 && date.day <= kMonthLengths[date.month]) return true;
  return date.month == 2 && date.day == 29 && IsLeapYear(date.year);
}

bool IsStorableDate(const Date& date) {
  return IsValidDate(date) && DayNumberOf(date) <= kLastStorableDayNumber;
}

}  // namespace velmo::store
