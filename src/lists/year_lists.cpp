#include "lists/year_lists.h"

#include <algorithm>

#include "store/index_files.h"
#include "store/store_format.h"

namespace velmo::lists {

using store::Result;
using store::Status;

namespace {

// Reads the whole index in one go; records beyond a short file's end are
// not there. Closes the file.
Result<std::vector<uint8_t>> ReadIndexBytes(store::FileSystem& files, store::FileHandle handle) {
  store::ScopedFile file(files, handle);
  std::vector<uint8_t> bytes(store::kIndexFileSize);
  Result<size_t> got = files.ReadAt(file.handle(), 0, bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  if (Status closed = file.Close(); !closed.ok()) return closed;
  bytes.resize(*got - *got % store::kIndexRecordSize);
  return bytes;
}

void AddDayLines(const std::vector<uint8_t>& index, DayLineCollection& lines) {
  for (size_t position = 0; position < index.size(); position += store::kIndexRecordSize) {
    store::IndexRecord record = store::DecodeIndexRecord(&index[position]);
    if (record.length != 0) lines.Insert(DayLine(store::DateOfDayNumber(record.day)));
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
  Result<std::vector<uint8_t>> index = ReadIndexBytes(*context.files, *opened);
  if (!index.ok()) return index.status();
  AddDayLines(*index, lines);
  return lines;
}

Result<DayLineCollection> ListAllEntries(const store::StoreContext& context) {
  Result<std::vector<std::string>> names =
      store::FindIndexFiles(*context.files, context.program_dir, "VLM_????.IDX");
  if (!names.ok()) return names.status();
  DayLineCollection lines;
  for (const std::string& name : *names) {
    const std::string index_name = context.program_dir + name;
    Result<store::FileHandle> opened = context.files->Open(index_name, store::OpenMode::kRead);
    if (!opened.ok()) return opened.status();
    Result<std::vector<uint8_t>> index = ReadIndexBytes(*context.files, *opened);
    if (!index.ok()) return index.status();
    AddDayLines(*index, lines);
  }
  return lines;
}

}  // namespace velmo::lists
