// The JSON sources of the import: our own export with its keys in any
// order, jrnl's export, standard input and pipes, and every fault of the
// JSON named with its line before anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/export_formats.h"
#include "cli/journal_import.h"
#include "cli_test_support.h"
#include "store/store_format.h"

namespace velmo::cli {
namespace {

using store::Date;
using testing::CommandOutcome;
using testing::FolderState;
using testing::SeededJournal;
using testing::TempDirectory;
using testing::WriteFileBytes;

// Runs the import command on the seeded journal as the program would. It puts "import" in front of
// the options, parses them, and hands RunImport a copy of the journal's environment. That copy
// gets the given stream as standard input, a file opener that reads in binary, and a folder for
// temporary copies. A parse failure is reported, but the run still goes ahead with whatever was
// parsed.
CommandOutcome JsonImport(SeededJournal& journal, std::vector<std::string> options,
                          std::istream* in = nullptr) {
  options.insert(options.begin(), "import");
  ParsedCommandLine parsed = ParseCommandLine(options);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  // The environment arrives as const, so it is copied before standard input, the opener and the
  // temporary folder are set.
  return journal.Run([&](const CommandEnvironment& e) {
    CommandEnvironment environment = e;
    environment.in = in;
    // As the program does: a pipe is read as a stream, copied into TMPDIR.
    environment.open_stream = [](const std::string& path) -> std::unique_ptr<std::istream> {
      return std::make_unique<std::ifstream>(path, std::ios::binary);
    };
    const char* temporary = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so the copies go to /tmp rather than to an empty path.
    environment.temporary_folder = temporary && *temporary ? temporary : "/tmp";
    return RunImport(parsed.line, environment);
  });
}

// Reads one day back through the store with the test password, to check what the import actually
// wrote. Only the date is filled in before loading. A failed load is reported, and the entry is
// returned as LoadEntry left it.
store::EntryRecord StoredDay(SeededJournal& journal, Date date) {
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = journal.path();
  context.password = testing::kPassword;
  store::EntryRecord entry;
  entry.date = date;
  store::Status loaded = store::LoadEntry(context, entry);
  EXPECT_TRUE(loaded.ok()) << loaded.Describe();
  return entry;
}

// Stored texts are in code page 850, so expected texts with umlauts are converted before they are
// compared.
std::string Cp850(const std::string& utf8) { return tk::Cp850FromUtf8(utf8); }

std::string JrnlFixture() {
  return testing::ReadFileBytes(std::string(VELMO_FIXTURES_DIR) + "/jrnl/export.json");
}

// A jrnl export of the given entries (each the inside of an entry object).
std::string JrnlOf(const std::vector<std::string>& entries) {
  std::string json = "{\"tags\": {}, \"entries\": [";
  // Only entries after the first get a comma, which keeps the list valid JSON.
  for (size_t i = 0; i < entries.size(); ++i) json += (i ? ",\n{" : "\n{") + entries[i] + "}";
  return json + "\n]}\n";
}

TEST(JsonImportTest, WhatJrnlWritesAndWhatBecomesOfIt) {
  TempDirectory elsewhere;
  const std::string source = elsewhere / "jrnl.json";
  WriteFileBytes(source, JrnlFixture());
  SeededJournal journal;
  const auto before = FolderState(journal.path());
  // A day before the journal's first stops the import.
  CommandOutcome outcome = JsonImport(journal, {source});
  // Without --lossy, one day outside the journal's range refuses the whole import, even though the
  // other days could be stored.
  EXPECT_EQ(outcome.code, kExitRefused);
  // Only the first line of the error output is compared, from its start up to and including its
  // first line break.
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1),
            "velmo: 31.12.1977: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis "
            "4.6.2157)\n");
  // The folder snapshot taken before the run must match exactly, so nothing was written for the
  // valid days either.
  EXPECT_TRUE(FolderState(journal.path()) == before);

