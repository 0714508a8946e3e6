#include "lists/year_lists.h"

#include <algorithm>
#include <optional>

#include "store/index_files.h"
#include "store/store_format.h"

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
// days of a long-kept store have none.
void AddDayLines(const std::vector<uint8_t>& index, std::optional<int32_t> year,
                 DayLineCollection& lines) {
  char line[kDayLineRoom];
  for (size_t at = 0, number = 0; at < index.size(); at += store::kIndexRecordSize, ++number) {
    const uint8_t* record = &index[at];
    const size_t length_at = store::index_field::kLength;
    if (record[length_at] == 0 && record[length_at + 1] == 0) continue;
    const auto day = static_cast<uint16_t>(record[store::index_field::kDay] |
                                           record[store::index_field::kDay + 1] << 8);
    const store::Date date = store::DateOfIndexRecord(year, static_cast<int>(number), day);
    lines.Add(std::string_view(line, FormatDayLine(date, line)));
  }
}

}  // namespace

Result<std::vector<std::string>> ListStoredYears(const store::StoreContext& context) {
  Result<std::vector<std::string>> names =
      store::FindIndexFiles(*context.files, context.program_dir, "VLM_*.IDX");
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
  const std::string name = context.program_dir + std::string(index_file_name);
  Result<store::FileHandle> opened = context.files->Open(name, store::OpenMode::kRead);
  if (!opened.ok()) return lines;  // the year counts as having no entry
  std::vector<uint8_t> index;
  if (Status read = ReadIndexBytes(*context.files, *opened, index); !read.ok()) return read;
  AddDayLines(index, store::YearOfIndexName(index_file_name), lines);
  return lines;
}

Result<DayLineCollection> ListAllEntries(const store::StoreContext& context) {
  Result<std::vector<std::string>> names =
      store::FindIndexFiles(*context.files, context.program_dir, "VLM_????.IDX");
  if (!names.ok()) return names.status();
  // In the order of their years the lines arrive in date order, and the
  // collection has nothing left to sort.
  std::stable_sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    return store::YearTextOfIndexName(a) < store::YearTextOfIndexName(b);
  });
  DayLineCollection lines;
  std::vector<uint8_t> index;
  for (const std::string& name : *names) {
    const std::string index_name = context.program_dir + name;
    Result<store::FileHandle> opened = context.files->Open(index_name, store::OpenMode::kRead);
    if (!opened.ok()) return opened.status();
    if (Status read = ReadIndexBytes(*context.files, *opened, index); !read.ok()) return read;
    AddDayLines(index, store::YearOfIndexName(name), lines);
  }
  return lines;
}

}  // namespace velmo::lists
