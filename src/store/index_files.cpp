/*
 * Lists a journal's year index files and derives years and record dates from them. Names that
 * match the pattern are kept only when FileExistsChecked confirms them, and any check failure ends
 * the search. A record's date comes from the year in its file's name when that reads as four
 * digits, else from its stored day field.
 */
#include "store/index_files.h"

#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::store {

Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& journal_dir,
                                                std::string_view pattern) {
  Result<std::vector<std::string>> names = FindYearIndexFiles(files, journal_dir, pattern);
  if (!names.ok()) return names.status();
  std::vector<std::string> found;
  for (const std::string& name : *names) {
    Result<bool> is_file = FileExistsChecked(files, journal_dir + name);
    if (!is_file.ok()) return is_file.status();
    if (*is_file) found.push_back(name);
  }
  return found;
}

std::string YearTextOfIndexName(std::string_view index_name) {
  // For example, "VLM_2024.IDX" yields "2024". A name shorter than eight characters yields fewer,
  // which YearOfIndexName then refuses.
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

std::optional<Date> DateOfIndexRecord(std::optional<int32_t> year, int index,
                                      uint16_t day_field) {
  if (year) return DateOfIndexRecord(*year, index);
  // Without a year, the day field alone names the date, counted as DateOfDayNumber counts.
  return DateOfDayNumber(day_field);
}

}  // namespace velmo::store
