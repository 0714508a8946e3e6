// A damaged store is read as far as it goes and never makes the store read
// or write outside its buffers (the sanitizers watch the latter); a block
// that is not whole is reported as damage, since its bytes may be another
// day's.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "store/journal_store.h"
#include "store_test_support.h"

namespace velmo::store {
namespace {

using testing::ResizeFile;
using testing::FileSize;
using testing::ContextFor;
using testing::Entry;
using testing::MustLoad;
using testing::MustSave;
using testing::PutRecordOnDisk;
using testing::ReadFileBytes;
using testing::RecordOnDisk;
using testing::TempDirectory;
using testing::WriteFileBytes;

constexpr Date kDay{10, 3, 1994};

std::string Lines(size_t length) {
  std::string text;
  for (int i = 0; text.size() < length; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  text.resize(length);
  return text;
}

// The load reports the damage, names the month file and leaves the entry
// as it was.
void ExpectDamaged(const StoreContext& context, Date date, const std::string& text_file) {
  EntryRecord entry;
  entry.date = date;
  entry.text = "vorher";
  Status status = LoadEntry(context, entry);
  EXPECT_TRUE(IsDamagedBlock(status)) << status.Describe();
  EXPECT_EQ(status.file_name(), text_file);
  EXPECT_EQ(entry.text, "vorher");
}

TEST(DamagedStore, ARecordPointingPastTheEndOfItsFileIsDamage) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  const std::string text = Lines(400);
  MustSave(context, Entry(kDay, text));
  // One byte short of whole.
  ResizeFile(dir / "03_1994.TXT", 399);
  ExpectDamaged(context, kDay, dir / "03_1994.TXT");
  ResizeFile(dir / "03_1994.TXT", 150);
  ExpectDamaged(context, kDay, dir / "03_1994.TXT");

  IndexRecord record = RecordOnDisk(dir.path(), kDay);
  record.offset = 100000;
  PutRecordOnDisk(dir.path(), kDay, record);
  ExpectDamaged(context, kDay, dir / "03_1994.TXT");

  record.offset = kNoOffset;
  PutRecordOnDisk(dir.path(), kDay, record);
  ExpectDamaged(context, kDay, dir / "03_1994.TXT");

  // Whole again: exactly to the end of the file.
  WriteFileBytes(dir / "03_1994.TXT", text);
  record.offset = 0;
  PutRecordOnDisk(dir.path(), kDay, record);
  EXPECT_EQ(MustLoad(context, kDay).text, text);
}

// What the trial saw: 1.12 cut short outside the program, then 17.12 saved
// behind it; 1.12's block now runs into 17.12's.
TEST(DamagedStore, ABlockRunningIntoALaterBlockOfItsMonthIsDamage) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  const Date first{1, 12, 1994};
  const Date later{17, 12, 1994};
  MustSave(context, Entry(first, Lines(400)));
  ResizeFile(dir / "12_1994.TXT", 100);
  // Long enough that 1.12's block no longer reaches past the end.
  const std::string later_text = "Der siebzehnte " + Lines(400);
  MustSave(context, Entry(later, later_text));
  ASSERT_GT(ReadFileBytes(dir / "12_1994.TXT").size(), 400u);
  ExpectDamaged(context, first, dir / "12_1994.TXT");
  EXPECT_EQ(MustLoad(context, later).text, later_text);

