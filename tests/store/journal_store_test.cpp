/*
 * Tests of saving and loading journal entries through the store: each year has an index of fixed
 * 32-byte records, one per day, and each month has a text file to which every save appends a
 * block. A test builds a context for a temporary directory with ContextFor, saves with MustSave or
 * SaveEntry, then checks the raw bytes through ReadFileBytes and RecordOnDisk, or loads back with
 * MustLoad and LoadEntry. The cases cover file names, record numbering, packed and enciphered
 * blocks, empty texts, missing files, refused saves and errors injected by
 * FaultInjectingFileSystem.
 */
#include "store/journal_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "store/entry_cipher.h"
#include "support/fault_injecting_file_system.h"
#include "store/text_crc.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::RemoveFile;
using testing::FolderNames;
using testing::ContextFor;
using testing::Entry;
using testing::kToday;
using testing::MustLoad;
using testing::MustSave;
using testing::ReadFileBytes;
using testing::RecordOnDisk;
using testing::TempDirectory;

// Seeded so every run sees the same bytes; any byte value, zero included, can occur, so the text
// hardly repeats and does not pack, which the round-trip test relies on.
std::string RandomText(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// One line repeated and cut to length, so the text is highly repetitive and packs well below its
// own size.
std::string ProseText(size_t length) {
  static const std::string kLine = "Heute war ein ruhiger Tag am See.\r\n";
  std::string text;
  while (text.size() < length) text += kLine;
  text.resize(length);
  return text;
}

TEST(JournalStore, FileNames) {
  EXPECT_EQ(IndexFileName("/j/", 1994), "/j/VLM_1994.IDX");
  EXPECT_EQ(TextFileName("/j/", 3, 1994), "/j/03_1994.TXT");
  EXPECT_EQ(TextFileName("/j/", 12, 2157), "/j/12_2157.TXT");
}

TEST(JournalStore, FirstSaveCreatesAWholeYearIndexAndAppendsTheText) {
  TempDirectory dir{testing::kOnDisk};
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry({10, 3, 1994}, "Hallo", 3));

  std::string index = ReadFileBytes(dir / "VLM_1994.IDX");
  // 11712 is 366 * 32: a new index always holds 366 records, even for 1994, which is not a leap
  // year; there the last record carries the day number after 31 December.
  ASSERT_EQ(index.size(), 11712u);
  const DayNumber first = DayNumberOf(1, 1, 1994);
  for (int i = 0; i < 366; ++i) {
    IndexRecord record = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + 32 * i);
    ASSERT_EQ(record.day, first + i) << "record " << i;
    if (i != DayIndexInYear({10, 3, 1994})) {
      // Every record but the saved one holds only its day number and kNoOffset, with length and
      // mood zero.
      ASSERT_EQ(record, (IndexRecord{0, 0, static_cast<uint16_t>(first + i), 0, 0, kNoOffset, 0}))
          << "record " << i;
    }
  }
  // The saved record, byte by byte: plain, not packed, day, last edit =
  // today, mood 3, offset 0, length 5, reserved zero.
  const DayNumber day = DayNumberOf(10, 3, 1994);
  const DayNumber today = DayNumberOf(kToday);
  // Laid out as the loop decodes it: the day and last-edit numbers sit low byte first in bytes 2
  // to 5, the mood in byte 6, the offset in bytes 7 to 10 and the length in bytes 11 and 12.
  const std::string expected = {0,
                                0,
                                static_cast<char>(day & 0xFF),
                                static_cast<char>(day >> 8),
                                static_cast<char>(today & 0xFF),
                                static_cast<char>(today >> 8),
                                3,
                                0,
                                0,
                                0,
                                0,
                                5,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0};
  EXPECT_EQ(index.substr(32 * DayIndexInYear({10, 3, 1994}), 32), expected);
  EXPECT_EQ(ReadFileBytes(dir / "03_1994.TXT"), "Hallo");
  EXPECT_EQ(testing::ModeOf(dir / "VLM_1994.IDX"), 0600u);
  EXPECT_EQ(testing::ModeOf(dir / "03_1994.TXT"), 0600u);
  // A successful save leaves no temporary index file with the .NEW suffix in the directory.
  EXPECT_FALSE(testing::PathExists(dir / "VLM_1994.IDX.NEW"));
}

