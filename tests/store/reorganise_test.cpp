/*
 * Tests the reorganisation pass on real files. Each test fills a journal directory through Save,
 * runs Reorganise, then reads the month text files and year index records straight from disk. Each
 * test then checks the store with testing::ExpectStoreIntact or by comparing file snapshots.
 * RecordOf is the shared helper that fetches one day's record from its year index for these
 * checks.
 */
#include "store/reorganise.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fault_injecting_file_system.h"
#include "store/store_format.h"
#include "store/year_files.h"
#include "store/pass_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using namespace testing;

IndexRecord RecordOf(const std::string& directory, Date date) {
  // Reads the whole year index through the test file system and returns the record at the day's
  // position within the year.
  Result<std::vector<IndexRecord>> records =
      ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(directory, date.year));
  EXPECT_TRUE(records.ok());
  return (*records)[DayIndexInYear(date)];
}

TEST(Reorganise, DaySavedThreeTimesKeepsOneBlockAndLoadsUnchanged) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  const Date day{5, 3, 1994};
  Save(context, expected, day, "erste Fassung", 1);
  Save(context, expected, day, "zweite Fassung", 2);
  Save(context, expected, day, "dritte und letzte Fassung", 3);
  const std::string text_name = TextFileName(directory.path(), 3, 1994);
  // Each save appends a new plain block: "erste Fassung" (13) + "zweite Fassung" (14) + "dritte
  // und letzte Fassung" (25) = 52 bytes, of which the first two are dead.
  ASSERT_EQ(ReadFileBytes(text_name).size(), 13u + 14u + 25u);

  ASSERT_TRUE(Reorganise(context).ok());

  // Only the last block survives, so it moves to offset 0 with its 25 bytes.
  EXPECT_EQ(ReadFileBytes(text_name), "dritte und letzte Fassung");
  IndexRecord record = RecordOf(directory.path(), day);
  EXPECT_EQ(record.offset, 0u);
  EXPECT_EQ(record.length, 25u);
  testing::ExpectStoreIntact(directory.path(), expected, "after reorganising");
}

// Saves with compression on and off, then the pass with each setting: the
// month file is exactly the blocks of its days in day order, packed as the
// setting says now, enciphered ones still enciphered.
TEST(Reorganise, RepacksByTheCurrentSettingAndKeepsEncipheredBlocks) {
  for (bool compress_now : {false, true}) {
    SCOPED_TRACE(compress_now ? "compression on" : "compression off");
    JournalDirectory directory;
    StoreContext context = ContextIn(directory.path());
    ASSERT_TRUE(WritePasswordFile(*context.files, directory.path(), "Geheim").ok());
    ExpectedEntries expected;
    struct Case {
      int day;
      bool compressed;
      bool enciphered;
    };
    // Days are listed out of order and each is saved twice, so every first version is a dead
    // block; the pass must lay the live blocks out in day order 3, 7, 11, 20.
    const Case cases[] = {{20, true, false}, {3, false, true}, {11, true, true}, {7, false, false}};
    for (const Case& c : cases) {
      context.use_compression = c.compressed;
      // The password file holds "Geheim", so days 3 and 11 are stored enciphered and the others
      // plain.
      context.password = c.enciphered ? "Geheim" : "";
      Save(context, expected, Date{c.day, 6, 2001}, testing::SampleText(c.day, 300 + c.day), 0);
      Save(context, expected, Date{c.day, 6, 2001}, testing::SampleText(c.day + 1, 500), 5);
    }
    context.password = "Geheim";
    // The pass runs with compress_now, so every record must come out packed or unpacked by this
    // setting, whatever it was saved with.
    context.use_compression = compress_now;
    ASSERT_TRUE(Reorganise(context).ok());

    std::string wanted;
    for (int day : {3, 7, 11, 20}) {
      bool enciphered = day == 3 || day == 11;
      IndexRecord record = RecordOf(directory.path(), Date{day, 6, 2001});
      EXPECT_EQ(record.compressed, compress_now ? 1 : 0) << day;
      EXPECT_EQ(record.enciphered, enciphered ? 1 : 0) << day;
      // wanted collects the expected encoded blocks in day order, so each offset is the total size
      // of the earlier days' blocks: day 3 at 0, day 7 right after day 3's block.
      EXPECT_EQ(record.offset, wanted.size()) << day;
      wanted += EncodeStoredBlock(testing::SampleText(day + 1, 500), enciphered, compress_now,
                                  "Geheim");
    }
    EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), 6, 2001)), wanted);
    testing::ExpectStoreIntact(directory.path(), expected, "after reorganising");
  }
}

TEST(Reorganise, RecordsWithoutTextKeepTheirOffsetAndDeadMonthsBecomeEmpty) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  Save(context, expected, Date{1, 4, 1995}, "weg", 0);
  // The empty save leaves a record at offset 3 (the end of "weg") with length 0; after the pass
  // April holds no bytes, yet the record keeps offset 3.
  Save(context, expected, Date{1, 4, 1995}, "", 3);  // record: offset 3, length 0
  Save(context, expected, Date{2, 5, 1995}, "bleibt", 0);
  ASSERT_TRUE(Reorganise(context).ok());

  EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), 4, 1995)), "");
  IndexRecord empty = RecordOf(directory.path(), Date{1, 4, 1995});
  EXPECT_EQ(empty.offset, 3u);
  EXPECT_EQ(empty.length, 0u);
  EXPECT_EQ(empty.mood, 3);
  EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), 5, 1995)), "bleibt");
  testing::ExpectStoreIntact(directory.path(), expected, "after reorganising");
}