  // With --lossy the out-of-range day is counted as refused and the three others are stored.
  outcome = JsonImport(journal, {"--lossy", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "3 Tage importiert, 0 ersetzt, 0 übersprungen, 1 abgelehnt.\n");
  // Each entry its time and title on a line, starred ones marked, in the
  // order of their times; tags stay, those only listed are added.
  EXPECT_EQ(StoredDay(journal, {29, 10, 2019}).text,
            Cp850("07:30 * Koffer packen!\r\nZwei Zeilen\r\nim Text.\r\n\r\n"
                  "21:15 Abfahrt nach Wien.\r\nDer Zug ging pünktlich. @urlaub"));
  // A title with an empty body gives just the time and the title, with no line break after them.
  EXPECT_EQ(StoredDay(journal, {30, 10, 2019}).text, "09:00 @urlaub");
  EXPECT_EQ(StoredDay(journal, {31, 10, 2019}).text, "14:00 Besprechung.\r\n@arbeit");
  // jrnl entries carry no mood, so a new day gets mood 0.
  EXPECT_EQ(StoredDay(journal, {31, 10, 2019}).mood, 0);

  // The same entries in another order, and read in passes of two entries.
  const std::string shuffled = elsewhere / "durcheinander.json";
  WriteFileBytes(shuffled,
                 JrnlOf({R"("date": "2019-10-31", "time": "14:00", "title": "Besprechung.",
                             "body": "", "tags": ["@arbeit"])",
                         R"("date": "2019-10-29", "time": "21:15", "title": "Abfahrt nach Wien.",
                             "body": "Der Zug ging p\u00fcnktlich. @urlaub\n")",
                         R"("date": "2019-10-30", "time": "09:00", "title": "@urlaub", "body": "")",
                         R"("date": "2019-10-29", "time": "07:30", "title": "Koffer packen!",
                             "body": "Zwei Zeilen\nim Text.\n", "starred": true)"}));
  // jrnl_pass_entries is a global that sets how many entries are read per pass. It is saved here
  // and restored after the loop, so later tests see the usual value.
  const size_t pass = jrnl_pass_entries;
  // The same shuffled file is read with the usual pass size, then one entry per pass, then two. In
  // every case the three days match what is already stored and are skipped. So entries of one day
  // are gathered by date wherever they stand and however the file is split into passes.
  for (size_t entries : {pass, size_t{1}, size_t{2}}) {
    jrnl_pass_entries = entries;
    outcome = JsonImport(journal, {shuffled});
    EXPECT_EQ(outcome.code, kExitDone) << outcome.err;
    EXPECT_EQ(outcome.out, "0 Tage importiert, 0 ersetzt, 3 übersprungen, 0 abgelehnt.\n")
        << entries;
  }
  jrnl_pass_entries = pass;
}

// What jrnl's reader would take but the journal cannot, and what no jrnl
// writes: refused with the line, nothing written.
TEST(JsonImportTest, JrnlEntriesThatAreRefused) {
  // Faults in the JSON, or in what a jrnl entry holds, end with kExitFileFailed. A day the journal
  // cannot hold ends with kExitRefused. Each case names part of the message it expects.
  struct Case {
    std::string json;
    int code;
    std::string says;
  } cases[] = {
      {JrnlOf({R"("date": "2020-01-01", "time": "08:00", "title": "a")",
               R"("date": "2020-01-01", "time": "25:99", "title": "b")"}),
       kExitFileFailed, "Zeile 3: die Uhrzeit 25:99 ist ungültig (HH:MM)"},
      {JrnlOf({R"("date": "2020-01-01", "time": "8:00", "title": "a")"}), kExitFileFailed,
       "die Uhrzeit 8:00 ist ungültig"},
      {JrnlOf({R"("date": "2020-01-01", "time": "08:00", "tags": ["@x"], "starred": true)"}),
       kExitFileFailed, "Zeile 2: ein Eintrag hat weder \"title\" noch \"body\""},
      {JrnlOf({R"("date": "2020-01-01", "title": "a", "title": "b")"}), kExitFileFailed,
       "\"title\" steht zweimal im selben Objekt"},
      {JrnlOf({R"("date": "2020-01-01", "title": "a", "starred": 1)"}), kExitFileFailed,
       "\"starred\" ist weder true noch false"},
      {"{\"entries\": [{\"date\": \"2020-01-01\", \"title\": \"a\"}],\n"
       " \"entries\": [{\"date\": \"2020-01-01\", \"title\": \"a\"}]}",
       kExitFileFailed, "Zeile 2: \"entries\" steht zweimal im selben Objekt"},
      {JrnlOf({R"("date": "0001-01-01", "title": "a")"}), kExitRefused,
       "velmo: 1.1.1: diesen Tag kann das Tagebuch nicht halten"},
  };
  TempDirectory elsewhere;
  const std::string source = elsewhere / "jrnl.json";
  // Each case gets a fresh journal, so that no earlier case's writes can hide or change this one's
  // result.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.json);
    WriteFileBytes(source, test.json);
    SeededJournal journal;
    const auto before = FolderState(journal.path());
    CommandOutcome outcome = JsonImport(journal, {source});
    EXPECT_EQ(outcome.code, test.code);
    EXPECT_NE(outcome.err.find(test.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(FolderState(journal.path()) == before);
  }
}

// A cut names the entries it shortened and those it left out.
TEST(JsonImportTest, ALossyCutNamesTheEntriesItCut) {
  // Builds one day of three entries that cannot fit. A body of 2000 'm' is paired with "Morgens",
  // and 80 lines of 99 'x' with "Mittag". The 80 lines alone take 80 × 101 = 8080 bytes with CR
  // LF. A fourth entry lies on another day and is short.
  const std::string line(99, 'x');
  std::string long_body;
  for (int i = 0; i < 80; ++i) long_body += line + "\n";
  TempDirectory elsewhere;
  const std::string source = elsewhere / "jrnl.json";
  WriteFileBytes(source,
                 JrnlOf({R"("date": "2020-01-01", "time": "23:00", "title": "Nacht", "body": "")",
                         R"("date": "2020-01-01", "time": "08:00", "title": "Morgens",
                             "body": ")" + std::string(2000, 'm') + "\"",
                         R"("date": "2020-01-01", "time": "12:00", "title": "Mittag mit einem )"
                         R"(sehr langen Titel, der gekürzt wird", "body": ")" +
                             [&] {
                               std::string escaped;
                               // Each line break in the long body is written as the JSON escape
                               // \n, so the source string stays valid JSON.
                               for (char ch : long_body) escaped += ch == '\n' ? "\\n" : std::string(1, ch);
                               return escaped;
                             }() + "\"",
                         R"("date": "2020-01-02", "time": "08:00", "title": "Kurz", "body": "")"}));
  SeededJournal journal;
  CommandOutcome outcome = JsonImport(journal, {source});
  // Without --lossy a day that is too long refuses the import.
  EXPECT_EQ(outcome.code, kExitRefused);
  EXPECT_NE(outcome.err.find("velmo: 1.1.2020: der Text ist länger als 8191 Bytes"),
            std::string::npos) << outcome.err;
  outcome = JsonImport(journal, {"--lossy", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  // Entries are laid out in the order of their times: 08:00, then 12:00, then 23:00. The text is
  // cut after the last whole line that fits, inside the 12:00 entry. The 23:00 entry comes after
  // the cut and is left out. The message names both, each title by its start.
  EXPECT_EQ(outcome.err,
            "velmo: 1.1.2020 geändert: nach der letzten ganzen Zeile gekürzt, die in 8191 "
            "Bytes passt; gekürzt: 12:00 Mittag mit einem sehr langen Titel…; weggelassen: "
            "23:00 Nacht\n");
  const std::string kept = StoredDay(journal, {1, 1, 2020}).text;
  EXPECT_LE(kept.size(), store::kMaxEntryText);
  // The kept text ends on a whole 99-byte line after its CR LF, 101 bytes in all, so no line is
  // broken in half.
  EXPECT_EQ(kept.substr(kept.size() - 101), "\r\n" + line);
  EXPECT_EQ(StoredDay(journal, {2, 1, 2020}).text, "08:00 Kurz");
}

TEST(JsonImportTest, ReplacingFromJrnlKeepsTheStoredMoodAndSaysWhatWasReplaced) {
  SeededJournal journal;
  journal.Save({1, 5, 2001}, "Alt.", 3, false, false);
  journal.Save({2, 5, 2001}, "Auch alt.", 0, false, false);
  TempDirectory elsewhere;
  const std::string source = elsewhere / "jrnl.json";
  WriteFileBytes(source, JrnlOf({R"("date": "2001-05-01", "time": "08:00", "title": "Neu.")",
                                 R"("date": "2001-05-02", "time": "08:00", "title": "Neu.")"}));
  // With --replace the stored days are overwritten. The error output says what changed and that a
  // stored mood is kept.
  CommandOutcome outcome = JsonImport(journal, {"--replace", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "0 Tage importiert, 2 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(outcome.err,
            "velmo: 1.5.2001 ersetzt: der Text; die Stimmung 3 bleibt\n"
            "velmo: 2.5.2001 ersetzt: der Text\n");
  // The jrnl text replaces the old one, while the stored mood 3 stays, because jrnl entries have
  // no mood.
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).text, "08:00 Neu.");
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).mood, 3);
  // Again: nothing differs, nothing replaced.
  outcome = JsonImport(journal, {"--replace", source});
  EXPECT_EQ(outcome.out, "0 Tage importiert, 0 ersetzt, 2 übersprungen, 0 abgelehnt.\n");

