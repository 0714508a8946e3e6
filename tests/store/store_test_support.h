// Shared helpers for tests that work on a real store in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/store_format.h"
#include "store/year_files.h"
#include "temp_directory.h"

namespace velmo::store {

// Prints a date as day.month.year, 16.12.2026 for kToday, so failure messages name the day; it
// lives in velmo::store so argument-dependent lookup finds it for Date.
inline std::ostream& operator<<(std::ostream& out, const Date& date) {
  return out << date.day << "." << date.month << "." << date.year;
}

namespace testing {

// Every context from ContextFor takes this date, as a day number, for its today.
inline constexpr Date kToday{16, 12, 2026};

inline StoreContext ContextFor(const TempDirectory& dir) {
  StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.files = &velmo::testing::TestFiles();
  context.today = DayNumberOf(kToday);
  return context;
}

inline EntryRecord Entry(Date date, std::string text, int8_t mood = 0) {
  EntryRecord entry;
  entry.date = date;
  entry.text = std::move(text);
  entry.mood = mood;
  return entry;
}

// Saves and fails the test on an error.
inline void MustSave(const StoreContext& context, EntryRecord entry) {
  Status status = SaveEntry(context, entry);
  // ASSERT_TRUE in a void helper returns only from the helper, so the calling test itself keeps
  // running.
  ASSERT_TRUE(status.ok()) << entry.date << ": " << status.Describe();
}

inline EntryRecord MustLoad(const StoreContext& context, Date date) {
  EntryRecord entry;
  entry.date = date;
  Status status = LoadEntry(context, entry);
  // EXPECT_TRUE lets the test go on; on failure the entry comes back as LoadEntry left it.
  EXPECT_TRUE(status.ok()) << date << ": " << status.Describe();
  return entry;
}

// The record of a day as it stands in its index file.
inline IndexRecord RecordOnDisk(const std::string& journal_dir, Date date) {
  std::string bytes = ReadFileBytes(IndexFileName(journal_dir, date.year));
  // Records lie back to back, so a day index of 2 starts at 2 * kIndexRecordSize bytes.
  size_t at = static_cast<size_t>(DayIndexInYear(date)) * kIndexRecordSize;
  // A missing file reads as empty, so a missing or short index file yields a default IndexRecord.
  if (bytes.size() < at + kIndexRecordSize) return IndexRecord{};
  return DecodeIndexRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

inline void PutRecordOnDisk(const std::string& journal_dir, Date date, const IndexRecord& record) {
  const std::string name = IndexFileName(journal_dir, date.year);
  std::string bytes = ReadFileBytes(name);
  EncodedIndexRecord encoded = EncodeIndexRecord(record);
  // Overwrites just that record and rewrites the whole file; the file must already reach the
  // record's offset, or replace throws std::out_of_range.
  bytes.replace(static_cast<size_t>(DayIndexInYear(date)) * kIndexRecordSize, kIndexRecordSize,
                reinterpret_cast<const char*>(encoded.data()), encoded.size());
  WriteFileBytes(name, bytes);
}

}  // namespace testing
}  // namespace velmo::store
