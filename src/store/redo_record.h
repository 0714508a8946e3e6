// The redo record VELMO.RDO: what one round of a pass over the store is
// about to change, written down before the change, so that a crash or a
// failing file operation at any point can be finished (or undone) at the
// next start. A round covers one or more months; see month_rewrite.h for the
// order in which it is written and used.
//
// Layout (little-endian, byte by byte, no padding):
//
//   offset  size  field
//   0       8     magic "VLMREDO2"
//   8       1     1 when the round re-keys months of a password change
//                 (password_change.h), whose progress record the recovery
//                 brings up to the round once it is done; else 0
//   9       2     u16 count of months in the round, in the pass's order
//   ..            per month:
//           1       n1 = length of the month text file's name (no directory)
//           n1      the month text file's name, for example "03_1994.TXT"
//           1       n2 = length of the index file's name (no directory)
//           n2      the index file's name, for example "VLM_1994.IDX"
//           4       u32 size of the month text file before the rewrite
//           4       u32 size of the month text file after the rewrite
//           2       u16 count of changed index records
//           66      per changed record: u16 record number (0..365),
//                   32 bytes as it was, 32 bytes as it becomes
//   end-4   4     u32 CRC-32 (TextCrc) of every byte before it
//
// The new contents of a month wait under the name TemporaryNameOf(its text
// file) until they take the text file's name.
//
// Earlier versions rewrote one month at a time and wrote "VLMREDO1"
// followed directly by the fields of its one month (no flag byte, no count)
// and the CRC, the month's new contents waiting in VELMO.TMP. Such a record,
// left by a crash before an update, is still read and settled.
//
// A record whose length, magic or CRC does not fit is not a redo record:
// it was cut off while being written, before anything it describes changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store_format.h"
#include "store/journal_file_names.h"

namespace velmo::store {


struct RedoRecordChange {
  uint16_t number = 0;  // record number in the index
  EncodedIndexRecord before{};
  EncodedIndexRecord after{};
  friend bool operator==(const RedoRecordChange&, const RedoRecordChange&) = default;
};

struct RedoMonth {
  std::string text_file_name;   // without the directory, ends in ".TXT"
  std::string index_file_name;  // without the directory
  uint32_t text_size_before = 0;
  uint32_t text_size_after = 0;
  std::vector<RedoRecordChange> changes;
  friend bool operator==(const RedoMonth&, const RedoMonth&) = default;
};

struct RedoRecord {
  bool month_by_month = false;  // "VLMREDO1" of earlier versions: one month
  bool password_change = false;
  std::vector<RedoMonth> months;  // in the pass's order, no text file twice
  friend bool operator==(const RedoRecord&, const RedoRecord&) = default;
};

std::string EncodeRedoRecord(const RedoRecord& record);
// Nothing for bytes that are not a complete, intact redo record.
std::optional<RedoRecord> DecodeRedoRecord(std::string_view bytes);

// Where a month's new contents wait: "03_1994.TXT" -> "03_1994.TMP". Each
// month has its own name, so that a round's files can never be taken for
// those of another round.
std::string TemporaryNameOf(std::string_view text_file_name);
// The same for a month of a decoded record: VELMO.TMP for a record of an
// earlier version.
std::string TemporaryNameOf(const RedoRecord& record, const RedoMonth& month);
// The month of a text file name "MM_YYYY.TXT" (1..12); 0 for another name.
int MonthOfTextFileName(std::string_view text_file_name);
// Whether a name (without the directory) is one TemporaryNameOf gives or
// the temporary file of earlier versions.
bool IsTemporaryFileName(std::string_view name);

}  // namespace velmo::store