  // Our own export brings its moods.
  const std::string ours = elsewhere / "tage.json";
  // Our own export carries a mood, here -4.
  WriteFileBytes(ours, ExportAll(ExportFormat::kJson, {}, {{{1, 5, 2001}, -4, {}, "08:00 Neu."}}));
  // With --dry-run only the planned change is reported. The text is already equal, so the message
  // names the mood alone.
  outcome = JsonImport(journal, {"--replace", "--dry-run", ours});
  EXPECT_EQ(outcome.err, "velmo: 1.5.2001 würde ersetzt: die Stimmung 3 durch -4\n");
}

// Our export with its keys sorted (jq -S, Python's sort_keys) is still ours.
TEST(JsonImportTest, OurExportWithItsKeysInAnyOrder) {
  // The keys are sorted alphabetically, so "entries" comes before "format" and "version".
  // "last_edit" and "range" may be null. The format is still recognised as ours.
  const std::string sorted =
      "{\"entries\": [\n"
      "  {\"date\": \"2001-05-01\", \"last_edit\": \"2001-05-09\", \"mood\": 5, \"text\": "
      "\"Erster.\"},\n"
      "  {\"date\": \"2001-05-02\", \"last_edit\": null, \"mood\": -3, \"text\": \"\"}\n"
      "], \"format\": \"velmo\", \"range\": null, \"version\": 1}";
  TempDirectory elsewhere;
  const std::string source = elsewhere / "sortiert.json";
  WriteFileBytes(source, sorted);
  SeededJournal journal;
  CommandOutcome outcome = JsonImport(journal, {source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).text, "Erster.");
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).mood, 5);
  // last_edit is taken from the file, not set to the day of the import.
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).last_edit, (Date{9, 5, 2001}));
  EXPECT_EQ(StoredDay(journal, {2, 5, 2001}).mood, -3);

  // Read as jrnl's it would lose every text: refused.
  SeededJournal other;
  const auto before = FolderState(other.path());
  outcome = JsonImport(other, {"--format=jrnl", source});
  EXPECT_EQ(outcome.code, kExitFileFailed);
  EXPECT_NE(outcome.err.find("Zeile 2: ein Eintrag hat weder \"title\" noch \"body\""),
            std::string::npos) << outcome.err;
  EXPECT_TRUE(FolderState(other.path()) == before);
}

