#include "store/index_files.h"

#include <array>

#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::store {

Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& program_dir,
                                                std::string_view pattern) {
  Result<std::vector<std::string>> names = FindYearIndexFiles(files, program_dir, pattern);
  if (!names.ok()) return names.status();
  std::vector<std::string> found;
  for (const std::string& name : *names) {
    Result<bool> is_file = FileExistsChecked(files, program_dir + name);
    if (!is_file.ok()) return is_file.status();
    if (*is_file) found.push_back(name);
  }
  return found;
}

std::string YearTextOfIndexName(std::string_view index_name) {
  return std::string(index_name.substr(std::min<size_t>(4, index_name.size()), 4));
}

std::optional<int32_t> YearOfIndexName(std::string_view index_name) {
  const std::string text = YearTextOfIndexName(index_name);
  if (text.size() != 4) return std::nullopt;
  int32_t year = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

namespace {

struct DayAndMonth {
  uint8_t day;
  uint8_t month;  // 13: the first day of the next year
};

// Day and month of every record, for a common and a leap year: the lists
// look up a date for each of thousands of records.
using RecordDates = std::array<DayAndMonth, kRecordsPerYear>;

constexpr RecordDates DatesOfRecords(bool leap) {
  RecordDates dates{};
  int index = 0;
  for (int month = 1; month <= 12; ++month) {
    const int length = kMonthLengths[month] + (leap && month == 2 ? 1 : 0);
    for (int day = 1; day <= length; ++day) {
      dates[index++] = {static_cast<uint8_t>(day), static_cast<uint8_t>(month)};
    }
  }
  if (index < kRecordsPerYear) dates[index] = {1, 13};
  return dates;
}

constexpr RecordDates kCommonYear = DatesOfRecords(false);
constexpr RecordDates kLeapYear = DatesOfRecords(true);

}  // namespace

Date DateOfIndexRecord(int32_t year, int index) {
  if (index < 0 || index >= kRecordsPerYear) return Date{};
  const DayAndMonth date = (IsLeapYear(year) ? kLeapYear : kCommonYear)[static_cast<size_t>(index)];
  if (date.month == 13) return Date{1, 1, year + 1};
  return Date{date.day, date.month, year};
}

Date DateOfIndexRecord(std::optional<int32_t> year, int index, uint16_t day_field) {
  return year ? DateOfIndexRecord(*year, index) : DateOfDayNumber(day_field);
}

}  // namespace velmo::store
