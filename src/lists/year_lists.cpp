#include "lists/year_lists.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "store/index_files.h"
#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::lists {

using store::Result;
using store::Status;

namespace {

// Reads the whole index in one go into `bytes`; records beyond a short
// file's end are not there. Closes the file.
Status ReadIndexBytes(store::FileSystem& files, store::FileHandle handle,
                      std::vector<uint8_t>& bytes) {
  store::ScopedFile file(files, handle);
  bytes.resize(store::kIndexFileSize);
  Result<size_t> got = files.ReadAt(file.handle(), 0, bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  if (Status closed = file.Close(); !closed.ok()) return closed;
  bytes.resize(*got - *got % store::kIndexRecordSize);
  return Status::Ok();
}

// A line for every record with text. Reads the length field alone: most
// days of a long-kept store have none. The records of a year file are
// consecutive days from 1 January on, so the weekday is carried from record
// to record instead of being worked out for each.
void AddDayLines(const std::vector<uint8_t>& index, std::optional<int32_t> year,
                 DayLineCollection& lines) {
  const size_t records = index.size() / store::kIndexRecordSize;
  lines.Reserve(records);
  auto has_text = [&](size_t number) {
    const uint8_t* length = &index[number * store::kIndexRecordSize + store::index_field::kLength];
    return length[0] != 0 || length[1] != 0;
  };
  if (year && *year >= 1000 && *year <= 9998) {
    store::Date date{1, 1, *year};
    int weekday = store::WeekdayOf(date);
    int32_t month_length = store::MonthLength(1, date.year);
    // Record 365 of a common year is no day of the year (DateOfIndexRecord).
    const size_t days = std::min(records, store::IsLeapYear(*year) ? size_t{366} : size_t{365});
    for (size_t number = 0; number < days; ++number) {
      if (has_text(number)) lines.AddDay(date, weekday);
      weekday = weekday == 7 ? 1 : weekday + 1;
      if (++date.day > month_length && date.month < 12) {
        date.day = 1;
        ++date.month;
        month_length = store::MonthLength(date.month, date.year);
      }
    }
    return;
  }
  for (size_t number = 0; number < records; ++number) {
    if (!has_text(number)) continue;
    const uint8_t* day = &index[number * store::kIndexRecordSize + store::index_field::kDay];
    const std::optional<store::Date> date = store::DateOfIndexRecord(
        year, static_cast<int>(number), static_cast<uint16_t>(day[0] | day[1] << 8));
    if (date) lines.AddDay(*date, store::WeekdayOf(*date));
  }
}

}  // namespace

Result<std::vector<std::string>> ListStoredYears(const store::StoreContext& context) {
  Result<std::vector<std::string>> names =
      store::FindIndexFiles(*context.files, context.journal_dir, "VLM_*.IDX");
  if (!names.ok()) return names.status();
  std::vector<std::string> years;
  for (const std::string& name : *names) {
    std::string year = store::YearTextOfIndexName(name);
    auto place = std::lower_bound(years.begin(), years.end(), year);
    if (place == years.end() || *place != year) years.insert(place, std::move(year));
  }
  return years;
}

Result<DayLineCollection> ListYearEntries(const store::StoreContext& context,
                                          std::string_view index_file_name) {
  DayLineCollection lines;
  const std::string name = context.journal_dir + std::string(index_file_name);
  Result<store::FileHandle> opened = context.files->Open(name, store::OpenMode::kRead);
  if (!opened.ok()) return lines;  // the year counts as having no entry
  std::vector<uint8_t> index;
  if (Status read = ReadIndexBytes(*context.files, *opened, index); !read.ok()) return read;
  AddDayLines(index, store::YearOfIndexName(index_file_name), lines);
  return lines;
}

Result<DayLineCollection> ListAllEntries(const store::StoreContext& context) {
  // The file layer refuses to open a directory (EISDIR): a directory named
  // like an index file is passed over there, without a look at each name
  // beforehand.
  Result<std::vector<std::string>> names =
      store::FindYearIndexFiles(*context.files, context.journal_dir, "VLM_????.IDX");
  if (!names.ok()) return names.status();
  // In the order of their years the lines arrive in date order, and the
  // collection has nothing left to sort.
  std::stable_sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    return store::YearTextOfIndexName(a) < store::YearTextOfIndexName(b);
  });
  DayLineCollection lines;
  // Room for every record of every year at once: the collection is then
  // never moved while it fills.
  lines.Reserve(names->size() * store::kRecordsPerYear);
  std::vector<uint8_t> index;
  for (const std::string& name : *names) {
    const std::string index_name = context.journal_dir + name;
    Result<store::FileHandle> opened = context.files->Open(index_name, store::OpenMode::kRead);
    if (!opened.ok() && opened.status().error() == EISDIR) continue;
    if (!opened.ok()) return opened.status();
    if (Status read = ReadIndexBytes(*context.files, *opened, index); !read.ok()) return read;
    AddDayLines(index, store::YearOfIndexName(name), lines);
  }
  return lines;
}

}  // namespace velmo::lists
