/*
 * Packs the 32-byte year index record into bytes and back, field by field at the index_field
 * offsets, low byte first. It also makes the record of a new year index and builds the index and
 * month file names. Put16/Put32 and Get16/Get32 keep every multi-byte field independent of the
 * host's byte order.
 */
#include "store/store_format.h"

#include <cstdio>

#include "store/calendar.h"

namespace velmo::store {

namespace {

// Low byte first: 0x1234 is written as 0x34, 0x12.
void Put16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t Get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }

// Each byte is widened to 32 bits before shifting, so the top byte cannot overflow a signed int.
uint32_t Get32(const uint8_t* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

EncodedIndexRecord EncodeIndexRecord(const IndexRecord& record) {
  EncodedIndexRecord bytes{};
  bytes[index_field::kEnciphered] = record.enciphered;
  bytes[index_field::kCompressed] = record.compressed;
  Put16(&bytes[index_field::kDay], record.day);
  Put16(&bytes[index_field::kLastEdit], record.last_edit);
  bytes[index_field::kMood] = static_cast<uint8_t>(record.mood);
  Put32(&bytes[index_field::kOffset], record.offset);
  Put16(&bytes[index_field::kLength], record.length);
  bytes[index_field::kLayout] = record.layout;
  Put16(&bytes[index_field::kDevice], record.device);
  for (int i = 0; i < 3; ++i) {
    // Only the low 24 bits of save_time are written; any higher bits are dropped.
    bytes[index_field::kSaveTime + i] = static_cast<uint8_t>(record.save_time >> (8 * i));
  }
  for (size_t i = 0; i < kRecordCheckSize; ++i) bytes[index_field::kCheck + i] = record.check[i];
  return bytes;
}

IndexRecord DecodeIndexRecord(const uint8_t* bytes) {
  IndexRecord record;
  record.enciphered = bytes[index_field::kEnciphered];
  record.compressed = bytes[index_field::kCompressed];
  record.day = Get16(&bytes[index_field::kDay]);
  record.last_edit = Get16(&bytes[index_field::kLastEdit]);
  // Mood goes through a byte and back to signed, so -10 is stored as 0xF6 and reads back as -10.
  record.mood = static_cast<int8_t>(bytes[index_field::kMood]);
  record.offset = Get32(&bytes[index_field::kOffset]);
  record.length = Get16(&bytes[index_field::kLength]);
  record.layout = bytes[index_field::kLayout];
  record.device = Get16(&bytes[index_field::kDevice]);
  // Cleared before the three bytes are OR-ed in, which leaves the top byte zero.
  record.save_time = 0;
  for (int i = 0; i < 3; ++i) {
    record.save_time |= static_cast<uint32_t>(bytes[index_field::kSaveTime + i]) << (8 * i);
  }
  for (size_t i = 0; i < kRecordCheckSize; ++i) record.check[i] = bytes[index_field::kCheck + i];
  return record;
}

IndexRecord FreshIndexRecord(int year, int index) {
  IndexRecord record;
  // In 2157 the days behind day number 65535 cannot be recorded in 16 bits;
  // they get no day (0) rather than a wrapped number naming another day.
  DayNumber day = DayNumberOf(1, 1, year) + index;
  // Index 0 gives the day number of 1 January of the year; a result below 1 also gets day 0.
  record.day = (day >= 1 && day <= kLastStorableDayNumber) ? static_cast<uint16_t>(day) : 0;
  return record;
}

std::string IndexFileName(const std::string& journal_dir, int year) {
  return journal_dir + "VLM_" + std::to_string(year) + ".IDX";
}

std::string TextFileName(const std::string& journal_dir, int month, int year) {
  char name[32];
  // Month 3 of 1994 gives "03_1994.TXT".
  std::snprintf(name, sizeof name, "%02d_%04d.TXT", month, year);
  return journal_dir + name;
}

}  // namespace velmo::store
