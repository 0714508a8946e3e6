#include "store/store_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/fault_injecting_file_system.h"
#include "store/redo_record.h"
#include "store/reorganise.h"
#include "store/store_format.h"
#include "store/pass_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::RemoveFile;
using testing::MakeFolder;
using testing::IsFolder;
using testing::ContextIn;
using testing::ExpectedEntries;
using testing::PathExists;
using testing::JournalDirectory;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The record changes of a March 1994 rewritten to "neudazu": the 5th's
// block ("neu") moves to offset 0, the 6th's ("dazu") to offset 3; `index`
// is the year index as it was before.
std::vector<RedoRecordChange> NeudazuChanges(const std::string& index) {
  std::vector<RedoRecordChange> changes;
  for (int day : {5, 6}) {
    RedoRecordChange change;
    change.number = static_cast<uint16_t>(DayIndexInYear(Date{day, 3, 1994}));
    std::copy_n(index.begin() + change.number * kIndexRecordSize, kIndexRecordSize,
                change.before.begin());
    IndexRecord record = DecodeIndexRecord(change.before.data());
    record.offset = day == 5 ? 0 : 3;
    change.after = EncodeIndexRecord(record);
    changes.push_back(change);
  }
  return changes;
}

RedoRecord SampleRedoRecord() {
  RedoRecord record;
  RedoMonth& march = record.months.emplace_back();
  march.text_file_name = "03_1994.TXT";
  march.index_file_name = "VLM_1994.IDX";
  march.text_size_before = 70000;
  march.text_size_after = 12;
  for (uint16_t number : {59, 63, 89}) {
    RedoRecordChange change;
    change.number = number;
    change.before.fill(static_cast<uint8_t>(number));
    change.after.fill(static_cast<uint8_t>(number + 1));
    march.changes.push_back(change);
  }
  // A month whose text shrinks without a record changing (dead blocks only
  // behind the live ones), of another year.
  RedoMonth& december = record.months.emplace_back();
  december.text_file_name = "12_2001.TXT";
  december.index_file_name = "VLM_2001.IDX";
  december.text_size_before = 1000;
  december.text_size_after = 400;
  return record;
}

