// The redo record VELMO.RDO: what a pass over the store is about to change
// in one month, written down before the change, so that a crash or a failing
// file operation at any point can be finished (or undone) at the next start.
// See month_rewrite.h for the order in which it is written and used.
//
// Layout (little-endian, byte by byte, no padding):
//
//   offset  size  field
//   0       8     magic "VLMREDO1", or "VLMREDOP" for a month of a password
//                 change (password_change.h), whose progress record the
//                 recovery brings up to this month once the month is done
//   8       1     n1 = length of the month text file's name (no directory)
//   9       n1    the month text file's name, for example "03_1994.TXT"
//   ..      1     n2 = length of the index file's name (no directory)
//   ..      n2    the index file's name, for example "VLM_1994.IDX"
//   ..      4     u32 size of the month text file before the rewrite
//   ..      4     u32 size of the month text file after the rewrite
//   ..      2     u16 count of changed index records
//   ..      66    per changed record: u16 record number (0..365),
//                 32 bytes as it was, 32 bytes as it becomes
//   end-4   4     u32 CRC-32 (TextCrc) of every byte before it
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

namespace velmo::store {

inline constexpr char kRedoRecordFileName[] = "VELMO.RDO";
inline constexpr char kTemporaryFileName[] = "VELMO.TMP";

struct RedoRecordChange {
  uint16_t number = 0;  // record number in the index
  EncodedIndexRecord before{};
  EncodedIndexRecord after{};
  friend bool operator==(const RedoRecordChange&, const RedoRecordChange&) = default;
};

struct RedoRecord {
  std::string text_file_name;   // without the directory
  std::string index_file_name;  // without the directory
  uint32_t text_size_before = 0;
  uint32_t text_size_after = 0;
  std::vector<RedoRecordChange> changes;
  bool password_change = false;  // the month is re-keyed by a password change
  friend bool operator==(const RedoRecord&, const RedoRecord&) = default;
};

std::string EncodeRedoRecord(const RedoRecord& record);
// Nothing for bytes that are not a complete, intact redo record.
std::optional<RedoRecord> DecodeRedoRecord(std::string_view bytes);

}  // namespace velmo::store