  // Overlaps count only within a month: a block of another month's file at
  // the same offsets is no damage.
  TempDirectory other;
  StoreContext separate = ContextFor(other);
  MustSave(separate, Entry({30, 11, 1994}, Lines(400)));
  MustSave(separate, Entry(first, Lines(100)));
  MustSave(separate, Entry({2, 12, 1994}, Lines(50)));
  IndexRecord record = RecordOnDisk(other.path(), {2, 12, 1994});
  record.offset = 0;  // the same start as 1.12: neither starts inside the other
  PutRecordOnDisk(other.path(), {2, 12, 1994}, record);
  EXPECT_EQ(MustLoad(separate, first).text, Lines(100));
  EXPECT_EQ(MustLoad(separate, {30, 11, 1994}).text, Lines(400));
}

// The rule as the command-line check uses it: a year's index and the sizes
// of its month files in, the damaged record numbers out.
TEST(DamagedStore, FindDamagedRecordsAppliesTheRulePerMonthFile) {
  struct Block {
    int number;  // record number in the year
    uint32_t offset;
    uint16_t length;
  };
  struct Case {
    const char* name;
    int year;
    std::vector<Block> blocks;
    std::vector<int> damaged;
  };
  // Every month file holds 1000 bytes, except April's (missing: 0).
  const Case cases[] = {
      {"whole and adjacent", 1995, {{0, 0, 10}, {1, 10, 990}, {31, 0, 1000}}, {}},
      {"one byte past the end", 1995, {{0, 0, 10}, {1, 10, 991}}, {1}},
      {"missing file", 1995, {{90, 0, 1}}, {90}},
      {"no text points nowhere", 1995, {{90, kNoOffset, 0}}, {}},
      {"earlier start runs into a later block", 1995, {{0, 0, 100}, {16, 50, 20}}, {0}},
      {"later block starts at the earlier's end", 1995, {{0, 0, 100}, {16, 100, 20}}, {}},
      {"same start", 1995, {{0, 0, 100}, {16, 0, 20}}, {}},
      {"overlap across months is none", 1995, {{30, 0, 100}, {31, 50, 20}}, {}},
      // Record 59 is 1 March in 1995, 29 February in 1996.
      {"1 March beside February", 1995, {{58, 0, 100}, {59, 50, 20}}, {}},
      {"29 February in a leap year", 1996, {{58, 0, 100}, {59, 50, 20}}, {58}},
      {"a record behind the year's end is no day", 1995, {{365, 0, 5000}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<IndexRecord> records(kRecordsPerYear);
    for (const Block& block : c.blocks) {
      records[static_cast<size_t>(block.number)].offset = block.offset;
      records[static_cast<size_t>(block.number)].length = block.length;
    }
    std::array<uint64_t, 12> sizes;
    sizes.fill(1000);
    sizes[3] = 0;
    EXPECT_EQ(FindDamagedRecords(records, c.year, sizes), c.damaged);
  }
}

TEST(DamagedStore, ALengthAboveTheTransferBufferIsClamped) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  const std::string text = Lines(8191);
  MustSave(context, Entry(kDay, text));
  // Long enough that the claimed block is within the file.
  WriteFileBytes(dir / "03_1994.TXT", text + std::string(60000, 'x'));

  IndexRecord record = RecordOnDisk(dir.path(), kDay);
  record.length = 0xFFFF;
  PutRecordOnDisk(dir.path(), kDay, record);
  EXPECT_EQ(MustLoad(context, kDay).text, text);

  record.compressed = 1;  // a "container" of 8192 bytes of plain text
  PutRecordOnDisk(dir.path(), kDay, record);
  EXPECT_LE(MustLoad(context, kDay).text.size(), 8191u);
}

TEST(DamagedStore, AContainerThatWouldDecodeBeyond8191BytesStopsThere) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry(kDay, "x"));
  // Three run items of 4095 bytes each: 12285 bytes if nothing stopped them.
  const std::string container = {'\x40', '\xE0', '\x00', '\x00', '\x0F', '\xEF', 'a', '\x00',
                                 '\x0F', '\xEF', 'b',    '\x00', '\x0F', '\xEF', 'c'};
  WriteFileBytes(dir / "03_1994.TXT", container);
  IndexRecord record = RecordOnDisk(dir.path(), kDay);
  record.offset = 0;
  record.length = static_cast<uint16_t>(container.size());
  record.compressed = 1;
  PutRecordOnDisk(dir.path(), kDay, record);