TEST(JournalStore, RecordNumbersFollowTheDayOfTheYear) {
  struct Case {
    Date date;
    int record;
  } cases[] = {
      {{31, 12, 1995}, 364}, {{31, 12, 1996}, 365}, {{1, 3, 1995}, 59}, {{1, 3, 1996}, 60}};
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  for (const Case& c : cases) {
    MustSave(context, Entry(c.date, "x"));
    std::string index = ReadFileBytes(IndexFileName(dir.path(), c.date.year));
    IndexRecord record =
        DecodeIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + 32 * c.record);
    EXPECT_EQ(record.day, DayNumberOf(c.date)) << c.date;
    EXPECT_EQ(record.length, 1) << c.date;
  }
}

TEST(JournalStore, SavingTwiceAppendsASecondBlockAndPointsToIt) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry({10, 3, 1994}, "erste Fassung", 1));
  MustSave(context, Entry({10, 3, 1994}, "zweite", -2));

  // The first block stays in the file unreferenced; a save never rewrites earlier bytes.
  EXPECT_EQ(ReadFileBytes(dir / "03_1994.TXT"), "erste Fassungzweite");
  IndexRecord record = RecordOnDisk(dir.path(), {10, 3, 1994});
  // 13 is the length of "erste Fassung", where the second block starts.
  EXPECT_EQ(record.offset, 13u);
  EXPECT_EQ(record.length, 6);
  EntryRecord loaded = MustLoad(context, {10, 3, 1994});
  EXPECT_EQ(loaded.text, "zweite");
  EXPECT_EQ(loaded.mood, -2);
  EXPECT_EQ(loaded.last_edit, kToday);
  EXPECT_EQ(loaded.text_crc, TextCrc("zweite"));
}

TEST(JournalStore, SaveKeepsTheEntryInMemoryAndSetsItsCrc) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  context.password = "abc";
  context.use_compression = true;
  EntryRecord entry = Entry({1, 1, 2000}, ProseText(500), 7);
  entry.text_crc = 0;
  ASSERT_TRUE(SaveEntry(context, entry).ok());
  // The text in the caller's entry survives the save unchanged although it was packed and
  // enciphered on disk.
  EXPECT_EQ(entry.text, ProseText(500));
  EXPECT_EQ(entry.text_crc, TextCrc(ProseText(500)));
  // The record on disk gets today as its last edit, but the entry in memory keeps its empty
  // last_edit.
  EXPECT_TRUE(entry.last_edit.IsEmpty());
}

TEST(JournalStore, AnEmptyTextWritesTheRecordButNoBlock) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry({9, 3, 1994}, "vorher"));
  MustSave(context, Entry({10, 3, 1994}, "", -4));

  EXPECT_EQ(ReadFileBytes(dir / "03_1994.TXT"), "vorher");
  IndexRecord record = RecordOnDisk(dir.path(), {10, 3, 1994});
  EXPECT_EQ(record.length, 0);
  // 6 is the end of "vorher": an empty text is recorded at the current end of the month file with
  // length zero.
  EXPECT_EQ(record.offset, 6u);
  EXPECT_EQ(record.mood, -4);
  EXPECT_EQ(record.last_edit, DayNumberOf(kToday));
  EntryRecord loaded = MustLoad(context, {10, 3, 1994});
  EXPECT_EQ(loaded.text, "");
  EXPECT_EQ(loaded.mood, -4);
  EXPECT_EQ(loaded.last_edit, kToday);
  // 0xFFFFFFFF is the CRC an empty text loads with, the same a never-saved day gives.
  EXPECT_EQ(loaded.text_crc, 0xFFFFFFFFu);

  // The text file comes into being even for an empty first entry.
  MustSave(context, Entry({1, 4, 1994}, ""));
  EXPECT_TRUE(testing::PathExists(dir / "04_1994.TXT"));
  EXPECT_EQ(ReadFileBytes(dir / "04_1994.TXT"), "");
}

