// A damaged store is read as far as it goes and never makes the store read
// or write outside its buffers (the sanitizers watch the latter).
#include <gtest/gtest.h>

#include <filesystem>

#include "store/journal_store.h"
#include "store_test_support.h"

namespace velmo::store {
namespace {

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

TEST(DamagedStore, ARecordPointingPastTheEndOfItsFileReadsWhatIsThere) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  const std::string text = Lines(400);
  MustSave(context, Entry(kDay, text));

  std::filesystem::resize_file(dir / "03_1994.TXT", 150);
  EXPECT_EQ(MustLoad(context, kDay).text, text.substr(0, 150));

  IndexRecord record = RecordOnDisk(dir.path(), kDay);
  record.offset = 100000;
  PutRecordOnDisk(dir.path(), kDay, record);
  EXPECT_EQ(MustLoad(context, kDay).text, "");

  record.offset = kNoOffset;
  PutRecordOnDisk(dir.path(), kDay, record);
  EXPECT_EQ(MustLoad(context, kDay).text, "");
}

TEST(DamagedStore, ALengthAboveTheTransferBufferIsClamped) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  const std::string text = Lines(8191);
  MustSave(context, Entry(kDay, text));
  WriteFileBytes(dir / "03_1994.TXT", text + std::string(30000, 'x'));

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
  std::filesystem::resize_file(dir / "VLM_1994.IDX", 40 * 32 + 17);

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
  std::filesystem::resize_file(dir / "VLM_1994.IDX", 100);
  MustSave(context, Entry({1, 1, 1994}, "Neujahr"));
  EXPECT_EQ(std::filesystem::file_size(dir / "VLM_1994.IDX"), 11712u);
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
  for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, month.size() / 2}) {
    WriteFileBytes(dir / "03_1994.TXT", month.substr(0, length));
    std::string loaded = MustLoad(context, kDay).text;
    EXPECT_EQ(loaded, text.substr(0, loaded.size())) << "cut at " << length;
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
