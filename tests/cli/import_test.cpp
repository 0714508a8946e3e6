/*
 * Tests the import command end to end: each test builds a source (a velmo JSON export, another
 * journal's JSON, or a folder of day files), imports it into a seeded temporary journal through
 * RunCommand or SeededJournal::Run, and checks the exit code, the printed counts and messages, and
 * the days as the store loads them. FolderState snapshots taken before and after show that
 * refused, broken, locked or dry runs leave the journal folder exactly as it was. Two further
 * suites run ImportDays under simulated power cuts and RunImport in a child killed at random
 * instants. They check that each year or day ends as before or wholly imported, and that running
 * again finishes the job.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/export_formats.h"
#include "cli/journal_import.h"
#include "cli_test_support.h"
#include "support/file_system_without_flushes.h"
#include "support/forwarding_file_system.h"
#include "store/journal_lock.h"
#include "store/power_loss_support.h"
#include "store/store_format.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

using store::Date;
using testing::CommandOutcome;
using testing::FolderState;
using testing::SeededJournal;
using testing::TempDirectory;
using testing::WriteFileBytes;

// Fixed date given to every command as environment.today, so a last-edit date taken from "today"
// can be compared exactly, as in the jrnl test.
constexpr Date kToday{17, 12, 2026};

// Runs import or export as a parsed command line; any command other than "import" goes to
// RunExport. typed is the answer given when a password is asked for, std::nullopt meaning nothing
// is typed.
CommandOutcome RunCommand(SeededJournal& journal, const std::string& command,
                          std::vector<std::string> options,
                          std::optional<std::string> typed = std::string(testing::kPassword)) {
  // ParseCommandLine expects the command word first, followed by its options and the source.
  options.insert(options.begin(), command);
  ParsedCommandLine parsed = ParseCommandLine(options);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run(
      [&](const CommandEnvironment& e) {
        // The environment from SeededJournal is copied so only its clock for today is replaced.
        CommandEnvironment environment = e;
        environment.today = [] { return kToday; };
        return command == "import" ? RunImport(parsed.line, environment)
                                   : RunExport(parsed.line, environment);
      },
      typed);
}

// The day as the store loads it, with the password of SeededJournal.
store::EntryRecord Load(SeededJournal& journal, Date date, bool with_password = true) {
  // With with_password false, the context has no password, as for journals into which the tests
  // typed none.
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = journal.path();
  if (with_password) context.password = testing::kPassword;
  store::EntryRecord entry;
  entry.date = date;
  store::Status loaded = store::LoadEntry(context, entry);
  EXPECT_TRUE(loaded.ok()) << loaded.Describe();
  return entry;
}

using tk::Cp;

// The text with the store's line ends.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Every kind of day and text a journal holds, for the round trip: packed,
// plain and enciphered blocks, a mood-only day, 29 February, umlauts and ß,
// tabs, quotes, backslashes, CR LF, a lone CR and LF, and a text of exactly
// 8191 bytes.
void SeedRoundTrip(SeededJournal& journal) {
  journal.SeedEveryKind();
  std::string longest;
  while (longest.size() + 82 <= store::kMaxEntryText) longest += std::string(80, 'x') + "\r\n";
  longest += std::string(store::kMaxEntryText - longest.size(), 'y');
  ASSERT_EQ(longest.size(), store::kMaxEntryText);
  // The text is plain ASCII, so the conversion to UTF-8 keeps it at the maximum length.
  journal.Save({3, 1, 1997}, tk::Utf8FromCp850(longest), 1, true, true);
  journal.Save({4, 1, 1997}, "\t\"Anführung\" \\ Rückstrich\r\n\r\nß und ÄÖÜ äöü\r\n", 2, false,
               false);
  journal.Save({5, 1, 1997}, "", 0, false, false, Date{6, 1, 1997});  // last-edit date only
}

// The source of the import tests under a power cut and a kill: a year of
// days with texts of every length, as our export writes them.
std::vector<ExportDay> YearOfDays(int year, int count) {
  // Day i has i % 7 + 1 lines, each with a run of i * 13 % 90 copies of the letter 'a' + i % 26;
  // moods cycle through -10..10 and every last edit is 1 January of the next year. For i = 8: two
  // lines of 14 'i', mood -2.
  std::vector<ExportDay> days;
  Date date{1, 1, year};
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (int line = 0; line <= i % 7; ++line) {
      text += "Tag " + std::to_string(i) + ", Zeile " + std::to_string(line) + ": " +
              std::string(static_cast<size_t>(i * 13 % 90), static_cast<char>('a' + i % 26)) +
              "\n";
    }
    days.push_back(ExportDay{date, i % 21 - 10, {1, 1, year + 1}, text});
    // Dates count on one step at a time from 1 January, so 70 days reach into March.
    date = store::StepDate(date, 1, 0);
  }
  return days;
}

TEST(ImportTest, RoundTripGivesTheSameExportByteForByte) {
  SeededJournal original;
  SeedRoundTrip(original);
  // An ASSERT inside SeedRoundTrip only leaves that helper, so the test must stop here itself.
  if (HasFatalFailure()) return;
  TempDirectory elsewhere;
  const std::string first = elsewhere / "erste.json";
  CommandOutcome exported = RunCommand(original, "export", {"--output=" + first});
  ASSERT_EQ(exported.code, kExitDone) << exported.err;

  SeededJournal copy;
  // No password is typed into the copy, which is why its days are loaded below without one.
  CommandOutcome imported = RunCommand(copy, "import", {first}, std::nullopt);
  ASSERT_EQ(imported.code, kExitDone) << imported.err;
  EXPECT_EQ(imported.out, "9 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(imported.err, "");
  CommandOutcome again = RunCommand(copy, "export", {}, std::nullopt);
  ASSERT_EQ(again.code, kExitDone) << again.err;
  // The copy's export to standard output must equal the first export file byte for byte.
  EXPECT_EQ(again.out, testing::ReadFileBytes(first));
  // The last-edit dates came from the source, the texts have CR LF again.
  store::EntryRecord mood_only = Load(copy, {2, 1, 1997}, false);
  EXPECT_EQ(mood_only.mood, 7);
  EXPECT_EQ(mood_only.last_edit, (Date{12, 3, 1996}));
  EXPECT_EQ(Load(copy, {28, 2, 1996}, false).text, Cp("Komprimiert und verschlüsselt.\r\nZweite Zeile."));
  EXPECT_EQ(Load(copy, {3, 1, 1997}, false).text.size(), store::kMaxEntryText);

  // A second run changes nothing, not one byte or date of a file.
  const auto before = FolderState(copy.path());
  imported = RunCommand(copy, "import", {first}, std::nullopt);
  EXPECT_EQ(imported.code, kExitDone) << imported.err;
  // Every day now matches the journal, so all nine are counted as skipped, none as replaced.
  EXPECT_EQ(imported.out, "0 Tage importiert, 0 ersetzt, 9 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(imported.err, "");
  EXPECT_TRUE(FolderState(copy.path()) == before);
}

TEST(ImportTest, TheOtherJournalsEntriesOfADayJoinInTheOrderOfTheirTimes) {
  TempDirectory elsewhere;
  const std::string source = elsewhere / "jrnl.json";
  // The other journal's entries are out of order, carry fields the import does not use (tags, id),
  // and one day has two entries.
  WriteFileBytes(source, R"({"tags": {"@x": 1}, "entries": [
    {"title": "Abends", "body": "Spät.\n", "date": "2024-02-29", "time": "21:15",
     "tags": [], "starred": false},
    {"date": "2024-03-01", "time": "08:00", "title": "Nur ein Titel", "body": ""},
    {"date": "2024-02-29", "time": "07:30", "title": "Morgens \u00e4", "body": "Früh\nzwei Zeilen",
     "starred": true, "id": 3.5e2}
  ]})");
  SeededJournal journal;
  CommandOutcome outcome = RunCommand(journal, "import", {source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  store::EntryRecord leap = Load(journal, {29, 2, 2024});
  // Entries of one day are sorted by time; each starts with its time, a "*" when starred, and its
  // title, then its body, with an empty line between entries and CR LF line ends.
  EXPECT_EQ(leap.text,
            Cp("07:30 * Morgens ä\r\nFrüh\r\nzwei Zeilen\r\n\r\n21:15 Abends\r\nSpät."));
  EXPECT_EQ(leap.mood, 0);
  EXPECT_EQ(leap.last_edit, kToday);  // the source has no last-edit date
  EXPECT_EQ(Load(journal, {1, 3, 2024}).text, "08:00 Nur ein Titel");
  // Told explicitly, the same.
  outcome = RunCommand(journal, "import", {"--format=jrnl", source});
  // Both days are already there with the same text, so they are skipped.
  EXPECT_EQ(outcome.out, "0 Tage importiert, 0 ersetzt, 2 übersprungen, 0 abgelehnt.\n");
}

TEST(ImportTest, AFolderOfDayFiles) {
  TempDirectory folder;
  // The leading UTF-8 byte order mark and the final line end are dropped from the day's text, as
  // the Load below shows.
  WriteFileBytes(folder / "2024-02-29.md", "\xEF\xBB\xBF# Notiz\r\nmit CR LF\r\n");
  WriteFileBytes(folder / "2024-03-01.txt", "Zweiter Tag\n\nAbsatz");
  // Names that are not a valid date, like this one and 30 February, are passed over without being
  // counted as refused.
  WriteFileBytes(folder / "notizen.md", "kein Tag");
  WriteFileBytes(folder / "2024-02-30.md", "kein Datum");
  SeededJournal journal;
  CommandOutcome outcome = RunCommand(journal, "import", {folder.path()});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(Load(journal, {29, 2, 2024}).text, "# Notiz\r\nmit CR LF");
  EXPECT_EQ(Load(journal, {1, 3, 2024}).text, "Zweiter Tag\r\n\r\nAbsatz");

  // Two files of one day are both the day's, joined in the order of their
  // names with an empty line between them: nothing of either is lost.
  WriteFileBytes(folder / "2024-03-01.md", "noch einer");
  WriteFileBytes(folder / "2024-03-02.md", "neu");
  outcome = RunCommand(journal, "import", {"--format=files", "--replace", folder.path()});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // 2 March is new, 1 March is replaced, and 29 February, unchanged, is skipped.
  EXPECT_EQ(outcome.out, "1 Tag importiert, 1 ersetzt, 1 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(Load(journal, {1, 3, 2024}).text, "noch einer\r\n\r\nZweiter Tag\r\n\r\nAbsatz");
  EXPECT_EQ(Load(journal, {2, 3, 2024}).text, "neu");
}

TEST(ImportTest, WhatDoesNotFitIsRefusedBeforeAnythingIsWrittenOrFittedWhenLossy) {
  TempDirectory folder;
  std::string lines;
  // 100 lines of 99 letters; with CR LF and without the final line end they are 10098 bytes, as
  // the message below says.
  for (int i = 0; i < 100; ++i) lines += std::string(99, 'a' + i % 26) + "\n";
  WriteFileBytes(folder / "2020-01-01.md", "Gut.");
  // The euro sign has its byte, typographic characters their plain forms.
  WriteFileBytes(folder / "2020-01-02.md", "Euro € und „Zitat“ – Lachen 😀 und € noch einmal…");
  WriteFileBytes(folder / "2020-01-03.md", lines);
  // A single line far over the limit; without --lossy it is refused without a byte count.
  WriteFileBytes(folder / "2020-01-04.md", std::string(70000, 'z'));
  // Before the first day the journal can hold, 1.1.1978.
  WriteFileBytes(folder / "1977-12-31.md", "zu früh");
  // A lead byte followed by a space, which is not valid UTF-8.
  WriteFileBytes(folder / "2020-01-05.md", std::string("kaputt \xC3 UTF-8"));
  SeededJournal journal;
  const auto empty = FolderState(journal.path());
  CommandOutcome outcome = RunCommand(journal, "import", {folder.path()});
  // Without --lossy one unfit day refuses the whole import, and every problem is listed, ordered
  // by date, before anything is written.
  EXPECT_EQ(outcome.code, kExitRefused);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "velmo: 31.12.1977: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis "
            "4.6.2157)\n"
            "velmo: 2.1.2020: das Zeichen „😀“ (U+1F600) gibt es in Codepage 850 nicht\n"
            "velmo: 3.1.2020: der Text ist länger als 8191 Bytes (10098 Bytes in Codepage 850)\n"
            "velmo: 4.1.2020: der Text ist weit länger als 8191 Bytes\n"
            "velmo: 5.1.2020, Zeile 1: das Byte 0xC3 ist kein gültiges UTF-8\n"
            "velmo: Nichts importiert: 5 Tage passen nicht ins Tagebuch (--lossy passt sie "
            "an).\n");
  EXPECT_TRUE(FolderState(journal.path()) == empty);  // not even the lock file

  // With --lossy the five days that can be fitted are imported with a note each; the 1977 day
  // cannot be fitted and is counted as refused.
  outcome = RunCommand(journal, "import", {"--lossy", folder.path()});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "5 Tage importiert, 0 ersetzt, 0 übersprungen, 1 abgelehnt.\n");
  EXPECT_EQ(outcome.err,
            "velmo: 31.12.1977: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis "
            "4.6.2157)\n"
            "velmo: 2.1.2020 geändert: 1 Zeichen durch ? ersetzt\n"
            "velmo: 3.1.2020 geändert: nach der letzten ganzen Zeile gekürzt, die in 8191 Bytes "
            "passt\n"
            "velmo: 4.1.2020 geändert: nach der letzten ganzen Zeile gekürzt, die in 8191 Bytes "
            "passt\n"
            "velmo: 5.1.2020 geändert: 1 Zeichen durch ? ersetzt\n");
  // Typographic quotes, the dash and the ellipsis become their plain forms, the emoji becomes "?".
  EXPECT_EQ(Load(journal, {2, 1, 2020}).text,
            "Euro \xD5 und \"Zitat\" - Lachen ? und \xD5 noch einmal...");
  // 81 whole lines of 99 letters and CR LF are 8181 bytes; the 82nd does not fit.
  const std::string cut = Load(journal, {3, 1, 2020}).text;
  // The final CR LF is dropped, leaving 8179 bytes; an 82nd line would make 8280.
  EXPECT_EQ(cut.size(), 81u * 101 - 2);
  // The last kept line is the 81st, index 80, whose letter is 'a' + 80 % 26, a 'c'.
  EXPECT_EQ(cut.substr(cut.size() - 99), std::string(99, 'a' + 80 % 26));
  // A text with no line break is cut at exactly the limit.
  EXPECT_EQ(Load(journal, {4, 1, 2020}).text, std::string(store::kMaxEntryText, 'z'));
  EXPECT_EQ(Load(journal, {1, 1, 2020}).text, "Gut.");
}

TEST(ImportTest, KeptDaysStayUnlessReplacedAndADryRunWritesNothing) {
  SeededJournal journal;
  journal.Save({1, 5, 2001}, "Schon da.", 3, false, false);
  journal.Save({2, 5, 2001}, "", -2, false, false);  // a mood only
  journal.Save({3, 5, 2001}, "Gleich.", 1, false, false);
  TempDirectory elsewhere;
  const std::string source = elsewhere / "tage.json";
  // Against the seeded days: 1 May has text, 2 May a mood only, 3 May the same text and mood, 4
  // May is new.
  const std::vector<ExportDay> days = {{{1, 5, 2001}, 5, {9, 5, 2001}, "Neu."},
                                       {{2, 5, 2001}, 0, {9, 5, 2001}, "Auch neu."},
                                       {{3, 5, 2001}, 1, {9, 5, 2001}, "Gleich."},
                                       {{4, 5, 2001}, 0, {9, 5, 2001}, "Ganz neu."}};
  // ExportAll with an empty range writes the days in our own JSON export format.
  WriteFileBytes(source, ExportAll(ExportFormat::kJson, {}, days));
  const auto before = FolderState(journal.path());

  CommandOutcome outcome = RunCommand(journal, "import", {"--dry-run", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // Without --replace the two days already holding text or a mood are refused and the identical
  // one is skipped.
  EXPECT_EQ(outcome.out,
            "Probelauf: 1 Tag würde importiert, 0 ersetzt, 1 übersprungen, 2 abgelehnt; nichts "
            "wurde geschrieben.\n");
  EXPECT_TRUE(FolderState(journal.path()) == before);
  outcome = RunCommand(journal, "import", {"--dry-run", "--replace", source});
  // With --replace the two refused days become replacements.
  EXPECT_EQ(outcome.out,
            "Probelauf: 1 Tag würde importiert, 2 ersetzt, 1 übersprungen, 0 abgelehnt; nichts "
            "wurde geschrieben.\n");
  EXPECT_TRUE(FolderState(journal.path()) == before);

  outcome = RunCommand(journal, "import", {source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "1 Tag importiert, 0 ersetzt, 1 übersprungen, 2 abgelehnt.\n");
  EXPECT_EQ(outcome.err,
            "velmo: 1.5.2001 hat im Tagebuch schon Text oder eine Stimmung und bleibt, wie er "
            "ist (--replace ersetzt ihn).\n"
            "velmo: 2.5.2001 hat im Tagebuch schon Text oder eine Stimmung und bleibt, wie er "
            "ist (--replace ersetzt ihn).\n");
  EXPECT_EQ(Load(journal, {1, 5, 2001}).text, "Schon da.");
  EXPECT_EQ(Load(journal, {2, 5, 2001}).mood, -2);
  // 3 May is skipped although its last-edit date differs from the source, so only text and mood
  // decide whether a day is the same.
  EXPECT_EQ(Load(journal, {3, 5, 2001}).last_edit, (Date{12, 3, 1996}));  // skipped: untouched
  EXPECT_EQ(Load(journal, {4, 5, 2001}).text, "Ganz neu.");
  // A newly imported day keeps the last-edit date from the source, not today.
  EXPECT_EQ(Load(journal, {4, 5, 2001}).last_edit, (Date{9, 5, 2001}));

  outcome = RunCommand(journal, "import", {"--replace", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // With --replace 1 and 2 May are replaced; 3 and 4 May now match and are skipped.
  EXPECT_EQ(outcome.out, "0 Tage importiert, 2 ersetzt, 2 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(Load(journal, {1, 5, 2001}).text, "Neu.");
  EXPECT_EQ(Load(journal, {1, 5, 2001}).mood, 5);
  EXPECT_EQ(Load(journal, {2, 5, 2001}).text, "Auch neu.");
}

// `velmo --journal neu import ...` starts a new journal: the folder is
// made (owner only), but only once the source is known good, and only the
// folder itself.
TEST(ImportTest, ANewJournalsFolderIsMadeForTheImport) {
  TempDirectory elsewhere;
  const std::string source = elsewhere / "tage.json";
  const std::string broken = elsewhere / "kaputt.json";
  WriteFileBytes(source, ExportAll(ExportFormat::kJson, {},
                                   {{{1, 5, 2001}, 5, {9, 5, 2001}, "Neu."}}));
  WriteFileBytes(broken, "{\"format\": \"velmo\", \"version\": 1, \"entries\": [");
  SeededJournal parent;
  // Runs the import with journal_dir pointed at the given folder, with a trailing slash, instead
  // of the seeded journal's path.
  auto import_into = [&](const std::string& folder, const std::string& from) {
    ParsedCommandLine parsed = ParseCommandLine({"import", from});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parent.Run([&](const CommandEnvironment& e) { return RunImport(parsed.line, e); },
                      std::nullopt, false,
                      [&](CommandEnvironment& e) { e.journal_dir = folder + "/"; });
  };
  const std::string fresh = parent / "neu";
  struct stat info {};

  // A broken source fails before the folder is made.
  CommandOutcome outcome = import_into(fresh, broken);
  EXPECT_EQ(outcome.code, kExitFileFailed);
  EXPECT_NE(::stat(fresh.c_str(), &info), 0) << "a broken source made the folder";

  // The missing parent folder is not made; only the journal's own folder would be.
  outcome = import_into(parent / "fehlt/neu", source);
  EXPECT_EQ(outcome.code, kExitFileFailed);
  EXPECT_EQ(outcome.err, "velmo: Der Ordner " + (parent / "fehlt/neu") +
                             " kann nicht angelegt werden: den Ordner " + (parent / "fehlt") +
                             " gibt es nicht.\n");
  EXPECT_NE(::stat((parent / "fehlt").c_str(), &info), 0);

  outcome = import_into(fresh, source);
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "1 Tag importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The new folder is readable, writable and searchable by its owner only.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  // Loaded without a password, as none was typed for this import.
  context.journal_dir = fresh + "/";
  store::EntryRecord entry;
  entry.date = {1, 5, 2001};
  ASSERT_TRUE(store::LoadEntry(context, entry).ok());
  EXPECT_EQ(entry.text, "Neu.");
}

TEST(ImportTest, SavedUnderThePasswordAndTheLockOfTheFolder) {
  SeededJournal journal;
  journal.SetPassword(testing::kPassword);
  TempDirectory elsewhere;
  const std::string source = elsewhere / "tage.json";
  WriteFileBytes(source, ExportAll(ExportFormat::kJson, {},
                                   {{{1, 5, 2001}, 5, {9, 5, 2001}, "Geheim."}}));
  // A wrong password and no answer at all are both refused the same way, with nothing imported.
  for (std::optional<std::string> typed :
       {std::optional<std::string>("Rosen"), std::optional<std::string>()}) {
    CommandOutcome outcome = RunCommand(journal, "import", {source}, typed);
    EXPECT_EQ(outcome.code, kExitRefused);
    EXPECT_EQ(outcome.err, "Das Passwort ist falsch.\n");
  }
  {
    // While the interactive program holds the folder.
    store::Result<store::JournalLock> held = store::JournalLock::Acquire(velmo::testing::TestFiles(), journal.path());
    ASSERT_TRUE(held.ok());
    const auto locked = FolderState(journal.path());
    CommandOutcome outcome = RunCommand(journal, "import", {source});
    EXPECT_EQ(outcome.code, kExitInUse);
    EXPECT_NE(outcome.err.find("VELMO läuft in diesem Ordner"), std::string::npos);
    EXPECT_TRUE(FolderState(journal.path()) == locked);
  }
  // With the right password typed the import goes through.
  CommandOutcome outcome = RunCommand(journal, "import", {source}, "rose");
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  store::Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(velmo::testing::TestFiles(), journal / "VLM_2001.IDX");
  ASSERT_TRUE(records.ok());
  // The day's record in the year index shows the day was saved enciphered.
  EXPECT_EQ((*records)[static_cast<size_t>(store::DayIndexInYear({1, 5, 2001}))].enciphered, 1);
  EXPECT_EQ(Load(journal, {1, 5, 2001}).text, "Geheim.");
}

TEST(ImportTest, AProgressLineOnATerminalOnlyWhenItTakesMoreThanASecond) {
  TempDirectory elsewhere;
  const std::string source = elsewhere / "tage.json";
  WriteFileBytes(source, ExportAll(ExportFormat::kJson, {}, YearOfDays(2001, 30)));
  // Each case sets whether standard error is a terminal and how far the injected clock moves each
  // time it is read.
  struct Case {
    bool terminal;
    double step;  // seconds the clock moves at each look
    bool shown;
  } cases[] = {{true, 0.25, true}, {true, 0.001, false}, {false, 0.25, false}};
  for (const Case& test : cases) {
    SeededJournal journal;
    double now = 100;
    ParsedCommandLine parsed = ParseCommandLine({"import", source});
    CommandOutcome outcome = journal.Run([&](const CommandEnvironment& e) {
      CommandEnvironment environment = e;
      environment.err_is_terminal = test.terminal;
      // Each read of the clock advances it by the case's step, so time passes only as the import
      // looks at it.
      environment.seconds = [&] { return now += test.step; };
      return RunImport(parsed.line, environment);
    });
    ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
    EXPECT_EQ(outcome.out, "30 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
    if (!test.shown) {
      EXPECT_EQ(outcome.err, "");
      continue;
    }
    // From the first second on, then wiped: the line ends where it began.
    EXPECT_EQ(outcome.err.substr(0, 23), "\rImport: 4 von 30 Tagen");
    EXPECT_NE(outcome.err.find("\rImport: 30 von 30 Tagen"), std::string::npos);
    // The wipe is "\r", 23 spaces, "\r": 23 is the length of "Import: 30 von 30 Tagen", the
    // longest line shown.
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - 25), "\r" + std::string(23, ' ') + "\r");
  }
}

TEST(ImportTest, ABrokenOrUnknownSourceWritesNothingAndSaysWhere) {
  struct Case {
    std::string content;
    // An empty format lets the import detect it from the content.
    std::string format;  // empty: detected
    std::string says;
  } cases[] = {
      {"", "", "weder ein Export von VELMO noch eine JSON-Datei"},
      {"{\"foo\": 1}", "", "weder ein Export von VELMO noch eine JSON-Datei"},
      {"[1, 2]", "--format=velmo", "das ist kein Export von VELMO"},
      {"{\"format\": \"anders\", \"version\": 1, \"entries\": []}", "", "kein Export von VELMO"},
      {"{\"format\": \"velmo\", \"version\": 2, \"entries\": []}", "", "Version 2 ist unbekannt"},
      {"{\"format\": \"velmo\", \"version\": 1,\n \"entries\": [\n{\"date\": \"2001-02-29\"}]}", "",
       "Zeile 3: das Datum 2001-02-29 ist ungültig"},
      {"{\"format\": \"velmo\", \"version\": 1, \"entries\": [{\"date\": \"2001-03-02\"},\n"
       "{\"date\": \"2001-03-01\"}]}",
       "", "Zeile 2: der 1.3.2001 steht nicht nach dem Tag davor"},
      {"{\"format\": \"velmo\", \"version\": 1, \"entries\": [{\"date\": \"2001-03-02\", "
       "\"mood\": 11}]}",
       "", "die Stimmung 11 liegt nicht in -10..10"},
      {"{\"format\": \"velmo\", \"version\": 1, \"entries\": [{\"date\": \"2001-03-02\", "
       "\"text\": \"offen",
       "", "die Zeichenkette endet nicht"},
      {"{\"format\": \"velmo\", \"version\": 1, \"entries\": []} x", "",
       "nach dem JSON steht noch etwas"},
      {"{\"entries\": [{\"date\": \"2001-03-02\", \"title\": \"a\\ud800\"}]}", "",
       "ein halbes Ersatzzeichenpaar"},
      {"{\"entries\": [{\"time\": \"10:00\"}]}", "", "einem Eintrag fehlt \"date\""},
  };
  TempDirectory elsewhere;
  const std::string source = elsewhere / "quelle.json";
  for (const Case& test : cases) {
    // Names the failing source in the test output.
    SCOPED_TRACE(test.content);
    WriteFileBytes(source, test.content);
    SeededJournal journal;
    const auto before = FolderState(journal.path());
    std::vector<std::string> options;
    if (!test.format.empty()) options.push_back(test.format);
    options.push_back(source);
    CommandOutcome outcome = RunCommand(journal, "import", options);
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_NE(outcome.err.find(test.says), std::string::npos) << outcome.err;
    // Every message names the source file.
    EXPECT_NE(outcome.err.find(source), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // Nothing is written, so the lock file is never created.
    EXPECT_TRUE(FolderState(journal.path()) == before);  // not even the lock file
  }
  SeededJournal journal;
  CommandOutcome outcome = RunCommand(journal, "import", {elsewhere / "fehlt.json"});
  EXPECT_EQ(outcome.code, kExitFileFailed);
  // For a missing file the system's error text follows the file name.
  EXPECT_NE(outcome.err.find("fehlt.json: Datei oder Verzeichnis nicht gefunden"),
            std::string::npos) << outcome.err;
}

TEST(ImportPowerLoss, EachYearIsAsBeforeOrWhollyImportedAndARerunFinishes) {
  // Days of three months of one year and of the next, two of them already
  // in the journal and replaced: two rounds of the import's pass.
  std::vector<ExportDay> days;
  const std::vector<ExportDay> year = YearOfDays(1994, 70);
  // Indices 0 to 3 fall in January, 40 in February and 65 in March of 1994.
  for (size_t i : {0u, 1u, 2u, 3u, 40u, 65u}) days.push_back(year[i]);
  for (const ExportDay& day : YearOfDays(1995, 2)) days.push_back(day);
  const std::string source = std::string(store::testing::kPowerLossDirectory) + "quelle/tage.json";
  store::testing::ExpectedEntries changes;
  for (const ExportDay& day : days) {
    // The store keeps CR LF line ends, so the expected texts are converted the same way.
    const std::string text = WithCrLf(day.text);
    changes[{day.date.year, day.date.month, day.date.day}] = {text,
                                                              static_cast<int8_t>(day.mood)};
  }
  // Opens the source through the given file system, so it is read from the same simulated files as
  // the journal, and maps any end other than kDone to an error carrying the import's messages.
  auto import = [source](store::FileSystem& files, const std::string& directory) {
    std::string error;
    std::unique_ptr<ImportSource> opened =
        OpenImportSource(files, source, ImportFormat::kDetect, error);
    if (!opened) return store::Status::Error("open", error, EIO);
    ImportRun run;
    run.context = store::testing::ContextIn(directory);
    run.context.files = &files;
    // With --replace the three days seeded in set_up are overwritten too.
    run.options.replace = true;
    std::ostringstream err;
    run.err = &err;
    const ImportResult result = ImportDays(*opened, run);
    return result.end == ImportEnd::kDone ? store::Status::Ok()
                                          : store::Status::Error("import", err.str(), EIO);
  };
  store::testing::ExpectedEntries before;
  store::testing::PowerLossScenario scenario;
  scenario.name = "import";
  scenario.set_up = [&](store::StoreContext& context) {
    store::testing::Save(context, before, days[1].date, "Alt.", 4);
    store::testing::Save(context, before, days[3].date, "", -4);
    // days[4] is day 40 of 1994, so February also holds a day that is replaced.
    store::testing::Save(context, before, days[4].date, "Februar, alt.", 2);
    // The cast of a reference throws std::bad_cast if the scenario's file system is not a
    // MemoryFileSystem.
    dynamic_cast<store::MemoryFileSystem&>(*context.files).SetFile(
        source, ExportAll(ExportFormat::kJson, {}, days));
    return before;
  };
  scenario.changes = changes;
  scenario.operation = [&](store::StoreContext& context) {
    return import(*context.files, context.journal_dir);
  };
  scenario.check = [&](store::FileSystem& files, const std::string& directory, bool) {
    // A year is one change: all its days as before or all imported.
    for (int year_of_days : {1994, 1995}) {
      // One entry per year means all its days are alike; a mix of before and imported gives two.
      std::set<bool> imported;
      for (const auto& [key, saved] : changes) {
        const auto& [y, m, d] = key;
        if (y != year_of_days) continue;
        store::StoreContext context = store::testing::ContextIn(directory);
        context.files = &files;
        store::EntryRecord entry;
        entry.date = Date{d, m, y};
        ASSERT_TRUE(store::LoadEntry(context, entry).ok());
        // A day counts as imported only when both text and mood match the source.
        imported.insert(entry.text == saved.text && entry.mood == saved.mood);
      }
      EXPECT_EQ(imported.size(), 1u) << year_of_days << " is half imported";
    }
    // Run again, the import finishes what the cut left.
    store::Status again = import(files, directory);
    ASSERT_TRUE(again.ok()) << again.Describe();
    // After the rerun, every day holds what the import brings.
    store::testing::ExpectDaysAreOneOf(files, directory, {&changes});
  };
  scenario.cuts = {store::PowerCut{}, store::PowerCut{SIZE_MAX, 1, store::UnsyncedNames::kKept}};
  store::testing::ExpectSurvivesEveryPowerCut(scenario);
}

TEST(ImportKill, KilledAtRandomInstantsAndRunAgainTheJournalExportsAsTheSource) {
  // A journal whose days the import replaces, and a source covering them.
  const std::vector<ExportDay> days = YearOfDays(1999, 200);
  TempDirectory elsewhere{velmo::store::testing::kOnDisk};
  const std::string source = elsewhere / "tage.json";
  // The export is written with the days' own range; the final export of each journal is compared
  // with it.
  const std::string content = ExportAll(ExportFormat::kJson, {days.front().date, days.back().date}, days);
  WriteFileBytes(source, content);
  // A fixed seed draws the same kill times on every run.
  std::mt19937 random(18);
  auto run_import = [&](const std::string& journal_dir) {
    store::FileSystemWithoutFlushes files(velmo::testing::TestFiles());
    CommandEnvironment environment;
    std::ostringstream out, err;
    environment.journal_dir = journal_dir;
    environment.files = &files;
    environment.out = &out;
    environment.err = &err;
    environment.today = [] { return store::Date{16, 12, 2026}; };
    CommandLine line;
    line.command = Command::kImport;
    line.source = source;
    line.replace = true;
    return RunImport(line, environment);
  };
  // run_in_child returns true when the child was killed before the import ended.
  auto run_in_child = [&](const std::string& journal_dir, long delay) {
    return store::testing::KilledInChild(delay, [&] { return run_import(journal_dir); });
  };
  auto seed = [&](SeededJournal& journal) {
    // Every third day holds "Vorher i" before the import, half of these enciphered, so the import
    // replaces some days and adds others.
    for (int i = 0; i < 200; i += 3) {
      journal.Save(days[static_cast<size_t>(i)].date, "Vorher " + std::to_string(i), 1, i % 2 == 0,
                   false);
    }
  };
  // The shortest of three unkilled runs bounds the kill delays, so most kills fall inside the
  // import.
  long duration = 0;
  for (int trial = 0; trial < 3; ++trial) {
    SeededJournal journal;
    seed(journal);
    const auto start = std::chrono::steady_clock::now();
    // A delay of -1 means the child is not killed.
    ASSERT_FALSE(run_in_child(journal.path(), -1));
    const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    duration = trial == 0 ? took : std::min(duration, took);
  }
  // Kill times are drawn until enough fell inside the import, within a bound.
  constexpr int kLeastRuns = 15, kWantedKills = 8, kMostRuns = 120;
  int killed = 0, runs = 0;
  // At least 15 runs, at most 120, stopping once 8 of them were killed.
  for (; runs < kMostRuns && (runs < kLeastRuns || killed < kWantedKills); ++runs) {
    SeededJournal journal;
    seed(journal);
    const long delay = std::uniform_int_distribution<long>(0, duration)(random);
    killed += run_in_child(journal.path(), delay) ? 1 : 0;
    SCOPED_TRACE("killed after " + std::to_string(delay) + " of " + std::to_string(duration) +
                 " microseconds");
    // Each day is as before or as imported, never half.
    for (size_t i = 0; i < days.size(); ++i) {
      store::EntryRecord entry = Load(journal, days[i].date, false);
      const std::string imported = WithCrLf(days[i].text);
      const bool as_imported = entry.text == imported && entry.mood == days[i].mood;
      // A day counts as before when it holds its seeded text, or, for the days never seeded, no
      // text and mood 0.
      const bool as_before = i % 3 == 0 ? entry.text == "Vorher " + std::to_string(i)
                                        : entry.text.empty() && entry.mood == 0;
      ASSERT_TRUE(as_imported || as_before) << "day " << i << ": \"" << entry.text << "\"";
    }
    // Run again: the journal holds exactly the source.
    ASSERT_EQ(run_import(journal.path()), kExitDone);
    CommandOutcome exported = RunCommand(journal, "export", {}, std::nullopt);
    ASSERT_EQ(exported.out, content);
  }
  EXPECT_GE(killed, kWantedKills);
}

}  // namespace
}  // namespace velmo::cli