// Faults of the JSON itself, each named with its line; nothing written.
TEST(JsonImportTest, JsonThatIsNotValidIsRefusedWithItsLine) {
  const std::string head = "{\"format\": \"velmo\", \"version\": 1, \"entries\": [\n";
  struct Case {
    std::string json;
    std::string says;
  } cases[] = {
      {head + "{\"date\": \"2001-05-01\", \"text\": \"a\xC0\xAF\"}]}",
       "Zeile 2: das Byte 0xC0 ist kein gültiges UTF-8"},
      {head + "{\"date\": \"2001-05-01\", \"text\": \"\xED\xA0\x80\"}]}",
       "Zeile 2: das Byte 0xED ist kein gültiges UTF-8"},
      {head + "{\"date\": \"2001-05-01\", \"text\": \"\xF4\x90\x80\x80\"}]}",
       "Zeile 2: das Byte 0xF4 ist kein gültiges UTF-8"},
      {head + "{\"date\": \"2001-05-01\", \"text\": \"\xE2\x82\"}]}",
       "Zeile 2: das Byte 0xE2 ist kein gültiges UTF-8"},
      {head + "{\"date\": \"2001-05-01\", \"x\": -.e+-}]}", "Zeile 2: „-.e+-“ ist keine gültige Zahl"},
      {head + "{\"date\": \"2001-05-01\", \"x\": 01}]}", "Zeile 2: „01“ ist keine gültige Zahl"},
      {head + "{\"date\": \"2001-05-01\", \"x\": [1.2.3]}]}", "Zeile 2: „1.2.3“ ist keine gültige Zahl"},
      {head + "{\"date\": \"2001-05-01\", \"mood\": 1, \"mood\": 2}]}",
       "Zeile 2: \"mood\" steht zweimal im selben Objekt"},
      {head + "{\"date\": \"2001-05-01\"}],\n\"entries\": []}",
       "Zeile 3: \"entries\" steht zweimal im selben Objekt"},
      {head + "{\"date\": \"2001-05-01\", \"x\": \n" + std::string(100000, '[') + "\n" +
           std::string(100000, ']') + "}]}",
       "Zeile 3: mehr als 64 Objekte und Listen ineinander geschachtelt"},
      {"{\"entries\": [], \"x\": " + std::string(100000, '['),
       "Zeile 1: mehr als 64 Objekte und Listen ineinander geschachtelt"},
  };
  // Every fault ends with kExitFileFailed. The message starts with the source path, then the line.
  // Output stays empty and the folder unchanged.
  TempDirectory elsewhere;
  const std::string source = elsewhere / "quelle.json";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.says);
    WriteFileBytes(source, test.json);
    SeededJournal journal;
    const auto before = FolderState(journal.path());
    CommandOutcome outcome = JsonImport(journal, {source});
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_NE(outcome.err.find(source + ", " + test.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(FolderState(journal.path()) == before);
  }
}

