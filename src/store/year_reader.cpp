#include "store/year_reader.h"

#include <algorithm>
#include <vector>

#include "store/index_files.h"
#include "store/journal_store.h"
#include "store/year_files.h"

namespace velmo::store {

Status ReadYearDays(FileSystem& files, const YearReading& reading) {
  Result<std::vector<IndexRecord>> records = ReadYearIndex(files, reading.dir + reading.index_name);
  if (!records.ok()) return records.status();
  auto unreadable = [&](const Date& date, DayFault fault) {
    if (reading.unreadable) reading.unreadable(date, fault);
  };

  // One month file at a time, read whole when the first wanted day of its
  // month comes; the records come in date order.
  int loaded_month = 0;
  int loaded_year = 0;
  bool month_exists = false;
  std::string month_bytes;
  std::vector<uint8_t> text(kMaxEntryText);
  for (int number = 0; number < static_cast<int>(records->size()); ++number) {
    const IndexRecord& record = (*records)[static_cast<size_t>(number)];
    if (record.length == 0) continue;
    const std::optional<Date> date = DateOfIndexRecord(reading.year, number, record.day);
    if (!date || (reading.wanted && !reading.wanted(*date))) continue;
    // A sealed journal reads every day through its seal, whatever the
    // record's flags say: a plain or enciphered one there is damaged.
    const bool sealed = IsSealedRecord(record) || reading.seal_key != nullptr;
    // Without the key an enciphered text is unreadable bytes.
    if (sealed ? reading.seal_key == nullptr : EntryIsLocked(record, reading.key)) {
      unreadable(*date, DayFault::kLocked);
      continue;
    }
    if (date->month != loaded_month || date->year != loaded_year) {
      loaded_month = date->month;
      loaded_year = date->year;
      const std::string name = TextFileName(reading.dir, date->month, date->year);
      Result<bool> exists = FileExistsChecked(files, name);
      if (!exists.ok()) return exists.status();
      month_exists = *exists;
      month_bytes.clear();
      if (month_exists) {
        Result<std::string> bytes = ReadWholeFile(files, name);
        if (!bytes.ok()) return bytes.status();
        month_bytes = std::move(*bytes);
      }
    }
    if (!month_exists) {
      unreadable(*date, DayFault::kTextFileMissing);
      continue;
    }
    // What loading would not show is not read either: a block that is not
    // whole may hold another day's text.
    if (BlockState state = JudgeBlock(*records, date->year, number, month_bytes.size());
        state != BlockState::kWhole) {
      unreadable(*date,
                 state == BlockState::kPastEnd ? DayFault::kPastEnd : DayFault::kRunsIntoLater);
      continue;
    }
    const auto* block = reinterpret_cast<const uint8_t*>(month_bytes.data()) + record.offset;
    size_t got = 0;
    if (sealed) {
      const size_t length = std::min(size_t{record.length}, kMaxSealedBlock);
      std::optional<size_t> opened =
          OpenSealedTextInto(*reading.seal_key, block, length, *date, record, text.data());
      if (!opened) {
        unreadable(*date, DayFault::kSealBroken);
        continue;
      }
      got = *opened;
    } else {
      const size_t length = std::min(size_t{record.length}, kTransferBufferSize);
      got = DecodeStoredBlockInto(block, length, record.enciphered != 0, record.compressed != 0,
                                  reading.key, text.data());
    }
    reading.visit(StoredDay{*date, number, &record,
                            std::string_view(reinterpret_cast<const char*>(text.data()), got)});
  }
  return Status::Ok();
}

}  // namespace velmo::store
