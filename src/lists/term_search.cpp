#include "lists/term_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "store/index_files.h"
#include "store/journal_store.h"
#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::lists {

using store::Result;
using store::Status;

namespace {

// Whether the search decodes the entry of this record at all: a day
// without text holds nothing to find.
bool EntryIsSearched(const store::IndexRecord& record, const store::StoreContext& context) {
  // Without the key an enciphered text is unreadable bytes, so a match in it
  // would be chance.
  return record.length != 0 &&
         !store::EntryIsLocked(record, context.password, context.seal_key.get());
}

// One month text file, read whole when the first of its entries is looked
// at; the records of a year come in date order, so each file is read once.
// The months share one buffer, which only grows.
class MonthTextFile {
 public:
  // The file of the date's month; empty when there is none.
  Result<std::string_view> Of(store::FileSystem& files, const std::string& journal_dir,
                               const store::Date& date) {
    if (loaded_ && date.month == month_ && date.year == year_) return Bytes();
    loaded_ = false;
    size_ = 0;
    const std::string name = store::TextFileName(journal_dir, date.month, date.year);
    Result<bool> exists = store::FileExistsChecked(files, name);
    if (!exists.ok()) return exists.status();
    if (*exists) {
      if (Status read = Read(files, name); !read.ok()) return read;
    }
    loaded_ = true;
    month_ = date.month;
    year_ = date.year;
    return Bytes();
  }

 private:
  std::string_view Bytes() const {
    return std::string_view(reinterpret_cast<const char*>(buffer_.data()), size_);
  }

  Status Read(store::FileSystem& files, const std::string& name) {
    Result<store::FileHandle> opened = files.Open(name, store::OpenMode::kRead);
    if (!opened.ok()) return opened.status();
    store::ScopedFile file(files, *opened);
    Result<uint64_t> size = files.Size(file.handle());
    if (!size.ok()) return size.status();
    // Never empty, so that even an empty file is read into real memory.
    if (*size >= buffer_.size()) buffer_.resize(static_cast<size_t>(*size) + 1);
    Result<size_t> got =
        files.ReadAt(file.handle(), 0, buffer_.data(), static_cast<size_t>(*size));
    if (!got.ok()) return got.status();
    if (Status closed = file.Close(); !closed.ok()) return closed;
    size_ = *got;
    return Status::Ok();
  }

  bool loaded_ = false;
  int32_t month_ = 0;
  int32_t year_ = 0;
  std::vector<uint8_t> buffer_;
  size_t size_ = 0;
};

}  // namespace

Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                         std::string_view term,
                                         std::string_view index_file_name) {
  store::FileSystem& files = *context.files;
  DayLineCollection found;
  const TermMatcher matcher(term);
  Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(files, context.journal_dir + std::string(index_file_name));
  if (!records.ok()) return records.status();
  const std::optional<int32_t> year = store::YearOfIndexName(index_file_name);

  MonthTextFile month;
  std::vector<uint8_t> text(store::kMaxEntryText);
  for (int number = 0; number < static_cast<int>(records->size()); ++number) {
    const store::IndexRecord& record = (*records)[static_cast<size_t>(number)];
    if (!EntryIsSearched(record, context)) continue;
    const store::Date date = store::DateOfIndexRecord(year, number, record.day);
    Result<std::string_view> file = month.Of(files, context.journal_dir, date);
    if (!file.ok()) return file.status();
    // What LoadEntry would not show is not searched either: a block that is
    // not whole may hold another day's text.
    if (!store::BlockIsWhole(*records, date.year, number, file->size())) continue;
    const auto* block = reinterpret_cast<const uint8_t*>(file->data()) + record.offset;
    size_t got = 0;
    // A sealed journal reads every day through its seal.
    if (store::IsSealedRecord(record) || context.seal_key) {
      const size_t length =
          std::min({size_t{record.length}, store::kMaxSealedBlock, file->size() - record.offset});
      // A block whose tag fails is a damaged day, which holds nothing to find.
      std::optional<size_t> opened = store::OpenSealedTextInto(
          *context.seal_key, block, length, date, record, text.data());
      if (!opened) continue;
      got = *opened;
    } else {
      const size_t length = std::min({size_t{record.length}, store::kTransferBufferSize,
                                      file->size() - record.offset});
      got = store::DecodeStoredBlockInto(block, length, record.enciphered != 0,
                                         record.compressed != 0, context.password, text.data());
    }
    if (matcher.Matches(std::string_view(reinterpret_cast<const char*>(text.data()), got))) {
      found.AddDay(date, store::WeekdayOf(date));
    }
  }
  return found;
}

}  // namespace velmo::lists