TEST(Reorganise, RecordBehindTheEndOfACommonYearIsNeverCopied) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  Save(context, expected, Date{2, 1, 1995}, "Januar", 0);
  const std::string index_name = IndexFileName(directory.path(), 1995);
  // Record 365 of 1995 names 1 January 1996, month 1, and has no text.
  IndexRecord spare = RecordOf(directory.path(), Date{31, 12, 1995});
  Result<std::vector<IndexRecord>> before = ReadYearIndex(velmo::testing::TestFiles(), index_name);
  ASSERT_TRUE(before.ok());
  // A common year has days 0 to 364, so record 365 names 1 January 1996; the pass must leave it
  // exactly as it was.
  EXPECT_EQ((*before)[365].day, DayNumberOf(1, 1, 1996));
  EXPECT_EQ(spare.length, 0u);

  ASSERT_TRUE(Reorganise(context).ok());
  Result<std::vector<IndexRecord>> after = ReadYearIndex(velmo::testing::TestFiles(), index_name);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ((*after)[365], (*before)[365]);
  EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), 1, 1995)), "Januar");
}

// Folders named like index files are no years; index files without text
// files and text files without an index are left as they are.
TEST(Reorganise, LeavesWhatIsNotAYearOfTheStoreAlone) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  // Folders carry index-like names, one in upper case and one in lower case; neither may be read
  // as a year.
  MakeFolder(directory.path() + "VLM_1999.IDX");
  MakeFolder(directory.path() + "vlm_1998.idx");
  Save(context, expected, Date{1, 2, 2000}, "alt", 0);
  Save(context, expected, Date{1, 2, 2000}, "neu", 0);
  Save(context, expected, Date{9, 9, 2003}, "x", 0);
  // 2003 now has an index but no text file, and the next two lines write text files whose year has
  // no index file.
  RemoveFile(TextFileName(directory.path(), 9, 2003));  // index without text files
  testing::WriteFileBytes(TextFileName(directory.path(), 7, 1997), "ohne Index");
  testing::WriteFileBytes(TextFileName(directory.path(), 7, 1999), "Ordner statt Index");
  auto before = SnapshotFiles(directory.path());

  ASSERT_TRUE(Reorganise(context).ok());
  auto after = SnapshotFiles(directory.path());
  EXPECT_EQ(after["02_2000.TXT"], "neu");
  // Only February 2000 and its index may change, so both snapshots are patched with those two
  // files and everything else must be equal.
  after["02_2000.TXT"] = before["02_2000.TXT"];
  before["VLM_2000.IDX"] = after["VLM_2000.IDX"];  // its February record moved to offset 0
  EXPECT_EQ(after, before);
  EXPECT_TRUE(IsFolder(directory.path() + "VLM_1999.IDX"));
}

// Copies of an index under names that only match the search ignoring case
// or by the wildcard hold stale records; they must not drive the rewrite of
// the real index's month files.
TEST(Reorganise, StaleIndexCopiesUnderOtherNamesDoNotDriveTheRewrite) {
  JournalDirectory directory;
  StoreContext context = ContextIn(directory.path());
  ExpectedEntries expected;
  Save(context, expected, Date{1, 2, 1994}, "alte Fassung", 0);
  const std::string index = ReadFileBytes(IndexFileName(directory.path(), 1994));
  // These copies hold the index from before the next two saves, under names that match the index
  // search only ignoring case or by wildcard.
  testing::WriteFileBytes(directory.path() + "vlm_1994.idx", index);
  testing::WriteFileBytes(directory.path() + "VLM_1994_alt.IDX", index);
  Save(context, expected, Date{1, 2, 1994}, "neue Fassung", 0);
  Save(context, expected, Date{2, 2, 1994}, "noch ein Tag", 0);

  ASSERT_TRUE(Reorganise(context).ok());
  // The month file holds only the live blocks of days 1 and 2, in day order, as the real index
  // says.
  EXPECT_EQ(ReadFileBytes(TextFileName(directory.path(), 2, 1994)), "neue Fassungnoch ein Tag");
  testing::ExpectStoreIntact(directory.path(), expected, "after reorganising");
}

TEST(Reorganise, SecondRunGivesIdenticalFilesAndWritesNothing) {
  JournalDirectory directory;
  ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "Kennwort");
  StoreContext context = ContextIn(directory.path());
  context.use_compression = true;
  ASSERT_TRUE(Reorganise(context).ok());
  auto first = SnapshotFiles(directory.path());

  // The wrapper is used here only to log file operations; no fault is injected.
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  context.files = &counting;
  ASSERT_TRUE(Reorganise(context).ok());
  EXPECT_EQ(SnapshotFiles(directory.path()), first);
  // No logged operation starts with "write" or "rename", so an already reorganised store is only
  // read.
  for (const std::string& operation : counting.log()) {
    EXPECT_EQ(operation.rfind("write", 0), std::string::npos) << operation;
    EXPECT_EQ(operation.rfind("rename", 0), std::string::npos) << operation;
  }
  testing::ExpectStoreIntact(directory.path(), expected, "after two runs");
}

}  // namespace
}  // namespace velmo::store