// The file starts with a byte order mark, which is read past. Four dates around the journal's
// range, 1.1.1978 to 4.6.2157, test its edges.
TEST(JsonImportTest, ABomAndDaysTheJournalCannotHold) {
  const std::string json =
      "\xEF\xBB\xBF{\"format\": \"velmo\", \"version\": 1, \"entries\": [\n"
      "{\"date\": \"1900-01-01\", \"mood\": 1, \"text\": \"alt\"},\n"
      "{\"date\": \"1977-12-31\", \"text\": \"zu früh\"},\n"
      "{\"date\": \"2001-05-01\", \"text\": \"gut\"},\n"
      "{\"date\": \"2157-06-05\", \"text\": \"zu spät\"}]}";
  TempDirectory elsewhere;
  const std::string source = elsewhere / "quelle.json";
  WriteFileBytes(source, json);
  SeededJournal journal;
  CommandOutcome outcome = JsonImport(journal, {source});
  EXPECT_EQ(outcome.code, kExitRefused);
  const std::string out_of_range =
      "velmo: 1.1.1900: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis 4.6.2157)\n"
      "velmo: 31.12.1977: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis 4.6.2157)\n"
      "velmo: 5.6.2157: diesen Tag kann das Tagebuch nicht halten (1.1.1978 bis 4.6.2157)\n";
  // The out-of-range days are named in file order. Only the start of the output is compared,
  // because more may follow when the import is refused.
  EXPECT_EQ(outcome.err.substr(0, out_of_range.size()), out_of_range);
  outcome = JsonImport(journal, {"--lossy", source});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "1 Tag importiert, 0 ersetzt, 0 übersprungen, 3 abgelehnt.\n");
  // Under --lossy the same three lines are printed, and the days are counted as refused rather
  // than stopping the import.
  EXPECT_EQ(outcome.err, out_of_range);
  EXPECT_EQ(StoredDay(journal, {1, 5, 2001}).text, "gut");
}

