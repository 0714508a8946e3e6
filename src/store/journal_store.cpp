#include "store/journal_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <sodium.h>

#include "store/entry_cipher.h"
#include "store/lz_codec.h"
#include "store/store_format.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// The year index and the month file that hold the entry of `date`.
std::pair<std::string, std::string> EntryFileNames(const StoreContext& context, Date date) {
  return {IndexFileName(context.journal_dir, date.year),
          TextFileName(context.journal_dir, date.month, date.year)};
}

}  // namespace

std::string EncodeStoredBlock(std::string_view text, bool encipher, bool compress,
                              std::string_view key) {
  std::string plain(text.substr(0, kMaxEntryText));
  if (plain.empty()) return plain;
  auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
  if (encipher) EntryCipher(bytes, plain.size(), key);
  if (!compress) return plain;
  std::string container(plain.size() + 1, '\0');
  uint16_t length = Compress(bytes, static_cast<uint16_t>(plain.size()),
                             reinterpret_cast<uint8_t*>(container.data()));
  container.resize(length);
  return container;
}

std::string DecodeStoredBlock(const uint8_t* block, size_t length, bool enciphered, bool compressed,
                              std::string_view key) {
  std::string text(kMaxEntryText, '\0');
  text.resize(DecodeStoredBlockInto(block, length, enciphered, compressed, key,
                                    reinterpret_cast<uint8_t*>(text.data())));
  return text;
}

bool BlockIsWhole(const std::vector<IndexRecord>& year_records, int year, int number,
                  uint64_t month_file_size) {
  if (number < 0 || static_cast<size_t>(number) >= year_records.size()) return true;
  const IndexRecord& record = year_records[static_cast<size_t>(number)];
  if (record.length == 0) return true;
  const uint64_t start = record.offset;
  const uint64_t end = start + record.length;
  if (end > month_file_size) return false;
  const std::optional<Date> date = DateOfIndexRecord(year, number);
  if (!date) return true;
  // Only the records of the same month share its text file; the search asks
  // this for every record, so the others are not looked at.
  const size_t first = static_cast<size_t>(DayIndexInYear(Date{1, date->month, year}));
  const size_t last =
      std::min(year_records.size(), first + static_cast<size_t>(MonthLength(date->month, year)));
  for (size_t other = first; other < last; ++other) {
    const IndexRecord& later = year_records[other];
    if (static_cast<int>(other) == number || later.length == 0) continue;
    if (later.offset > start && later.offset < end) return false;
  }
  return true;
}

std::vector<int> FindDamagedRecords(const std::vector<IndexRecord>& year_records, int year,
                                    const std::array<uint64_t, 12>& month_file_sizes) {
  std::vector<int> damaged;
  for (size_t number = 0; number < year_records.size(); ++number) {
    const int month = DateOfIndexRecord(year, static_cast<int>(number)).value_or(Date{}).month;
    if (month == 0 || year_records[number].length == 0) continue;
    if (!BlockIsWhole(year_records, year, static_cast<int>(number),
                      month_file_sizes[static_cast<size_t>(month - 1)])) {
      damaged.push_back(static_cast<int>(number));
    }
  }
  return damaged;
}

size_t DecodeStoredBlockInto(const uint8_t* block, size_t length, bool enciphered,
                             bool compressed, std::string_view key, uint8_t* text) {
  length = std::min(length, kTransferBufferSize);
  size_t got = 0;
  if (compressed) {
    got = Decompress(block, static_cast<uint16_t>(length), text, kMaxEntryText);
  } else {
    got = std::min(length, kMaxEntryText);
    std::memcpy(text, block, got);
  }
  if (enciphered) EntryCipher(text, got, key);
  return got;
}