TEST(RedoRecord, ReadsBackAndRejectsEveryCutOrFlippedByte) {
  const RedoRecord record = SampleRedoRecord();
  const std::string bytes = EncodeRedoRecord(record);
  ASSERT_EQ(bytes.size(), 8u + 1u + 2u + (12u + 13u + 4u + 4u + 2u + 3u * 66u) +
                              (12u + 13u + 4u + 4u + 2u) + 4u);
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

// Records the encoder writes but this program never would: each must be
// refused, or the recovery would touch files outside the round.
TEST(RedoRecord, RejectsWhatNoRoundWrites) {
  struct Case {
    const char* name;
    std::function<void(RedoRecord&)> change;
  };
  const Case cases[] = {
      {"text file outside the directory",
       [](RedoRecord& r) { r.months[0].text_file_name = "../03_1994.TXT"; }},
      {"index file outside the directory",
       [](RedoRecord& r) { r.months[1].index_file_name = "sub/VLM_2001.IDX"; }},
      {"index file named ..", [](RedoRecord& r) { r.months[0].index_file_name = ".."; }},
      {"empty text file name", [](RedoRecord& r) { r.months[1].text_file_name = ""; }},
      // Its temporary file would be the text file itself.
      {"text file without .TXT", [](RedoRecord& r) { r.months[0].text_file_name = "03_1994"; }},
      {"a month twice", [](RedoRecord& r) { r.months[1] = r.months[0]; }},
      {"record number past the year", [](RedoRecord& r) { r.months[0].changes[2].number = 366; }},
  };
  for (const Case& c : cases) {
    RedoRecord record = SampleRedoRecord();
    c.change(record);
    EXPECT_FALSE(DecodeRedoRecord(EncodeRedoRecord(record)).has_value()) << c.name;
  }
}

// A crash of an earlier version, which rewrote a month at a time, leaves its
// own record; an update must still settle it.
TEST(RedoRecord, ReadsTheMonthByMonthRecordOfEarlierVersions) {
  RedoRecord record = SampleRedoRecord();
  record.month_by_month = true;
  record.months.resize(1);
  const std::string bytes = EncodeRedoRecord(record);
  ASSERT_EQ(bytes.size(), 8u + 12u + 13u + 4u + 4u + 2u + 3u * 66u + 4u);
  EXPECT_EQ(bytes.substr(0, 8), "VLMREDO1");
  std::optional<RedoRecord> decoded = DecodeRedoRecord(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, record);
  EXPECT_EQ(TemporaryNameOf(*decoded, decoded->months[0]), "VELMO.TMP");
  std::string flipped = bytes;
  flipped[20] ^= 0x10;
  EXPECT_FALSE(DecodeRedoRecord(flipped).has_value());
}

TEST(RedoRecord, TemporaryFilesAreTheMonthsOwn) {
  EXPECT_EQ(TemporaryNameOf("03_1994.TXT"), "03_1994.TMP");
  EXPECT_EQ(TemporaryNameOf("12_abcd.TXT"), "12_abcd.TMP");
  for (const char* name : {"03_1994.TMP", "12_abcd.TMP", "VELMO.TMP"}) {
    EXPECT_TRUE(IsTemporaryFileName(name)) << name;
  }
  for (const char* name : {"03_1994.TXT", "3_1994.TMP", "03_1994.TMP2", "VLM_1994.IDX",
                           "VELMO.RDO", "ab_1994.TMP", "03-1994.TMP"}) {
    EXPECT_FALSE(IsTemporaryFileName(name)) << name;
  }
}

// A store whose March and April 1994 each hold a dead and a live block, and
// the round of 1994 as the reorganisation leaves it when its `rename`-th
// rename fails from then on: the redo record is durable, the months before
// that rename have their new files, the others wait under their temporary
// names.
struct InterruptedRound {
  JournalDirectory directory;
  JournalDirectory copy;
  ExpectedEntries expected;
  std::string old_index;
  std::map<int, std::string> old_texts;  // by month

  explicit InterruptedRound(int failing_rename) {
    StoreContext context = ContextIn(directory.path());
    testing::Save(context, expected, Date{5, 3, 1994}, "alt", 1);
    testing::Save(context, expected, Date{5, 3, 1994}, "neu", 2);
    testing::Save(context, expected, Date{6, 3, 1994}, "dazu", 3);
    testing::Save(context, expected, Date{2, 4, 1994}, "erst", 4);
    testing::Save(context, expected, Date{2, 4, 1994}, "April", 5);
    for (int month : {3, 4}) {
      old_texts[month] = ReadFileBytes(TextFileName(directory.path(), month, 1994));
    }
    old_index = ReadFileBytes(IndexFileName(directory.path(), 1994));
    // Dry run to find the renames, then fail the chosen one persistently.
    testing::CopyFiles(directory.path(), copy.path());
    StoreContext dry = ContextIn(copy.path());
    FaultInjectingFileSystem counting(velmo::testing::TestFiles());
    dry.files = &counting;
    EXPECT_TRUE(Reorganise(dry).ok());
    std::vector<int> renames;
    for (size_t i = 0; i < counting.log().size(); ++i) {
      if (counting.log()[i].rfind("rename", 0) == 0) renames.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(renames.size(), 2u);
    FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
    context.files = &faulty;
    faulty.FailOperation(renames.at(failing_rename), EIO, true);
    EXPECT_EQ(Reorganise(context).error(), EIO);
    EXPECT_TRUE(PathExists(directory.path() + "VELMO.RDO"));
    EXPECT_EQ(PathExists(directory.path() + "03_1994.TMP"), failing_rename == 0);
    EXPECT_TRUE(PathExists(directory.path() + "04_1994.TMP"));
  }
};

TEST(RecoverStore, FinishesADecidedRound) {
  for (int failing_rename : {0, 1}) {
    SCOPED_TRACE("rename " + std::to_string(failing_rename) + " failed");
    InterruptedRound round(failing_rename);
    const std::string& dir = round.directory.path();
    ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
    EXPECT_EQ(ReadFileBytes(TextFileName(dir, 3, 1994)), "neudazu");
    EXPECT_EQ(ReadFileBytes(TextFileName(dir, 4, 1994)), "April");
    testing::ExpectStoreIntact(dir, round.expected, "finished");
    auto settled = testing::SnapshotFiles(dir);
    ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
    EXPECT_EQ(testing::SnapshotFiles(dir), settled);
  }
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
      {"no redo record", [](const std::string& dir) { RemoveFile((dir + "VELMO.RDO")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterruptedRound round(0);
    const std::string& dir = round.directory.path();
    c.damage(dir);
    ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
    for (int month : {3, 4}) {
      EXPECT_EQ(ReadFileBytes(TextFileName(dir, month, 1994)), round.old_texts[month]);
    }
    EXPECT_EQ(ReadFileBytes(IndexFileName(dir, 1994)), round.old_index);
    testing::ExpectStoreIntact(dir, round.expected, "undone");
  }
}

// The program went on after the pass failed before the renames and saved a
// day: that month and every later one of the round are undone, the save
// kept, the months before it finished; so the months done are always the
// leading ones, as a password change counts them.
TEST(RecoverStore, UndoesFromTheMonthSavedIntoAfterTheFailure) {
  struct Case {
    Date saved;
    std::string march_after;  // empty: March undone
  };
  for (const Case& c : {Case{{6, 3, 1994}, ""}, Case{{2, 4, 1994}, "neudazu"}}) {
    SCOPED_TRACE("saved into month " + std::to_string(c.saved.month));
    InterruptedRound round(0);
    const std::string& dir = round.directory.path();
    testing::Save(ContextIn(dir), round.expected, c.saved, "später", 6);
    std::map<int, std::string> texts;
    for (int month : {3, 4}) texts[month] = ReadFileBytes(TextFileName(dir, month, 1994));
    if (!c.march_after.empty()) texts[3] = c.march_after;
    ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
    for (int month : {3, 4}) {
      EXPECT_EQ(ReadFileBytes(TextFileName(dir, month, 1994)), texts[month]) << month;
    }
    testing::ExpectStoreIntact(dir, round.expected, "undone from the month saved into");
  }
}

// A power loss can bring back the redo record of a finished round whose
// removal was not yet durable, beside the temporary files of the next
// round: settling it changes no entry and removes them all.
TEST(RecoverStore, ARedoRecordBackFromAFinishedRoundChangesNothing) {
  JournalDirectory directory;
  const std::string& dir = directory.path();
  ExpectedEntries expected = testing::BuildMixedStore(dir, "");
  // The redo record of the round of 1994, caught by failing its removal.
  JournalDirectory copy;
  testing::CopyFiles(dir, copy.path());
  StoreContext failing = ContextIn(copy.path());
  FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
  failing.files = &faulty;
  StoreContext dry = ContextIn(dir);
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  dry.files = &counting;
  ASSERT_TRUE(Reorganise(dry).ok());
  int first_removal = 0;
  for (size_t i = 0; i < counting.log().size() && first_removal == 0; ++i) {
    if (counting.log()[i].rfind("remove", 0) == 0 &&
        counting.log()[i].find("VELMO.RDO") != std::string::npos) {
      first_removal = static_cast<int>(i) + 1;
    }
  }
  ASSERT_GT(first_removal, 0);
  faulty.FailOperation(first_removal, EIO, true);
  ASSERT_EQ(Reorganise(failing).error(), EIO);
  const std::string stale = ReadFileBytes(copy.path() + "VELMO.RDO");
  ASSERT_TRUE(DecodeRedoRecord(stale).has_value());

  auto reorganised = testing::SnapshotFiles(dir);
  WriteFileBytes(dir + "VELMO.RDO", stale);
  WriteFileBytes(dir + "01_1996.TMP", "halb geschrieben");
  WriteFileBytes(dir + "02_1996.TMP", "");
  ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
  EXPECT_EQ(testing::SnapshotFiles(dir), reorganised);
  testing::ExpectStoreIntact(dir, expected, "stale redo record settled");
}

// The program went on after a pass failed behind the rename and saved a day
// of the month: the recovery finishes the other records and keeps the save.
TEST(RecoverStore, KeepsARecordSavedAfterTheFailure) {
  JournalDirectory directory;
  const std::string& dir = directory.path();
  StoreContext context = ContextIn(dir);
  ExpectedEntries expected;
  testing::Save(context, expected, Date{5, 3, 1994}, "alt", 1);
  testing::Save(context, expected, Date{5, 3, 1994}, "neu", 2);
  testing::Save(context, expected, Date{6, 3, 1994}, "dazu", 3);
  RedoRecord redo;
  RedoMonth& march = redo.months.emplace_back();
  march.text_file_name = "03_1994.TXT";
  march.index_file_name = "VLM_1994.IDX";
  std::string index = ReadFileBytes(IndexFileName(dir, 1994));
  std::string text = ReadFileBytes(TextFileName(dir, 3, 1994));
  march.text_size_before = static_cast<uint32_t>(text.size());
  march.text_size_after = 7;
  // New contents "neudazu" in place; records not yet written.
  WriteFileBytes(TextFileName(dir, 3, 1994), "neudazu");
  march.changes = NeudazuChanges(index);
  WriteFileBytes(dir + "VELMO.RDO", EncodeRedoRecord(redo));
  testing::Save(context, expected, Date{6, 3, 1994}, "später", 4);

  ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
  testing::ExpectStoreIntact(dir, expected, "finished around the save");
}

TEST(RecoverStore, SettlesAMonthLeftByAnEarlierVersion) {
  for (bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "VELMO.TMP already renamed" : "VELMO.TMP waiting");
    JournalDirectory directory;
    const std::string& dir = directory.path();
    StoreContext context = ContextIn(dir);
    ExpectedEntries expected;
    testing::Save(context, expected, Date{5, 3, 1994}, "alt", 1);
    testing::Save(context, expected, Date{5, 3, 1994}, "neu", 2);
    testing::Save(context, expected, Date{6, 3, 1994}, "dazu", 3);
    RedoRecord redo;
    redo.month_by_month = true;
    RedoMonth& march = redo.months.emplace_back();
    march.text_file_name = "03_1994.TXT";
    march.index_file_name = "VLM_1994.IDX";
    march.text_size_before =
        static_cast<uint32_t>(ReadFileBytes(TextFileName(dir, 3, 1994)).size());
    march.text_size_after = 7;
    std::string index = ReadFileBytes(IndexFileName(dir, 1994));
    march.changes = NeudazuChanges(index);
    WriteFileBytes(renamed ? TextFileName(dir, 3, 1994) : dir + "VELMO.TMP", "neudazu");
    WriteFileBytes(dir + "VELMO.RDO", EncodeRedoRecord(redo));
    ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
    EXPECT_EQ(ReadFileBytes(TextFileName(dir, 3, 1994)), "neudazu");
    testing::ExpectStoreIntact(dir, expected, "month of an earlier version finished");
  }
}

TEST(RecoverStore, RemovesLeftOverTemporaryFilesAndNothingElse) {
  JournalDirectory directory;
  const std::string& dir = directory.path();
  // Every name the store writes a file under before it renames it.
  const char* const left_over[] = {"VELMO.TMP",     "03_1994.TMP",      "12_abcd.TMP",
                                   "VELMO.BIN.NEW", "VELMO.PWC.NEW",    "VELMO.INI.NEW",
                                   "VLM_2026.IDX.NEW", "VLM_999.IDX.NEW"};
  const char* const kept[] = {"03_1994.TXT",   "3_1994.TMP",       "VELMO.TMP.bak",
                              "notiz.TMP",     "notiz.NEW",        "VLM_2026.IDX",
                              "VLM_.IDX.NEW",  "VLM_20x6.IDX.NEW", "vlm_2026.idx.new",
                              "VELMO.DOC.NEW", "03_1994.TXT.NEW"};
  for (const char* name : left_over) WriteFileBytes(dir + name, "halb");
  for (const char* name : kept) WriteFileBytes(dir + name, "bleibt");
  ASSERT_TRUE(MakeFolder(dir + "05_1994.TMP"));
  ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), dir).ok());
  for (const char* name : left_over) EXPECT_FALSE(PathExists(dir + name)) << name;
  for (const char* name : kept) EXPECT_EQ(ReadFileBytes(dir + name), "bleibt") << name;
  EXPECT_TRUE(IsFolder(dir + "05_1994.TMP"));
}

}  // namespace
}  // namespace velmo::store
