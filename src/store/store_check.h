// Reading a whole year of the store and judging each stored block: for the
// command-line export and check, which must tell a day whose block is not
// whole from a day that merely holds odd text. Nothing here writes a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/sealing.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

// What can be wrong with one day's record and block. A day may have several.
enum class DayFault : uint8_t {
  kWrongPosition,    // the record's day field is not the day of its place in the index
  kTextFileMissing,  // the record has a block, but its month file does not exist
  kPastEnd,          // the block reaches past the end of its month file
  kRunsIntoLater,    // the block runs into the block of a later-appended record
  kContainerBroken,  // the compression container does not decode
  kTextTooLong,      // the text is longer than 8191 bytes
  kLocked,           // enciphered, and no password is set (sealed, and no data key)
  kSealBroken,       // a sealed journal's day that is not authentic: its block does not
                     // open, its record's MAC fails, or it is not sealed at all
};

// Whether the store holds a day in the record: it has a text, a mood or a
// last-edit date (a day saved with a mood and no text is such a day).
inline bool RecordIsHeld(const IndexRecord& record) {
  return record.length > 0 || record.mood != 0 || record.last_edit != 0;
}

// Faults after which the stored text of the day cannot be trusted as the
// day's own: the block is not whole, or there is no key for it.
bool MakesDayUnreadable(DayFault fault);

enum class BlockState : uint8_t { kWhole, kPastEnd, kRunsIntoLater };

// Why the block of record `number` of a year's index is not whole, by the
// rule of BlockIsWhole (journal_store.h): past the end of its month file,
// or running into the block of another record of its month that starts
// inside it.
BlockState JudgeBlock(const std::vector<IndexRecord>& year_records, int year, int number,
                      uint64_t month_file_size);

enum class BlockDecoding : uint8_t { kDecodes, kBroken, kTooLong };

// Whether a stored block decodes to a text of at most 8191 bytes, judged by
// what decoding it proves: a known header, every item whole, every
// reference inside the text decoded so far, a text that is not empty, and a
// block no longer than the journal reads (8192 bytes). Any container of the
// format passes, not only the ones this packer writes; a damaged one (cut
// short, a reference before the text's start, a wrong header) does not.
// Needs no key: the container holds the enciphered bytes.
BlockDecoding JudgeStoredBlock(const uint8_t* block, size_t length, bool compressed);

struct CheckedDay {
  Date date;
  int number = 0;  // record number in the index
  IndexRecord record;
  std::vector<DayFault> faults;
  std::string text;  // decoded (deciphered with the key) when the day is readable
};

struct CheckedYear {
  int year = 0;
  std::string index_name;  // without the directory
  bool index_short = false;  // fewer than 366 whole records
  // Every day whose record has a block, and every day whose record sits at
  // the wrong place, in date order.
  std::vector<CheckedDay> days;
  std::array<bool, 13> text_exists{};       // by month 1..12
  std::array<uint64_t, 13> text_sizes{};    // by month, 0 when missing
  std::array<uint64_t, 13> live_bytes{};    // bytes of whole blocks, by month
};

// Reads the year's index (journal_dir + index_name) and every month file it
// points into, and judges each day. `key` is the password the texts are
// deciphered with; empty: enciphered days are locked. `seal_key` opens the
// sealed days and verifies their tags; null: sealed days are locked. With
// `decode_texts` false only the index and the sizes of the month files are
// read.
Result<CheckedYear> CheckYear(FileSystem& files, const std::string& journal_dir,
                              const std::string& index_name, int year, const std::string& key,
                              bool decode_texts, const DataKey* seal_key = nullptr);

// The year of an index file name ("VLM_1994.IDX"), or nothing when its year
// text is not four digits.
std::optional<int> YearOfIndexName(const std::string& index_name);

}  // namespace velmo::store