Status LoadEntry(const StoreContext& context, EntryRecord& entry) {
  FileSystem& files = *context.files;
  const Date date = entry.date;
  const auto [index_name, text_name] = EntryFileNames(context, date);
  if (!IsValidDate(date)) return Status::Error("load", index_name, EINVAL);

  EntryRecord loaded;
  loaded.date = date;

  Result<bool> index_exists = FileExistsChecked(files, index_name);
  if (!index_exists.ok()) return index_exists.status();
  Result<bool> text_exists = FileExistsChecked(files, text_name);
  if (!text_exists.ok()) return text_exists.status();

  bool locked = false;
  // A sealed journal takes nothing it cannot authenticate: every record that
  // holds a day is read through OpenSealedTextInto, whatever its flags say.
  const DataKey* seal_key = context.seal_key.get();
  if (*index_exists) {
    // The whole year, since whether a block is whole depends on the others
    // of its month. Records missing from a short index read as never saved.
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, index_name);
    if (!records.ok()) return records.status();
    const int number = DayIndexInYear(date);
    const IndexRecord& stored = (*records)[static_cast<size_t>(number)];
    if (seal_key != nullptr && (stored.length == 0 || !*text_exists)) {
      // No block to read: a day with text whose month file is gone is
      // damaged, and a day without text (at most a mood) must have an
      // authentic record unless it was never saved.
      if (stored.length > 0 || (!RecordIsUntouched(stored, date.year, number) &&
                                !RecordIsAuthentic(*seal_key, date, stored, nullptr, 0))) {
        return Status::Error(kDamagedBlockOperation, text_name, EBADMSG);
      }
    }
    if (*text_exists) {
      loaded.enciphered = stored.enciphered != 0;
      loaded.compressed = stored.compressed != 0;
      loaded.mood = stored.mood;
      loaded.last_edit = DateOfDayNumber(stored.last_edit);
      if (stored.length > 0) {
        Result<FileHandle> opened = files.Open(text_name, OpenMode::kRead);
        if (!opened.ok()) return opened.status();
        ScopedFile text(files, *opened);
        Result<uint64_t> text_size = files.Size(text.handle());
        if (!text_size.ok()) return text_size.status();
        if (!BlockIsWhole(*records, date.year, number, *text_size)) {
          return Status::Error(kDamagedBlockOperation, text_name, EBADMSG);
        }
        const bool sealed = IsSealedRecord(stored) || seal_key != nullptr;
        // With the data key nothing is locked: what does not open is damaged.
        locked = seal_key == nullptr && EntryIsLocked(stored, context.password, nullptr);
        // A damaged record may still claim more than a block can hold: never
        // more than the transfer buffer (with a seal's nonce and tag) is read.
        std::vector<uint8_t> block(sealed ? kMaxSealedBlock : kTransferBufferSize);
        size_t wanted = std::min<size_t>(stored.length, block.size());
        Result<size_t> got = files.ReadAt(text.handle(), stored.offset, block.data(), wanted);
        if (!got.ok()) return got.status();
        if (Status closed = text.Close(); !closed.ok()) return closed;
        if (sealed && !locked) {
          loaded.text.assign(kMaxEntryText, '\0');
          std::optional<size_t> opened =
              OpenSealedTextInto(*seal_key, block.data(), *got, date, stored,
                                 reinterpret_cast<uint8_t*>(loaded.text.data()));
          if (!opened) {
            sodium_memzero(loaded.text.data(), loaded.text.size());
            return Status::Error(kDamagedBlockOperation, text_name, EBADMSG);
          }
          loaded.text.resize(*opened);
        } else {
          // Without a key a locked text is left as stored rather than run
          // through a cipher with an empty key.
          loaded.text = DecodeStoredBlock(block.data(), *got, loaded.enciphered && !locked,
                                          loaded.compressed, context.password);
        }
      }
    }
  }
  loaded.text_crc = TextCrc(loaded.text);
  entry = std::move(loaded);
  if (locked) return Status::Error(kLockedEntryOperation, text_name, EACCES);
  return Status::Ok();
}

namespace {

// Writes the day's record; when the index is shorter than a full year (it
// was damaged), the missing records are written fresh in the same pass, so
// that after a save the index is whole again.
Status WriteRecordRepairingIndex(FileSystem& files, FileHandle index, int year, int number,
                                 const IndexRecord& record) {
  Result<uint64_t> size = files.Size(index);
  if (!size.ok()) return size.status();
  int first_missing =
      static_cast<int>(std::min<uint64_t>(*size, kIndexFileSize) / kIndexRecordSize);
  if (first_missing < kRecordsPerYear) {
    std::vector<uint8_t> tail;
    for (int i = first_missing; i < kRecordsPerYear; ++i) {
      EncodedIndexRecord bytes =
          EncodeIndexRecord(i == number ? record : FreshIndexRecord(year, i));
      tail.insert(tail.end(), bytes.begin(), bytes.end());
    }
    Status status = files.WriteAt(index, static_cast<uint64_t>(first_missing) * kIndexRecordSize,
                                  tail.data(), tail.size());
    if (!status.ok() || number >= first_missing) return status;
  }
  return WriteIndexRecord(files, index, number, record);
}

}  // namespace

