#include "store/store_recovery.h"

#include <gtest/gtest.h>

#include "store/fault_injecting_file_system.h"
#include "store/redo_record.h"
#include "store/reorganise.h"
#include "store/store_format.h"
#include "store/pass_test_support.h"

namespace velmo::store {
namespace {

using testing::ContextIn;
using testing::ExpectedEntries;
using testing::PathExists;
using testing::ProgramDirectory;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

RedoRecord SampleRedoRecord() {
  RedoRecord record;
  record.text_file_name = "03_1994.TXT";
  record.index_file_name = "VLM_1994.IDX";
  record.text_size_before = 70000;
  record.text_size_after = 12;
  for (uint16_t number : {0, 63, 365}) {
    RedoRecordChange change;
    change.number = number;
    change.before.fill(static_cast<uint8_t>(number));
    change.after.fill(static_cast<uint8_t>(number + 1));
    record.changes.push_back(change);
  }
  return record;
}

TEST(RedoRecord, ReadsBackAndRejectsEveryCutOrFlippedByte) {
  const RedoRecord record = SampleRedoRecord();
  const std::string bytes = EncodeRedoRecord(record);
  ASSERT_EQ(bytes.size(), 8u + 12u + 13u + 4u + 4u + 2u + 3u * 66u + 4u);
  std::optional<RedoRecord> decoded = DecodeRedoRecord(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, record);
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(DecodeRedoRecord(bytes.substr(0, length)).has_value()) << "cut to " << length;
  }
  for (size_t position = 0; position < bytes.size(); ++position) {
    std::string flipped = bytes;
    flipped[position] ^= 0x10;
    EXPECT_FALSE(DecodeRedoRecord(flipped).has_value()) << "flipped at " << position;
  }
}

TEST(RedoRecord, RejectsNamesLeadingOutOfTheDirectory) {
  RedoRecord record = SampleRedoRecord();
  record.text_file_name = "../03_1994.TXT";
  EXPECT_FALSE(DecodeRedoRecord(EncodeRedoRecord(record)).has_value());
}

// A store whose March 1994 holds a dead and a live block, and the month's
// redo record as the reorganisation writes it, built by making the pass
// stop right after the record is durable.
struct InterruptedMonth {
  ProgramDirectory directory;
  ExpectedEntries expected;
  std::string old_text;
  std::string old_index;