TEST(JournalStore, FullLengthTextsRoundTripInEveryForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string password;
    bool compress;
  } cases[] = {
      {"plain random", RandomText(8191, 1), "", false},
      {"packed random", RandomText(8191, 2), "", true},
      {"packed prose", ProseText(8191), "", true},
      {"enciphered packed prose", ProseText(8191), "Kennwort", true},
      {"enciphered plain random", RandomText(8191, 3), "K", false},
      {"single byte packed", "A", "", true},
  };
  TempDirectory dir;
  int day = 1;
  for (const Case& c : cases) {
    StoreContext context = ContextFor(dir);
    context.password = c.password;
    context.use_compression = c.compress;
    Date date{day++, 5, 1994};
    MustSave(context, Entry(date, c.text));
    EntryRecord loaded = MustLoad(context, date);
    EXPECT_EQ(loaded.text, c.text) << c.name;
    EXPECT_EQ(loaded.compressed, c.compress) << c.name;
    EXPECT_EQ(loaded.enciphered, !c.password.empty()) << c.name;
    // The stored block can exceed the 8191-byte text limit by one byte, when packing does not pay.
    EXPECT_LE(RecordOnDisk(dir.path(), date).length, 8192) << c.name;
  }
  // Random text does not pack: the stored form is one byte longer.
  EXPECT_EQ(RecordOnDisk(dir.path(), {2, 5, 1994}).length, 8192);
  // Day 3 is the packed prose, which shrinks.
  EXPECT_LT(RecordOnDisk(dir.path(), {3, 5, 1994}).length, 8191);
}

TEST(JournalStore, CompressedPlainAndEncipheredEntriesLiveSideBySide) {
  TempDirectory dir;
  const std::string text = ProseText(300);
  struct Kind {
    Date date;
    bool encipher;
    bool compress;
  } kinds[] = {
      {{1, 7, 1995}, false, false},
      {{2, 7, 1995}, false, true},
      {{3, 7, 1995}, true, false},
      {{4, 7, 1995}, true, true},
  };
  for (const Kind& kind : kinds) {
    StoreContext context = ContextFor(dir);
    context.password = kind.encipher ? "Tagebuch" : "";
    context.use_compression = kind.compress;
    MustSave(context, Entry(kind.date, text, 2));
  }
  StoreContext reader = ContextFor(dir);
  reader.password = "Tagebuch";
  const std::string month = ReadFileBytes(dir / "07_1995.TXT");
  for (const Kind& kind : kinds) {
    EntryRecord loaded = MustLoad(reader, kind.date);
    EXPECT_EQ(loaded.text, text) << kind.date;
    EXPECT_EQ(loaded.enciphered, kind.encipher) << kind.date;
    EXPECT_EQ(loaded.compressed, kind.compress) << kind.date;
    IndexRecord record = RecordOnDisk(dir.path(), kind.date);
    // The raw block as the record addresses it in the month file.
    std::string block = month.substr(record.offset, record.length);
    // What is on disk is the text only when neither step applies.
    EXPECT_EQ(block == text, !kind.encipher && !kind.compress) << kind.date;
    if (kind.compress) {
      // A packed block starts with one of these two bytes, whether or not it is also enciphered.
      EXPECT_TRUE(block[0] == '\x40' || block[0] == '\x80') << kind.date;
    }
  }
  // Packed without encipherment (2 July), the repetitive prose takes fewer bytes than the text.
  EXPECT_LT(RecordOnDisk(dir.path(), {2, 7, 1995}).length, text.size());
  // Without a password an enciphered entry is locked; it comes back as
  // stored (unpacked), for printing, with the status that says so.
  StoreContext no_password = ContextFor(dir);
  // The locked entry's expected text: the plain text run through EntryCipher with the password,
  // since a locked entry comes back unpacked but still enciphered.
  std::string enciphered = text;
  EntryCipher(reinterpret_cast<uint8_t*>(enciphered.data()), enciphered.size(), "Tagebuch");
  for (Date date : {Date{3, 7, 1995}, Date{4, 7, 1995}}) {
    EntryRecord locked;
    locked.date = date;
    Status status = LoadEntry(no_password, locked);
    EXPECT_TRUE(IsLockedEntry(status)) << date << ": " << status.Describe();
    EXPECT_EQ(status.file_name(), dir / "07_1995.TXT");
    EXPECT_EQ(locked.text, enciphered) << date;
    EXPECT_TRUE(locked.enciphered) << date;
    EXPECT_EQ(locked.mood, 2) << date;
  }
  // An entry saved without encipherment loads normally even without a password.
  EXPECT_EQ(MustLoad(no_password, {2, 7, 1995}).text, text);
}