Status SealedJournalHasItsKey(const StoreContext& context) {
  // A sealed journal without its data key (VELMO.KEY missing, or the key
  // not held) is never written: the text would go to disk in the clear.
  if (context.seal_key != nullptr) return Status::Ok();
  FileSystem& files = *context.files;
  Result<bool> sealed = JournalIsSealed(files, context.journal_dir);
  if (!sealed.ok()) return sealed.status();
  if (!*sealed) return Status::Ok();
  Result<bool> key_file = KeyFileExists(files, context.journal_dir);
  if (key_file.ok() && !*key_file) return KeyFileMissing(context.journal_dir);
  return Status::Error("save", context.journal_dir + kKeyFileName, EACCES);
}

Status SaveEntry(const StoreContext& context, EntryRecord& entry) {
  FileSystem& files = *context.files;
  const Date date = entry.date;
  const auto [index_name, text_name] = EntryFileNames(context, date);
  if (!IsValidDate(date)) return Status::Error("save", index_name, EINVAL);
  // Day numbers live in 16-bit fields; a larger one must not wrap into
  // another day.
  if (!IsStorableDate(date) || context.today < 0 || context.today > kLastStorableDayNumber) {
    return Status::Error("save", index_name, ERANGE);
  }
  if (entry.text.size() > kMaxEntryText) return Status::Error("save", text_name, EFBIG);
  if (Status may = SealedJournalHasItsKey(context); !may.ok()) return may;

  Result<bool> index_exists = FileExistsChecked(files, index_name);
  if (!index_exists.ok()) return index_exists.status();
  if (!*index_exists) {
    if (Status created = CreateIndexFile(files, index_name, date.year); !created.ok()) {
      return created;
    }
  }

  Result<bool> text_exists = FileExistsChecked(files, text_name);
  if (!text_exists.ok()) return text_exists.status();
  Result<FileHandle> opened = files.Open(text_name, OpenMode::kOpenOrCreate);
  if (!opened.ok()) return opened.status();
  ScopedFile text(files, *opened);
  if (!*text_exists) {
    // The record will point into this file: its name must survive a crash.
    if (Status synced = files.SyncDirectory(DirectoryOf(text_name)); !synced.ok()) return synced;
  }
  Result<uint64_t> text_size = files.Size(text.handle());
  if (!text_size.ok()) return text_size.status();

  opened = files.Open(index_name, OpenMode::kReadWrite);
  if (!opened.ok()) return opened.status();
  ScopedFile index(files, *opened);
  const int number = DayIndexInYear(date);
  Result<std::optional<IndexRecord>> old_record = ReadIndexRecord(files, index.handle(), number);
  if (!old_record.ok()) return old_record.status();

  // A sealed journal seals every save; otherwise the password enciphers.
  const bool sealed = context.seal_key != nullptr;
  const bool encipher = !sealed && !context.password.empty();
  uint8_t sealed_flag = kSealedFlag;
  const std::string block =
      sealed ? SealText(*context.seal_key, entry.text, date, context.use_compression, sealed_flag)
             : EncodeStoredBlock(entry.text, encipher, context.use_compression, context.password);
  if (*text_size + block.size() > kNoOffset) return Status::Error("save", text_name, EFBIG);

  IndexRecord record;
  record.day =
      old_record->has_value() ? (*old_record)->day : FreshIndexRecord(date.year, number).day;
  record.enciphered = sealed ? sealed_flag : encipher ? 1 : 0;
  record.compressed = !sealed && context.use_compression ? 1 : 0;
  record.last_edit = static_cast<uint16_t>(context.today);
  record.mood = entry.mood;
  record.offset = static_cast<uint32_t>(*text_size);
  record.length = static_cast<uint16_t>(block.size());
  if (sealed) AuthenticateRecord(*context.seal_key, date, record, block);

  // The block must be on disk before the record that points to it: a crash
  // or a full disk in between then leaves only dead bytes at the end of the
  // text file, never a record that refers to bytes that are not there.
  if (!block.empty()) {
    Status status = files.WriteAt(text.handle(), *text_size,
                                  reinterpret_cast<const uint8_t*>(block.data()), block.size());
    if (status.ok()) status = files.Sync(text.handle());
    if (!status.ok()) return status;
  }
  Status status = WriteRecordRepairingIndex(files, index.handle(), date.year, number, record);
  if (status.ok()) status = files.Sync(index.handle());
  if (!status.ok()) return status;
  Status text_closed = text.Close();
  Status index_closed = index.Close();
  if (!text_closed.ok()) return text_closed;
  if (!index_closed.ok()) return index_closed;

  entry.text_crc = TextCrc(entry.text);
  return Status::Ok();
}

}  // namespace velmo::store