  std::string text = MustLoad(context, kDay).text;
  ASSERT_EQ(text.size(), 8191u);
  EXPECT_EQ(text.substr(0, 4095), std::string(4095, 'a'));
  EXPECT_EQ(text.substr(4095, 4095), std::string(4095, 'b'));
}

TEST(DamagedStore, AShortIndexReadsMissingRecordsAsEmptyAndASaveMakesItWhole) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry({2, 1, 1994}, "Januar", 1));
  MustSave(context, Entry({1, 3, 1994}, "Maerz", 2));
  // Cut inside record 40: records 0..39 remain whole.
  ResizeFile(dir / "VLM_1994.IDX", 40 * 32 + 17);

  EXPECT_EQ(MustLoad(context, {2, 1, 1994}).text, "Januar");
  EntryRecord cut = MustLoad(context, {1, 3, 1994});
  EXPECT_EQ(cut.text, "");
  EXPECT_EQ(cut.mood, 0);
  EXPECT_EQ(MustLoad(context, {10, 2, 1994}).text, "");  // record 40, cut in half

  MustSave(context, Entry({20, 6, 1994}, "Juni", 3));
  std::string index = ReadFileBytes(dir / "VLM_1994.IDX");
  ASSERT_EQ(index.size(), 11712u);
  for (int i = 0; i < 366; ++i) {
    IndexRecord record = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + 32 * i);
    ASSERT_EQ(record.day, DayNumberOf(1, 1, 1994) + i) << "record " << i;
  }
  EXPECT_EQ(MustLoad(context, {20, 6, 1994}).text, "Juni");
  EXPECT_EQ(MustLoad(context, {2, 1, 1994}).text, "Januar");

  // A save to a day inside the whole part of a short index works too.
  ResizeFile(dir / "VLM_1994.IDX", 100);
  MustSave(context, Entry({1, 1, 1994}, "Neujahr"));
  EXPECT_EQ(FileSize(dir / "VLM_1994.IDX"), 11712u);
  EXPECT_EQ(MustLoad(context, {1, 1, 1994}).text, "Neujahr");
  EXPECT_EQ(MustLoad(context, {2, 1, 1994}).text, "Januar");
}

TEST(DamagedStore, FlippedAndTruncatedContainersDecodeWithoutHarm) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  context.use_compression = true;
  context.password = "pw";
  const std::string text = Lines(3000);
  MustSave(context, Entry(kDay, text));
  const std::string month = ReadFileBytes(dir / "03_1994.TXT");
  ASSERT_EQ(static_cast<uint8_t>(month[0]), 0x40);

  for (size_t at = 0; at < month.size(); at += 7) {
    for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
      std::string damaged = month;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      WriteFileBytes(dir / "03_1994.TXT", damaged);
      EXPECT_LE(MustLoad(context, kDay).text.size(), 8191u) << "byte " << at;
    }
  }
  // Cut short, the block is no longer whole.
  for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, month.size() / 2}) {
    SCOPED_TRACE(length);
    WriteFileBytes(dir / "03_1994.TXT", month.substr(0, length));
    ExpectDamaged(context, kDay, dir / "03_1994.TXT");
  }
}

TEST(DamagedStore, DecodeStoredBlockNeverReadsOrWritesBeyondItsLimits) {
  // A plain block of 9000 bytes: only the first 8191 become text.
  std::string block(9000, 'q');
  EXPECT_EQ(DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), false,
                              false, "")
                .size(),
            8191u);
  // A packed block of 8192 bytes of back-references to before the start.
  std::string container(8192, '\xFF');
  container[0] = '\x40';
  EXPECT_LE(DecodeStoredBlock(reinterpret_cast<const uint8_t*>(container.data()), container.size(),
                              true, true, "key")
                .size(),
            8191u);
  EXPECT_EQ(DecodeStoredBlock(nullptr, 0, true, true, "key"), "");
}

}  // namespace
}  // namespace velmo::store
