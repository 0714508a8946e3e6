#include "store/save_days.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include "store/index_files.h"
#include "store/month_rewrite.h"
#include "store/redo_record.h"
#include "store/sealing.h"
#include "store/store_recovery.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// The year's index as it is on disk, made whole first as a save makes it:
// a missing index is created, a short one gets fresh records for those it
// lacks. Neither changes what any day holds. Returns its 366 records' bytes.
Result<std::string> WholeIndex(FileSystem& files, const std::string& index_name, int year) {
  Result<bool> exists = FileExistsChecked(files, index_name);
  if (!exists.ok()) return exists.status();
  if (!*exists) {
    if (Status created = CreateIndexFile(files, index_name, year); !created.ok()) return created;
  }
  Result<std::string> bytes = ReadWholeFile(files, index_name);
  if (!bytes.ok()) return bytes.status();
  if (bytes->size() >= kIndexFileSize) {
    bytes->resize(kIndexFileSize);
    return bytes;
  }
  std::string whole = bytes->substr(0, bytes->size() / kIndexRecordSize * kIndexRecordSize);
  for (int number = static_cast<int>(whole.size() / kIndexRecordSize); number < kRecordsPerYear;
       ++number) {
    const EncodedIndexRecord fresh = EncodeIndexRecord(FreshIndexRecord(year, number));
    whole.append(fresh.begin(), fresh.end());
  }
  if (Status replaced = ReplaceFileContents(files, index_name, whole); !replaced.ok()) {
    return replaced;
  }
  return whole;
}

// The block and the record fields of a day, as SaveEntry stores them.
std::string BlockOf(const StoreContext& context, const DayToSave& day, IndexRecord& record) {
  const bool sealed = context.seal_key != nullptr;
  const bool encipher = !sealed && !context.password.empty();
  uint8_t sealed_flag = kSealedFlag;
  std::string block =
      sealed ? SealText(*context.seal_key, day.text, day.date, context.use_compression, sealed_flag)
             : EncodeStoredBlock(day.text, encipher, context.use_compression, context.password);
  record.enciphered = sealed ? sealed_flag : encipher ? 1 : 0;
  record.compressed = !sealed && context.use_compression ? 1 : 0;
  record.last_edit = static_cast<uint16_t>(day.last_edit);
  record.mood = day.mood;
  record.length = static_cast<uint16_t>(block.size());
  return block;
}

// One round: the year's months that get days, each written once as its old
// bytes followed by the new blocks. Sets `committed` once a redo record of
// the round may exist.
Status SaveYear(const StoreContext& context, int year, const std::vector<const DayToSave*>& days,
                bool& committed) {
  FileSystem& files = *context.files;
  const std::string& journal_dir = context.journal_dir;
  const std::string index_name = IndexFileName(journal_dir, year);
  const std::string index_file_name = index_name.substr(journal_dir.size());
  Result<std::string> index = WholeIndex(files, index_name, year);
  if (!index.ok()) return index.status();

  std::array<std::vector<const DayToSave*>, 13> by_month;
  for (const DayToSave* day : days) by_month[static_cast<size_t>(day->date.month)].push_back(day);

  RedoRecord round;
  for (int month = 1; month <= 12; ++month) {
    std::vector<const DayToSave*>& month_days = by_month[static_cast<size_t>(month)];
    if (month_days.empty()) continue;
    std::sort(month_days.begin(), month_days.end(),
              [](const DayToSave* a, const DayToSave* b) { return a->date.day < b->date.day; });
    const std::string text_file_name = TextFileName("", month, year);
    const std::string text_name = journal_dir + text_file_name;
    Result<bool> text_exists = FileExistsChecked(files, text_name);
    if (!text_exists.ok()) return text_exists.status();
    std::string text;
    if (*text_exists) {
      Result<std::string> read = ReadWholeFile(files, text_name);
      if (!read.ok()) return read.status();
      text = std::move(*read);
    } else {
      // An empty month file, so that the round replaces a file of the size
      // it names; the round's first directory sync makes its name durable.
      Result<FileHandle> created = files.Open(text_name, OpenMode::kOpenOrCreate);
      if (!created.ok()) return created.status();
      if (Status closed = files.Close(*created); !closed.ok()) return closed;
    }
    if (text.size() > kNoOffset) return Status::Error("read", text_name, EFBIG);

    RedoMonth& planned = round.months.emplace_back();
    planned.text_file_name = text_file_name;
    planned.index_file_name = index_file_name;
    planned.text_size_before = static_cast<uint32_t>(text.size());
    for (const DayToSave* day : month_days) {
      const int number = DayIndexInYear(day->date);
      const auto* old_bytes =
          reinterpret_cast<const uint8_t*>(index->data()) + size_t(number) * kIndexRecordSize;
      IndexRecord record;
      record.day = DecodeIndexRecord(old_bytes).day;
      const std::string block = BlockOf(context, *day, record);
      if (text.size() + block.size() > kNoOffset) return Status::Error("save", text_name, EFBIG);
      record.offset = static_cast<uint32_t>(text.size());
      if (context.seal_key != nullptr) AuthenticateRecord(*context.seal_key, day->date, record, block);
      text += block;
      RedoRecordChange change;
      change.number = static_cast<uint16_t>(number);
      std::copy(old_bytes, old_bytes + kIndexRecordSize, change.before.begin());
      change.after = EncodeIndexRecord(record);
      planned.changes.push_back(change);
    }
    planned.text_size_after = static_cast<uint32_t>(text.size());
    Status written = WriteSyncedFile(files, journal_dir + TemporaryNameOf(text_file_name), text);
    if (!written.ok()) return written;
  }
  if (round.months.empty()) return Status::Ok();
  committed = true;
  return CommitRound(files, journal_dir, index_file_name, round);
}

}  // namespace

Status SaveDays(const StoreContext& context, const std::vector<DayToSave>& days) {
  FileSystem& files = *context.files;
  for (const DayToSave& day : days) {
    if (!IsStorableDate(day.date) || day.last_edit < 0 || day.last_edit > kLastStorableDayNumber) {
      return Status::Error("save", IndexFileName(context.journal_dir, day.date.year), ERANGE);
    }
    if (day.text.size() > kMaxEntryText) {
      return Status::Error("save", TextFileName(context.journal_dir, day.date.month, day.date.year),
                           EFBIG);
    }
  }
  if (days.empty()) return Status::Ok();
  if (Status may = SealedJournalHasItsKey(context); !may.ok()) return may;
  // A redo record left by an earlier pass must be settled before this one
  // writes its own in the same place.
  if (Status recovered = RecoverStore(files, context.journal_dir); !recovered.ok()) {
    return recovered;
  }
  std::map<int, std::vector<const DayToSave*>> by_year;
  for (const DayToSave& day : days) by_year[day.date.year].push_back(&day);

  const std::string directory = DirectoryOf(context.journal_dir + kRedoRecordFileName);
  bool committed = false;
  for (const auto& [year, year_days] : by_year) {
    Status status = SaveYear(context, year, year_days, committed);
    if (!status.ok()) {
      // As a failed rewrite (month_rewrite.cpp): best effort, the save's
      // error is the one to report.
      (void)RecoverStore(files, context.journal_dir, RecoveryPreference::kUndoWhilePossible);
      if (committed) (void)files.SyncDirectory(directory);
      return status;
    }
  }
  return committed ? files.SyncDirectory(directory) : Status::Ok();
}

}  // namespace velmo::store