  InterruptedMonth() {
    StoreContext context = ContextIn(directory.path());
    testing::Save(context, expected, Date{5, 3, 1994}, "alt", 1);
    testing::Save(context, expected, Date{5, 3, 1994}, "neu", 2);
    testing::Save(context, expected, Date{6, 3, 1994}, "dazu", 3);
    old_text = ReadFileBytes(TextFileName(directory.path(), 3, 1994));
    old_index = ReadFileBytes(IndexFileName(directory.path(), 1994));
    FaultInjectingFileSystem faulty(DefaultFileSystem());
    context.files = &faulty;
    // Dry run to find the rename, then fail it persistently.
    testing::CopyFiles(directory.path(), copy.path());
    StoreContext dry = ContextIn(copy.path());
    FaultInjectingFileSystem counting(DefaultFileSystem());
    dry.files = &counting;
    EXPECT_TRUE(Reorganise(dry).ok());
    int rename = 0;
    for (size_t i = 0; i < counting.log().size(); ++i) {
      if (counting.log()[i].rfind("rename", 0) == 0) rename = static_cast<int>(i) + 1;
    }
    faulty.FailOperation(rename, EIO, true);
    EXPECT_EQ(Reorganise(context).error(), EIO);
    EXPECT_TRUE(PathExists(directory.path() + "VELMO.RDO"));
    EXPECT_TRUE(PathExists(directory.path() + "VELMO.TMP"));
  }
  ProgramDirectory copy;
};

TEST(RecoverStore, FinishesADecidedMonth) {
  InterruptedMonth month;
  const std::string& dir = month.directory.path();
  ASSERT_TRUE(RecoverStore(DefaultFileSystem(), dir).ok());
  EXPECT_EQ(ReadFileBytes(TextFileName(dir, 3, 1994)), "neudazu");
  testing::ExpectStoreIntact(dir, month.expected, "finished");
  auto settled = testing::SnapshotFiles(dir);
  ASSERT_TRUE(RecoverStore(DefaultFileSystem(), dir).ok());
  EXPECT_EQ(testing::SnapshotFiles(dir), settled);
}

TEST(RecoverStore, UndoesWhatIsNotDecided) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
  };
  const Case cases[] = {
      {"redo record cut off",
       [](const std::string& dir) {
         std::string bytes = ReadFileBytes(dir + "VELMO.RDO");
         WriteFileBytes(dir + "VELMO.RDO", bytes.substr(0, bytes.size() - 1));
       }},
      {"redo record empty", [](const std::string& dir) { WriteFileBytes(dir + "VELMO.RDO", ""); }},
      {"no redo record", [](const std::string& dir) { std::remove((dir + "VELMO.RDO").c_str()); }},
      {"month saved into after the failure",
       [](const std::string& dir) {
         ExpectedEntries ignored;
         testing::Save(ContextIn(dir), ignored, Date{5, 3, 1994}, "neu", 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterruptedMonth month;
    const std::string& dir = month.directory.path();
    c.damage(dir);
    std::string index_now = ReadFileBytes(IndexFileName(dir, 1994));
    std::string text_now = ReadFileBytes(TextFileName(dir, 3, 1994));
    ASSERT_TRUE(RecoverStore(DefaultFileSystem(), dir).ok());
    EXPECT_EQ(ReadFileBytes(TextFileName(dir, 3, 1994)), text_now);
    EXPECT_EQ(ReadFileBytes(IndexFileName(dir, 1994)), index_now);
    testing::ExpectStoreIntact(dir, month.expected, "undone");
  }
}

// The program went on after a pass failed behind the rename and saved a day
// of the month: the recovery finishes the other records and keeps the save.
TEST(RecoverStore, KeepsARecordSavedAfterTheFailure) {
  ProgramDirectory directory;
  const std::string& dir = directory.path();
  StoreContext context = ContextIn(dir);
  ExpectedEntries expected;
  testing::Save(context, expected, Date{5, 3, 1994}, "alt", 1);
  testing::Save(context, expected, Date{5, 3, 1994}, "neu", 2);
  testing::Save(context, expected, Date{6, 3, 1994}, "dazu", 3);
  RedoRecord redo;
  redo.text_file_name = "03_1994.TXT";
  redo.index_file_name = "VLM_1994.IDX";
  std::string index = ReadFileBytes(IndexFileName(dir, 1994));
  std::string text = ReadFileBytes(TextFileName(dir, 3, 1994));
  redo.text_size_before = static_cast<uint32_t>(text.size());
  redo.text_size_after = 7;
  // New contents "neudazu" in place; records not yet written.
  WriteFileBytes(TextFileName(dir, 3, 1994), "neudazu");
  for (int day : {5, 6}) {
    RedoRecordChange change;
    change.number = static_cast<uint16_t>(DayIndexInYear(Date{day, 3, 1994}));
    std::copy_n(index.begin() + change.number * kIndexRecordSize, kIndexRecordSize,
                change.before.begin());
    IndexRecord record = DecodeIndexRecord(change.before.data());
    record.offset = day == 5 ? 0 : 3;
    change.after = EncodeIndexRecord(record);
    redo.changes.push_back(change);
  }
  WriteFileBytes(dir + "VELMO.RDO", EncodeRedoRecord(redo));
  testing::Save(context, expected, Date{6, 3, 1994}, "später", 4);

  ASSERT_TRUE(RecoverStore(DefaultFileSystem(), dir).ok());
  testing::ExpectStoreIntact(dir, expected, "finished around the save");
}

TEST(RecoverStore, RemovesALeftOverTemporaryFile) {
  ProgramDirectory directory;
  WriteFileBytes(directory.path() + "VELMO.TMP", "halb");
  WriteFileBytes(directory.path() + "VELMO.BIN.NEW", "halb");
  ASSERT_TRUE(RecoverStore(DefaultFileSystem(), directory.path()).ok());
  EXPECT_FALSE(PathExists(directory.path() + "VELMO.TMP"));
  EXPECT_FALSE(PathExists(directory.path() + "VELMO.BIN.NEW"));
}

}  // namespace
}  // namespace velmo::store
