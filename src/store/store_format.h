// The on-disk formats of the journal, written down once. Year index files
// hold 366 fixed records; month text files are plain concatenations of the
// stored blocks that the records point to. Every multi-byte field is
// little-endian and the record is packed; it is encoded byte by byte so that
// neither the host's byte order nor its struct padding can leak into a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmo::store {

inline constexpr size_t kIndexRecordSize = 32;
inline constexpr int kRecordsPerYear = 366;
inline constexpr size_t kIndexFileSize = kIndexRecordSize * kRecordsPerYear;  // 11,712
inline constexpr size_t kMaxEntryText = 8191;
inline constexpr size_t kTransferBufferSize = 8192;
// The range of a day's mood (IndexRecord::mood): the entry window's bar,
// the import and the statistics keep to it.
inline constexpr int kMinMood = -10;
inline constexpr int kMaxMood = 10;
// Offset of a record that was never saved.
inline constexpr uint32_t kNoOffset = 0xFFFFFFFF;

// Field offsets inside an index record.
namespace index_field {
inline constexpr size_t kEnciphered = 0;  // u8
inline constexpr size_t kCompressed = 1;  // u8
inline constexpr size_t kDay = 2;         // u16
inline constexpr size_t kLastEdit = 4;    // u16
inline constexpr size_t kMood = 6;        // i8
inline constexpr size_t kOffset = 7;      // u32
inline constexpr size_t kLength = 11;     // u16
// The 19 bytes an earlier program writes as zero:
inline constexpr size_t kLayout = 13;    // u8 record layout: 0 earlier program, 1 this one
inline constexpr size_t kDevice = 14;    // u16 writing device; 0 = unknown
inline constexpr size_t kSaveTime = 16;  // 3 bytes: seconds of the day of the save + 1; 0 = unknown
inline constexpr size_t kCheck = 19;     // 13 bytes, see IndexRecord::check
inline constexpr size_t kReserved = kLayout;
}  // namespace index_field

inline constexpr size_t kRecordCheckSize = 13;
// IndexRecord::layout of a record written in the layout described here.
inline constexpr uint8_t kRecordLayout = 1;

struct IndexRecord {
  uint8_t enciphered = 0;  // 1: the block was enciphered with the password
  uint8_t compressed = 0;  // 1: the block is a compression container
  uint16_t day = 0;        // day number of the record's day, fixed at creation
  uint16_t last_edit = 0;  // day number of the last save; 0 = never saved
  int8_t mood = 0;
  uint32_t offset = kNoOffset;  // block position in the month's text file
  uint16_t length = 0;          // block length; 0 = the day has no text
  uint8_t layout = 0;           // 0: an earlier program's record (bytes 13..31 zero)
  uint16_t device = 0;          // the writing device; 0 = unknown
  uint32_t save_time = 0;       // seconds of the day of the last save + 1 (24 bits); 0 = unknown
  // A sealed journal: the record's MAC (sealing.h). Otherwise bytes 0..3
  // are kept for a CRC-32 of the stored block (written 0 for now), the rest
  // zero.
  std::array<uint8_t, kRecordCheckSize> check{};
  friend bool operator==(const IndexRecord&, const IndexRecord&) = default;
};

using EncodedIndexRecord = std::array<uint8_t, kIndexRecordSize>;

// Byte by byte, every field; a record of an earlier program reads with
// layout 0 and everything behind it zero.
EncodedIndexRecord EncodeIndexRecord(const IndexRecord& record);
IndexRecord DecodeIndexRecord(const uint8_t* bytes);

// The record of day `index` (0..365) of a freshly created year index.
IndexRecord FreshIndexRecord(int year, int index);

// journal_dir + "VLM_" + year + ".IDX", the year without leading zeros.
std::string IndexFileName(const std::string& journal_dir, int year);
// journal_dir + "MM_YYYY.TXT".
std::string TextFileName(const std::string& journal_dir, int month, int year);

}  // namespace velmo::store
