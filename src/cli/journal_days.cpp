#include "cli/journal_days.h"

#include <algorithm>
#include <vector>

#include "cli/export_formats.h"
#include "store/journal_store.h"
#include "store/sealing.h"
#include "store/year_files.h"

namespace velmo::cli {

std::string_view WhyUnreadable(store::DayFault fault) {
  switch (fault) {
    case store::DayFault::kTextFileMissing:
      return "die Monatsdatei fehlt";
    case store::DayFault::kPastEnd:
      return "der Text reicht über das Ende der Monatsdatei hinaus";
    case store::DayFault::kRunsIntoLater:
      return "der Text läuft in den Text eines später gespeicherten Tages";
    case store::DayFault::kLocked:
      return "der Eintrag ist verschlüsselt, aber es ist kein Passwort gesetzt";
    case store::DayFault::kSealBroken:
      return "der versiegelte Block oder sein Eintrag im Index ist nicht echt (verändert, "
             "von einem anderen Tag oder nicht versiegelt)";
    default:
      return "der Eintrag ist beschädigt";
  }
}

store::Status ReadYearDays(store::FileSystem& files, const YearReading& reading) {
  store::Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(files, reading.dir + reading.index_name);
  if (!records.ok()) return records.status();

  // One month file at a time, read whole when the first wanted day of its
  // month comes; the records come in date order.
  int loaded_month = 0;
  bool month_exists = false;
  std::string month_bytes;
  std::vector<uint8_t> text(store::kMaxEntryText);
  for (int number = 0; number < static_cast<int>(records->size()); ++number) {
    const store::IndexRecord& record = (*records)[static_cast<size_t>(number)];
    if (record.length == 0) continue;
    const std::optional<store::Date> date = store::DateOfRecord(reading.year, number);
    if (!date || !reading.wanted(*date)) continue;
    // A sealed journal reads every day through its seal, whatever the
    // record's flags say: a plain or enciphered one there is damaged.
    const bool sealed = store::IsSealedRecord(record) || reading.seal_key != nullptr;
    if (sealed ? reading.seal_key == nullptr : store::EntryIsLocked(record, reading.key)) {
      reading.unreadable(*date, store::DayFault::kLocked);
      continue;
    }
    if (date->month != loaded_month) {
      loaded_month = date->month;
      const std::string name = store::TextFileName(reading.dir, date->month, date->year);
      store::Result<bool> exists = store::FileExistsChecked(files, name);
      if (!exists.ok()) return exists.status();
      month_exists = *exists;
      month_bytes.clear();
      if (month_exists) {
        store::Result<std::string> bytes = store::ReadWholeFile(files, name);
        if (!bytes.ok()) return bytes.status();
        month_bytes = std::move(*bytes);
      }
    }
    if (!month_exists) {
      reading.unreadable(*date, store::DayFault::kTextFileMissing);
      continue;
    }
    // A block that is not whole may hold another day's text.
    if (store::BlockState state =
            store::JudgeBlock(*records, reading.year, number, month_bytes.size());
        state != store::BlockState::kWhole) {
      reading.unreadable(*date, state == store::BlockState::kPastEnd
                                    ? store::DayFault::kPastEnd
                                    : store::DayFault::kRunsIntoLater);
      continue;
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(month_bytes.data()) + record.offset;
    if (sealed) {
      std::optional<size_t> opened = store::OpenSealedTextInto(
          *reading.seal_key, block, record.length, *date, record, text.data());
      if (!opened) {
        reading.unreadable(*date, store::DayFault::kSealBroken);
        continue;
      }
      reading.visit(StoredDay{
          *date, &record, std::string_view(reinterpret_cast<const char*>(text.data()), *opened)});
      continue;
    }
    const size_t length = std::min(size_t{record.length}, store::kTransferBufferSize);
    const size_t got = store::DecodeStoredBlockInto(
        reinterpret_cast<const uint8_t*>(month_bytes.data()) + record.offset, length,
        record.enciphered != 0, record.compressed != 0, reading.key, text.data());
    reading.visit(StoredDay{
        *date, &record, std::string_view(reinterpret_cast<const char*>(text.data()), got)});
  }
  return store::Status::Ok();
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string JsonDay(const store::Date& date, const store::IndexRecord& record,
                    std::string_view cp850_text) {
  std::string out = "{\"date\": \"";
  out += IsoDate(date);
  out += "\", \"weekday\": \"";
  out += store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(date))];
  out += "\", \"mood\": ";
  out += std::to_string(record.mood);
  out += ", \"last_edit\": ";
  if (record.last_edit == 0) {
    out += "null";
  } else {
    out += '"';
    out += IsoDate(store::DateOfDayNumber(record.last_edit));
    out += '"';
  }
  out += ", \"text\": ";
  out += JsonString(ExportedText(std::string(cp850_text)));
  out += '}';
  return out;
}

}  // namespace velmo::cli