// `velmo import -` reads standard input, and a pipe (`<(jrnl --export
// json)`) is read once: both are copied to a temporary file, which is gone
// afterwards.
TEST(JsonImportTest, StandardInputAndAPipe) {
  // The temporary folder is on disk, and TMPDIR points to it, so that leftover copies of standard
  // input or the pipe can be looked for afterwards.
  TempDirectory temporary{store::testing::kOnDisk};
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved = old_tmpdir ? old_tmpdir : "";
  ::setenv("TMPDIR", temporary.path().c_str(), 1);
  std::istringstream in(JrnlOf({R"("date": "2020-01-01", "time": "08:00", "title": "Hallo")"}));
  SeededJournal journal;
  // The path "-" makes the import read the given stream as standard input.
  CommandOutcome outcome = JsonImport(journal, {"-"}, &in);
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "1 Tag importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(StoredDay(journal, {1, 1, 2020}).text, "08:00 Hallo");
  // A fault is named as standard input's.
  std::istringstream broken("{\"entries\": [\n{\"date\": \"2020-01-02\"}]}");
  outcome = JsonImport(journal, {"-"}, &broken);
  EXPECT_EQ(outcome.code, kExitFileFailed);
  EXPECT_NE(outcome.err.find("Standardeingabe, Zeile 2: ein Eintrag hat weder"),
            std::string::npos) << outcome.err;

  // A real pipe stands in for process substitution. It can be read only once, which is why it has
  // to be copied.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string piped =
      ExportAll(ExportFormat::kJson, {}, {{{2, 1, 2020}, 4, {}, "Aus der Röhre."}});
  // The export is written from its own thread. Writing it all before the import starts could block
  // once the pipe's buffer fills, because nothing would be reading yet. Closing the write end
  // gives the reader its end of file.
  std::thread writer([&] {
    size_t done = 0;
    while (done < piped.size()) {
      const ssize_t put = ::write(ends[1], piped.data() + done, piped.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    ::close(ends[1]);
  });
  // The read end is opened by its /dev/fd path, as a shell's process substitution would give it.
  outcome = JsonImport(journal, {"/dev/fd/" + std::to_string(ends[0])});
  // The thread is joined only after the import has read the pipe to its end.
  writer.join();
  ::close(ends[0]);
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(StoredDay(journal, {2, 1, 2020}).text, Cp850("Aus der Röhre."));
  EXPECT_EQ(StoredDay(journal, {2, 1, 2020}).mood, 4);
  // No name in the temporary folder may contain "velmo-import-" after the imports of standard
  // input and the pipe.
  for (const auto& [name, state] : FolderState(temporary.path())) {
    EXPECT_EQ(name.find("velmo-import-"), std::string::npos) << name;  // the copies are gone
  }
  // TMPDIR is restored, or unset if it was unset before, so later tests use the usual folder.
  if (old_tmpdir) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// The lossy cut keeps the longest whole lines that fit, line ends counted
// as CR LF, wherever the last line break falls.
TEST(JsonImportTest, ALossyCutKeepsTheLongestWholeLinesThatFit) {
  // Each case gives the source text, the code page 850 text expected after the cut, and
  // kept_source, the number of source bytes that text came from.
  auto many = [](size_t count, char ch = 'x') { return std::string(count, ch); };
  struct Case {
    std::string text;
    std::string kept;  // code page 850, CR LF
    size_t kept_source;
  } cases[] = {
      {"a\n" + many(8187) + "\ny", "a\r\n" + many(8187), 8189},
      {many(8190) + "\ny", many(8190), 8190},
      {many(8191) + "\ny", many(8191), 8191},
      {"a\n" + many(8189) + "\ny", "a", 1},
      {many(8192), many(8191), 8191},
      {many(9000) + "\ny", many(8191), 8191},
      // Two UTF-8 bytes each, one in code page 850.
      {"ä\n" + many(8187, 'y') + "ü\nz", Cp850("ä\r\n" + many(8187, 'y') + "ü"), 8192},
  };
  // In the first case, "a\r\n" plus 8187 'x' is 1 + 2 + 8187 = 8190 bytes, and adding "\r\ny"
  // would make 8193. So the cut falls before the last line, and 1 + 1 + 8187 = 8189 source bytes
  // are kept. In the fourth case, the second line would make 8192, so only "a" stays. A single
  // line longer than 8191 bytes, as in the fifth and sixth cases, is cut at 8191 bytes. In the
  // last case, ä and ü take one byte each in code page 850: 1 + 2 + 8187 + 1 = 8191 stored bytes.
  // In UTF-8 they take two, giving 2 + 1 + 8187 + 2 = 8192 source bytes.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text.size());
    const FittedText fitted = FitText(test.text, false, /*lossy=*/true);
    EXPECT_TRUE(fitted.cut);
    EXPECT_EQ(fitted.text, test.kept);
    EXPECT_EQ(fitted.kept_source, test.kept_source);
    // The same text without lossy mode is reported as not fitting.
    EXPECT_FALSE(FitText(test.text, false, false).fits);
  }
  // A trailing line break is counted as CR LF: 8189 + 2 = 8191 bytes, which still fits.
  EXPECT_TRUE(FitText(many(8189) + "\n", false, false).fits);  // 8191 bytes exactly
}

}  // namespace
}  // namespace velmo::cli
