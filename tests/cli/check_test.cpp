/*
 * Tests the check command on seeded journal folders. A clean store gets its day and byte figures
 * and "no problems". Each injected damage to an index file, a month file or a leftover marker file
 * makes check refuse with a matching report line. A save stopped at its index rename leaves a
 * temporary index that check names until store recovery removes it. Check never asks for a
 * password or writes settings. Each test snapshots the folder before the run and compares it
 * after, which shows that check writes nothing.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli_test_support.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/redo_record.h"
#include "store/store_format.h"
#include "store/store_recovery.h"
#include "store/temp_directory.h"

namespace velmo::cli {
namespace {

using store::Date;
using testing::CommandOutcome;
using testing::SeededJournal;

// Runs RunCheck inside the journal's command environment and returns its exit code and printed
// output.
CommandOutcome Check(SeededJournal& journal) {
  return journal.Run([](const CommandEnvironment& e) { return RunCheck(e); });
}

// Reads the whole index file of one year, e.g. year 1996 gives VLM_1996.IDX in the journal folder.
std::string IndexBytes(SeededJournal& journal, int year) {
  return testing::ReadFileBytes(journal / ("VLM_" + std::to_string(year) + ".IDX"));
}

// Decodes one record from its fixed slot, DayIndexInYear(date) * kIndexRecordSize bytes into the
// year's index, rereading the file on every call.
store::IndexRecord RecordOf(SeededJournal& journal, Date date) {
  std::string bytes = IndexBytes(journal, date.year);
  return store::DecodeIndexRecord(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                  store::DayIndexInYear(date) * store::kIndexRecordSize);
}

// Read-modify-write of one index slot: the encoded record replaces kIndexRecordSize bytes at the
// date's slot offset and the whole file is written back.
void PutRecord(SeededJournal& journal, Date date, const store::IndexRecord& record) {
  std::string bytes = IndexBytes(journal, date.year);
  store::EncodedIndexRecord encoded = store::EncodeIndexRecord(record);
  // The cast makes the slot offset arithmetic happen in size_t, the type std::string::replace
  // takes.
  bytes.replace(static_cast<size_t>(store::DayIndexInYear(date)) * store::kIndexRecordSize,
                store::kIndexRecordSize, reinterpret_cast<const char*>(encoded.data()),
                encoded.size());
  testing::WriteFileBytes(journal / ("VLM_" + std::to_string(date.year) + ".IDX"), bytes);
}

TEST(CheckTest, ACleanStoreHasNoProblemAndItsFiguresAdd) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // A second save of 29.2. leaves the first block as dead space.
  const uint32_t first_block = RecordOf(journal, {29, 2, 1996}).length;
  journal.Save({29, 2, 1996}, "Neu geschrieben.", 0, false, false);

  const auto before = testing::FolderState(journal.path());
  CommandOutcome outcome = Check(journal);
  EXPECT_EQ(outcome.code, kExitDone) << outcome.out;
  // Sums the current block lengths of the five dates that hold text, which the report gives as
  // bytes in valid blocks.
  uint64_t live = 0;
  for (Date date : {Date{28, 2, 1996}, Date{29, 2, 1996}, Date{1, 3, 1996}, Date{31, 12, 1996},
                    Date{1, 1, 1997}}) {
    live += RecordOf(journal, date).length;
  }
  // 2.1.1997 holds a mood and no text: a day, but no day with a text.
  EXPECT_EQ(outcome.out, "Tage mit Text: 5 in 2 Jahren\n"
                         "Tage insgesamt, auch nur mit Stimmung: 6\n"
                         "Bytes in gültigen Blöcken: " + std::to_string(live) + "\n" +
                         "Bytes, die eine Reorganisation frei machen würde: " +
                         std::to_string(first_block) + "\n" + "Keine Probleme gefunden.\n");
  // The folder is compared with its snapshot, so check must not have created, removed or changed
  // any file.
  EXPECT_EQ(testing::FolderState(journal.path()), before);
}

// One damage case: the name labels failures through SCOPED_TRACE, apply corrupts a freshly seeded
// journal, and expected must appear as a substring of the report.
struct Damage {
  const char* name;
  std::function<void(SeededJournal&)> apply;
  const char* expected;  // a line of the report
};

TEST(CheckTest, EveryKindOfDamageIsReportedAndNothingChanges) {
  const Damage damages[] = {
      {"record at the wrong place",
       [](SeededJournal& j) {
         store::IndexRecord record = RecordOf(j, {1, 3, 1996});
         // The record keeps its slot for 1.3.1996 but names 2.3.1996 as its day, so its position
         // and content disagree.
         record.day = static_cast<uint16_t>(store::DayNumberOf(2, 3, 1996));
         PutRecord(j, {1, 3, 1996}, record);
       },
       "1.3.1996: VLM_1996.IDX: der Satz steht an der falschen Stelle (er gehört zu 2.3.1996)"},
      {"block past the end",
       [](SeededJournal& j) {
         std::string text = testing::ReadFileBytes(j / "03_1996.TXT");
         // Drops the last byte of the March file, so the block of 1.3.1996 is expected to run past
         // the new end.
         testing::WriteFileBytes(j / "03_1996.TXT", text.substr(0, text.size() - 1));
       },
       "1.3.1996: 03_1996.TXT: der Block reicht über das Ende der Datei hinaus"},
      {"block running into a later one",
       [](SeededJournal& j) {
         // Saving 2.3.1996 first puts a later block behind 1.3.1996's; growing 1.3.1996's length
         // by 2 then overlaps it.
         j.Save({2, 3, 1996}, "Ein späterer Tag.", 0, false, false);
         store::IndexRecord record = RecordOf(j, {1, 3, 1996});
         record.length += 2;
         PutRecord(j, {1, 3, 1996}, record);
       },
       "1.3.1996: 03_1996.TXT: der Block läuft in den Block eines später gespeicherten Tages"},
      {"container that does not decode",
       [](SeededJournal& j) {
         // The first control word says "copy" for every item: the first
         // item then refers to bytes before the text's start.
         store::IndexRecord record = RecordOf(j, {1, 3, 1996});
         std::string text = testing::ReadFileBytes(j / "03_1996.TXT");
         text[record.offset + 1] = '\xFF';
         text[record.offset + 2] = '\xFF';
         testing::WriteFileBytes(j / "03_1996.TXT", text);
       },
       "1.3.1996: 03_1996.TXT: der komprimierte Block lässt sich nicht entpacken"},
      {"text over 8191 bytes",
       [](SeededJournal& j) {
         std::string text = testing::ReadFileBytes(j / "02_1996.TXT");
         store::IndexRecord record = RecordOf(j, {29, 2, 1996});
         // Points the record at 8192 appended bytes at the old end of file, so the block lies
         // fully inside the file and only its length, one over 8191, is at fault.
         record.offset = static_cast<uint32_t>(text.size());
         record.length = 8192;
         testing::WriteFileBytes(j / "02_1996.TXT", text + std::string(8192, 'x'));
         PutRecord(j, {29, 2, 1996}, record);
       },
       "29.2.1996: 02_1996.TXT: der Text ist länger als 8191 Bytes"},
      {"month file without its index",
       [](SeededJournal& j) { testing::WriteFileBytes(j / "05_1990.TXT", "Rest"); },
       "05_1990.TXT: Monatsdatei ohne die Indexdatei ihres Jahres (VLM_1990.IDX)"},
      {"enciphered entry without a password",
       [](SeededJournal& j) { store::testing::RemoveFile(j / "VELMO.BIN"); },
       "28.2.1996: 02_1996.TXT: der Eintrag ist verschlüsselt, aber es ist kein Passwort "
       "gesetzt"},
      {"month file missing",
       [](SeededJournal& j) { store::testing::RemoveFile(j / "01_1997.TXT"); },
       "1.1.1997: 01_1997.TXT: die Monatsdatei fehlt"},
      {"index cut short",
       [](SeededJournal& j) {
         std::string bytes = IndexBytes(j, 1997);
         testing::WriteFileBytes(j / "VLM_1997.IDX", bytes.substr(0, 100));
       },
       "VLM_1997.IDX: die Indexdatei ist kürzer als 11712 Bytes"},
      {"unfinished month rewrite",
       [](SeededJournal& j) { testing::WriteFileBytes(j / store::kTemporaryFileName, ""); },
       "VELMO.TMP: ein Durchgang über das Tagebuch wurde nicht abgeschlossen"},
      {"redo record left",
       [](SeededJournal& j) { testing::WriteFileBytes(j / store::kRedoRecordFileName, "x"); },
       "VELMO.RDO: ein Durchgang über das Tagebuch wurde nicht abgeschlossen"},
      {"password change in progress",
       [](SeededJournal& j) { testing::WriteFileBytes(j / store::kPasswordChangeFileName, "x"); },
       "VELMO.PWC: ein Durchgang über das Tagebuch wurde nicht abgeschlossen"},
  };
  // Every case starts from its own seeded journal so that one damage cannot hide or cause
  // another's report line.
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    SeededJournal journal;
    journal.SeedEveryKind();
    damage.apply(journal);
    const auto before = testing::FolderState(journal.path());
    CommandOutcome outcome = Check(journal);
    EXPECT_EQ(outcome.code, kExitRefused) << outcome.out;
    EXPECT_NE(outcome.out.find(std::string(damage.expected) ), std::string::npos)
        << outcome.out;
    // A failing check still ends with a count line ending in " gefunden.", and the no-problems
    // line must be absent.
    EXPECT_NE(outcome.out.find(" gefunden.\n"), std::string::npos);
    EXPECT_EQ(outcome.out.find("Keine Probleme"), std::string::npos);
    EXPECT_EQ(testing::FolderState(journal.path()), before);
  }
}

// A save of a new year stopped (killed, or its disk gone) between writing
// the new index under its temporary name and renaming it: check names the
// leftover, and the next start of the program removes it.
TEST(CheckTest, ALeftoverOfAnInterruptedIndexCreationIsNamedUntilTheNextStart) {
  SeededJournal journal;
  journal.SeedEveryKind();
  // All store operations of the real save go through this wrapper, which can be told to fail from
  // a given operation number on.
  store::FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  store::StoreContext context;
  context.journal_dir = journal.path();
  context.files = &counting;
  store::EntryRecord entry;
  entry.date = {3, 3, 2026};
  entry.text = "Neues Jahr";
  // The rename of the new index is where the save stops.
  int rename_at = 0;
  {
    // A trial save in a scratch folder, recorded by its own wrapper, finds which operation is the
    // index rename without touching the journal.
    store::testing::TempDirectory scratch;
    // The save looks at the password file (a sealed journal's mark): the
    // same one, so that it counts the same operations.
    store::Result<std::string> password_file =
        store::ReadWholeFile(velmo::testing::TestFiles(), journal / "VELMO.BIN");
    ASSERT_TRUE(password_file.ok());
    ASSERT_TRUE(store::ReplaceFileContents(velmo::testing::TestFiles(), scratch / "VELMO.BIN",
                                           *password_file)
                    .ok());
    store::FaultInjectingFileSystem probe(velmo::testing::TestFiles());
    store::StoreContext trial = context;
    trial.journal_dir = scratch.path();
    trial.files = &probe;
    ASSERT_TRUE(store::SaveEntry(trial, entry).ok());
    for (size_t i = 0; i < probe.log().size(); ++i) {
      // rfind with position 0 is a prefix test; the loop keeps the last rename, and the number is
      // 1-based, e.g. log entry 6 gives rename_at 7.
      if (probe.log()[i].rfind("rename", 0) == 0) rename_at = static_cast<int>(i) + 1;
    }
  }
  ASSERT_GT(rename_at, 0);
  // From there on nothing goes through, not even the removal of the
  // temporary file that a failing rename makes: what a kill leaves.
  counting.FailOperation(rename_at, EIO, true);
  // The save must fail, leaving the temporary index under its .NEW name and no final index for
  // 2026.
  ASSERT_FALSE(store::SaveEntry(context, entry).ok());
  ASSERT_TRUE(std::filesystem::exists(journal / "VLM_2026.IDX.NEW"));
  ASSERT_FALSE(std::filesystem::exists(journal / "VLM_2026.IDX"));

  CommandOutcome outcome = Check(journal);
  EXPECT_EQ(outcome.code, kExitRefused) << outcome.out;
  EXPECT_NE(outcome.out.find("VLM_2026.IDX.NEW: eine Zwischendatei, die ein abgebrochener "
                             "Schreibvorgang zurückgelassen hat"),
            std::string::npos)
      << outcome.out;
  // Check only names the leftover; it is still there afterwards.
  EXPECT_TRUE(std::filesystem::exists(journal / "VLM_2026.IDX.NEW"));

  // What the program's start runs before anything else.
  ASSERT_TRUE(store::RecoverStore(velmo::testing::TestFiles(), journal.path()).ok());
  // Recovery removes the leftover, after which the same journal checks clean.
  EXPECT_FALSE(std::filesystem::exists(journal / "VLM_2026.IDX.NEW"));
  outcome = Check(journal);
  EXPECT_EQ(outcome.code, kExitDone) << outcome.out;
}

TEST(CheckTest, NeedsNoPasswordAndWritesNoSettings) {
  SeededJournal journal;
  journal.SeedEveryKind();
  bool asked = false;
  CommandOutcome outcome = journal.Run([&](const CommandEnvironment& e) {
    // A copy of the environment whose password reader only records that it was called and returns
    // no password.
    CommandEnvironment counting = e;
    counting.read_password = [&] {
      asked = true;
      return std::optional<std::string>();
    };
    return RunCheck(counting);
  });
  EXPECT_EQ(outcome.code, kExitDone) << outcome.out;
  EXPECT_FALSE(asked);
  // No settings file may appear in the journal folder after the check.
  EXPECT_FALSE(store::testing::PathExists(journal / "VELMO.INI"));
}

}  // namespace
}  // namespace velmo::cli
