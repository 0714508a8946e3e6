// Loading and saving one day's entry. The store keeps no state and no open
// files between calls: everything it works with comes in a StoreContext, so
// that tests and the passes over the store can point it at any directory and
// any file layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/sealing.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

struct StoreContext {
  std::string journal_dir;  // ends in '/'; every data file lives here
  FileSystem* files = nullptr;  // never null
  std::string password;  // the cipher key's exact bytes; empty: no password
  bool use_compression = false;
  DayNumber today = 0;  // recorded as the last-edit day of a save
  // The data key of a sealed journal (sealing.h): saves seal, and sealed
  // blocks open with it. Null: sealed blocks are locked.
  SealKey seal_key;
};

struct EntryRecord {
  Date date;
  std::string text;         // code page 850, CR LF line breaks, at most 8191 bytes
  int8_t mood = 0;          // -10..10
  Date last_edit;           // (0, 0, 0): never saved
  bool enciphered = false;  // flags of the record as last loaded
  bool compressed = false;
  uint32_t text_crc = 0xFFFFFFFF;  // CRC of the text as last loaded or saved
};

// The operations of the two load failures that are no file error. The
// status names the month's text file.
inline constexpr char kDamagedBlockOperation[] = "damaged block";  // errno EBADMSG
inline constexpr char kLockedEntryOperation[] = "locked entry";    // errno EACCES
inline bool IsDamagedBlock(const Status& status) {
  return !status.ok() && status.operation() == kDamagedBlockOperation;
}
inline bool IsLockedEntry(const Status& status) {
  return !status.ok() && status.operation() == kLockedEntryOperation;
}

// Fills text, mood, last-edit date, flags and CRC of the entry whose date is
// set. A missing index or text file is no error: the day is empty and never
// saved. Damaged data is read as far as it goes, except a block that is not
// whole (see BlockIsWhole): its bytes may be another day's, so it is
// reported as damage. On an error (a file that exists but cannot be read, a
// damaged block) the entry is left unchanged. An enciphered entry while no
// password is set is locked: reported as such, with the entry filled and
// its text as stored (unpacked, not deciphered), for printing. With
// context.seal_key (a sealed journal) every day is read through its seal
// and its record's MAC (sealing.h): a block that does not open, a record
// that is not authentic, a record of any other kind (plain, enciphered with
// a password) and a day with text whose month file is gone are reported as
// damage; nothing is locked then.
Status LoadEntry(const StoreContext& context, EntryRecord& entry);

// Whether the block of record `number` (0..365) of a year's index is whole:
// it ends within its month's text file, and no block of another record of
// that month starts inside it. A later block was appended later, so when
// two overlap the one that starts first is the damaged one. A record
// without text is whole. The month of a record is the one its number falls
// in (the text file a load reads).
bool BlockIsWhole(const std::vector<IndexRecord>& year_records, int year, int number,
                  uint64_t month_file_size);

// The numbers of the records of a year's index whose blocks are not whole;
// month_file_sizes[0] is January's text file size (0 when it is missing).
std::vector<int> FindDamagedRecords(const std::vector<IndexRecord>& year_records, int year,
                                    const std::array<uint64_t, 12>& month_file_sizes);

// Whether the record's entry is enciphered while no password is set, or
// sealed while no data key is held: its text cannot be read, and must never
// be saved over unchanged. A sealed block never opens with the password.
inline bool EntryIsLocked(const IndexRecord& record, std::string_view password,
                          const DataKey* seal_key = nullptr) {
  if (record.length == 0) return false;
  if (IsSealedRecord(record)) return seal_key == nullptr;
  return record.enciphered != 0 && password.empty();
}

// Appends the entry's block to the month's text file and points the day's
// record at it, then sets the entry's CRC. The block is durable before the
// record is written, so a failure at any point leaves the old entry in
// place, and an error names the file that failed. Refuses (without touching
// a file) invalid dates, days past day number 65535 and texts over 8191
// bytes. With context.seal_key the block is sealed and the record carries
// its MAC. Without one, a sealed journal (VELMO.KEY, or VELMO.BIN's seal
// mark) is never written: refused (KeyFileMissing when the key file is
// gone), so no text goes to disk in the clear.
Status SaveEntry(const StoreContext& context, EntryRecord& entry);

// Refuses every write to a sealed journal whose data key is not held (its
// VELMO.KEY missing): the text would reach the disk unsealed. Ok otherwise.
Status SealedJournalHasItsKey(const StoreContext& context);

// The block as it is stored: the text enciphered (when `encipher`) and then
// packed (when `compress`). Empty for an empty text. `text` has at most
// 8191 bytes.
std::string EncodeStoredBlock(std::string_view text, bool encipher, bool compress,
                              std::string_view key);

// Undoes EncodeStoredBlock. At most 8192 block bytes are looked at and at
// most 8191 text bytes come out, whatever the block holds.
std::string DecodeStoredBlock(const uint8_t* block, size_t length, bool enciphered, bool compressed,
                              std::string_view key);

// DecodeStoredBlock into `text`, which has room for kMaxEntryText bytes (the
// bytes behind the text may be overwritten); returns the text length. For
// loops over many entries, which keep one buffer.
size_t DecodeStoredBlockInto(const uint8_t* block, size_t length, bool enciphered,
                             bool compressed, std::string_view key, uint8_t* text);

}  // namespace velmo::store