TEST(JournalStore, MissingFilesLoadAsAnEmptyNeverSavedDay) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  // No index and no text file: the load succeeds and the entry reads as never saved.
  EntryRecord missing = MustLoad(context, {10, 3, 1994});
  EXPECT_EQ(missing.text, "");
  EXPECT_EQ(missing.mood, 0);
  EXPECT_TRUE(missing.last_edit.IsEmpty());
  EXPECT_EQ(missing.text_crc, 0xFFFFFFFFu);

  MustSave(context, Entry({10, 3, 1994}, "Text", 5));
  RemoveFile(dir / "03_1994.TXT");
  EntryRecord no_text_file = MustLoad(context, {10, 3, 1994});
  EXPECT_EQ(no_text_file.text, "");
  // With its text file gone the record is ignored as a whole, so the mood saved as 5 reads back as
  // 0.
  EXPECT_EQ(no_text_file.mood, 0);
  EXPECT_TRUE(no_text_file.last_edit.IsEmpty());
}

TEST(JournalStore, SaveRefusesWhatTheFilesCannotHoldAndTouchesNothing) {
  struct Case {
    const char* name;
    Date date;
    size_t text_length;
    // The largest day number a record can hold is 65535, since index records store it in two
    // bytes.
    DayNumber today;
    int error;
  } cases[] = {
      {"day past 65535", {5, 6, 2157}, 3, DayNumberOf(kToday), ERANGE},
      {"today past 65535", {1, 1, 2000}, 3, 65536, ERANGE},
      {"invalid date", {31, 4, 1994}, 3, DayNumberOf(kToday), EINVAL},
      {"no date", {0, 0, 0}, 3, DayNumberOf(kToday), EINVAL},
      {"text over 8191 bytes", {1, 1, 2000}, 8192, DayNumberOf(kToday), EFBIG},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    StoreContext context = ContextFor(dir);
    context.today = c.today;
    EntryRecord entry = Entry(c.date, std::string(c.text_length, 'x'));
    Status status = SaveEntry(context, entry);
    EXPECT_EQ(status.error(), c.error) << c.name;
    // Every refused save fails before any file is created, so the directory stays empty.
    EXPECT_TRUE(FolderNames(dir.path()).empty()) << c.name;
  }
}

TEST(JournalStore, TheLastStorableDaySavesAndLaterDaysOfItsYearGetNoDayNumber) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  // 4 June 2157 has day number 65535, the last that fits in two bytes.
  MustSave(context, Entry({4, 6, 2157}, "letzter Tag"));
  EXPECT_EQ(MustLoad(context, {4, 6, 2157}).text, "letzter Tag");
  EXPECT_EQ(RecordOnDisk(dir.path(), {4, 6, 2157}).day, 65535);
  // Records for days after it in the same year are still written, with day number 0.
  EXPECT_EQ(RecordOnDisk(dir.path(), {5, 6, 2157}).day, 0);
  EXPECT_EQ(RecordOnDisk(dir.path(), {31, 12, 2157}).day, 0);
}

TEST(JournalStore, ErrorsNameTheFileAndLeaveTheEntryAlone) {
  TempDirectory dir;
  StoreContext context = ContextFor(dir);
  MustSave(context, Entry({10, 3, 1994}, "gespeichert"));

  FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
  context.files = &faulty;
  // Operations of a load: stat, stat, open index, read record, close, open
  // text, read block, close. Fail the block read.
  faulty.FailOperation(7, EIO, false);
  EntryRecord entry = Entry({10, 3, 1994}, "im Fenster", 4);
  Status status = LoadEntry(context, entry);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), EIO);
  // The message is the failing file's name, a colon and the system's text for the error.
  EXPECT_EQ(status.Message(), dir / "03_1994.TXT" + ": Input/output error");
  // A failed load leaves the caller's entry exactly as it was passed in.
  EXPECT_EQ(entry.text, "im Fenster");
  EXPECT_EQ(entry.mood, 4);

  faulty.Reset();
  // The first operation of a load concerns the year's index, so that file is named.
  faulty.FailOperation(1, EACCES, false);
  status = LoadEntry(context, entry);
  EXPECT_EQ(status.error(), EACCES);
  EXPECT_EQ(status.file_name(), dir / "VLM_1994.IDX");
}

}  // namespace
}  // namespace velmo::store
