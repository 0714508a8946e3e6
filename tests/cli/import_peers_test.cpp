// What the import makes of the folders other journals leave: jrnl's folder
// journal and its export of one file an entry, Logseq's journals, an
// Obsidian vault and RedNotebook's months (small fixtures of their forms in
// tests/fixtures/peers), and of what a folder may hold besides days.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/import_folder.h"
#include "cli/journal_import.h"
#include "cli_test_support.h"
#include "support/forwarding_file_system.h"

namespace velmo::cli {
namespace peers_test {

using store::Date;
using testing::CommandOutcome;
using testing::SeededJournal;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The fixtures root comes from the VELMO_FIXTURES_DIR macro. The trailing slash lets a folder name
// be appended directly.
const std::string kPeers = std::string(VELMO_FIXTURES_DIR) + "/peers/";

// Prepends "import", parses and runs RunImport. When files is given it replaces the environment's
// file system. today is fixed to 17.12.2026 so dates are checked against a known day. The password
// prompt gets no answer.
CommandOutcome Import(SeededJournal& journal, std::vector<std::string> options,
                      store::FileSystem* files = nullptr) {
  options.insert(options.begin(), "import");
  ParsedCommandLine parsed = ParseCommandLine(options);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run(
      [&](const CommandEnvironment& e) {
        CommandEnvironment environment = e;
        if (files) environment.files = files;
        environment.today = [] { return Date{17, 12, 2026}; };
        return RunImport(parsed.line, environment);
      },
      std::nullopt);
}

// Loads one day without a password. A failed load is reported, and whatever the entry holds is
// returned.
store::EntryRecord Stored(SeededJournal& journal, Date date) {
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = journal.path();
  store::EntryRecord entry;
  entry.date = date;
  store::Status loaded = store::LoadEntry(context, entry);
  EXPECT_TRUE(loaded.ok()) << loaded.Describe();
  return entry;
}

// The store's form of a UTF-8 text with LF line ends.
std::string InStore(const std::string& utf8) {
  std::string crlf;
  for (char ch : utf8) {
    // A CR goes before every LF: "a\nb" becomes "a\r\nb" before conversion to code page 850.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return tk::Cp850FromUtf8(crlf);
}

// One day expected after import. mood stays 0 when the source gives none.
struct ExpectedDay {
  Date date;
  std::string text;  // UTF-8, LF
  int mood = 0;
};

// For each fixture folder, a dry run must already print every message while leaving the journal
// folder unchanged. The real import must then store each expected text and mood. A third run must
// skip every day.
TEST(ImportPeersTest, WhatEachPeerWritesAndWhatTheJournalMakesOfIt) {
  struct Peer {
    std::string folder;  // below tests/fixtures/peers
    std::string summary;
    std::string err;  // "@" stands for the folder
    std::vector<ExpectedDay> days;
  } peers[] = {
      {"jrnl_folder", "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n",
       "@/jrnl.json: nicht importiert: keine Tagesdatei (.md oder .txt)\n",
       {{{29, 8, 2020},
         "[2020-08-29 09:15] Früh auf.\nDer Zug fuhr pünktlich.\n\n[2020-08-29 21:40] Abends.\n"
         "Müde."},
        {{1, 9, 2020}, "[2020-09-01 08:00] September."}}},
      // Two entries of one day: both files, in the order of their names.
      {"jrnl_entries", "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n", "",
       {{{29, 10, 2019},
         "# 2019-10-29 09:00 First entry\n\nMit @tag und Text.\n\n"
         "# 2019-10-29 18:30 Second entry\n\nAbends."},
        {{30, 10, 2019}, "# 2019-10-30 07:00 Nur ein Titel"}}},
      {"logseq", "1 Tag importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n",
       "@/logseq/config.edn: nicht importiert: keine Tagesdatei (.md oder .txt)\n"
       "@/pages/Rezepte.md: nicht importiert: kein Datum im Namen (JJJJ-MM-TT.md oder .txt)\n",
       {{{5, 1, 2024}, "- Heute [[Logseq]] ausprobiert.\n  - eingerückt"}}},
      {"obsidian", "3 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n",
       "@/.obsidian/: nicht importiert: ein verborgener Ordner, nicht durchsucht\n"
       "@/Daily/2024-02-30.md: nicht importiert: das Datum 2024-02-30 gibt es nicht\n"
       "@/Daily/foto.png: nicht importiert: keine Tagesdatei (.md oder .txt)\n"
       "@/Vorlagen/Tag.md: nicht importiert: kein Datum im Namen (JJJJ-MM-TT.md oder .txt)\n"
       "@/Daily/2024-01-10.md: aus dem Vorspann nicht übernommen: tags\n"
       "@/Daily/2024-01-12.md: die Stimmung „sehr gut“ im Vorspann ist keine ganze Zahl von "
       "-10 bis 10 und bleibt weg\n",
       {{{10, 1, 2024}, "Schnee im Garten.", 4},
        {{11, 1, 2024}, "Großbuchstaben in der Endung."},
        {{12, 1, 2024}, "Die Stimmung ist keine Zahl."}}},
      // Told by its month files; the days of a month in the order of their numbers.
      {"rednotebook", "4 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n",
       "@/notizen.cfg: nicht importiert: kein Monat von RedNotebook (JJJJ-MM.txt)\n",
       {{{5, 1, 2024},
         "Im Schnee gewandert.\nAbends Hütte.\n\nEssen: Käsespätzle\nTags: urlaub\nTags: berge"},
        {{12, 1, 2024}, "Nur Text mit \"Zitat\" und ä."},
        {{3, 2, 2024}, "Zuerst der dritte?\nNein: Tage nach Zahl."},
        {{29, 2, 2024}, "Wetter: Regen"}}},
  };
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.folder);
    const std::string folder = kPeers + peer.folder;
    std::string err;
    // Each '@' becomes "velmo: " plus the folder path, so "@/jrnl.json" names that file under the
    // fixture folder.
    for (char ch : peer.err) {
      if (ch == '@') {
        err += "velmo: " + folder;
      } else {
        err += ch;
      }
    }
    // Every message already in the dry run, which writes nothing.
    SeededJournal journal;
    const auto before = testing::FolderState(journal.path());
    CommandOutcome dry = Import(journal, {"--dry-run", folder});
    ASSERT_EQ(dry.code, kExitDone) << dry.err;
    EXPECT_EQ(dry.err, err);
    // Only "Probelauf: " (11 bytes) and the first character of the count are compared, since the
    // dry-run summary words its counts differently.
    EXPECT_EQ(dry.out.substr(0, 12), "Probelauf: " + peer.summary.substr(0, 1));
    EXPECT_TRUE(testing::FolderState(journal.path()) == before);

    CommandOutcome outcome = Import(journal, {folder});
    ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
    EXPECT_EQ(outcome.out, peer.summary);
    EXPECT_EQ(outcome.err, err);
    for (const ExpectedDay& day : peer.days) {
      const store::EntryRecord stored = Stored(journal, day.date);
      EXPECT_EQ(stored.text, InStore(day.text)) << DayText(day.date);
      EXPECT_EQ(stored.mood, day.mood) << DayText(day.date);
    }
    // Run again: nothing changes.
    CommandOutcome again = Import(journal, {folder});
    // Identical content on a second run counts every day as skipped: for rednotebook, 4
    // übersprungen.
    EXPECT_EQ(again.out, "0 Tage importiert, 0 ersetzt, " + std::to_string(peer.days.size()) +
                             " übersprungen, 0 abgelehnt.\n");
  }
}

// A day is found in a name starting YYYY-MM-DD or YYYY_MM_DD, followed by the end or a separator
// such as '_' or a space, then .md, .txt or .Markdown in any case. It is also found in a path
// ending YYYY/MM/DD. An impossible calendar date, a bare YYYY-MM month or another extension each
// get their own reason.
TEST(ImportPeersTest, TheNamesOfDayFiles) {
  struct Case {
    const char* path;
    std::optional<Date> date;
    const char* reason;
  } cases[] = {
      {"2024-01-10.md", Date{10, 1, 2024}, ""},
      {"2024-01-10.TXT", Date{10, 1, 2024}, ""},
      {"2024-01-10.Markdown", Date{10, 1, 2024}, ""},
      {"Daily/2024-01-10.md", Date{10, 1, 2024}, ""},
      {"journals/2024_01_05.md", Date{5, 1, 2024}, ""},
      {"2019-10-29_first-entry.md", Date{29, 10, 2019}, ""},
      {"2019-10-29 Dienstag.md", Date{29, 10, 2019}, ""},
      {"journal/2020/08/29.txt", Date{29, 8, 2020}, ""},
      {"2020/08/29.txt", Date{29, 8, 2020}, ""},
      {"2021/02/29.txt", std::nullopt, "das Datum 2021-02-29 gibt es nicht"},
      {"2024-13-01.md", std::nullopt, "das Datum 2024-13-01 gibt es nicht"},
      {"2024-01_10.md", std::nullopt, "kein Datum im Namen (JJJJ-MM-TT.md oder .txt)"},
      {"2024-01-10x.md", std::nullopt, "kein Datum im Namen (JJJJ-MM-TT.md oder .txt)"},
      {"08/29.txt", std::nullopt, "kein Datum im Namen (JJJJ-MM-TT.md oder .txt)"},
      {"29.txt", std::nullopt, "kein Datum im Namen (JJJJ-MM-TT.md oder .txt)"},
      {"2024-01.txt", std::nullopt,
       "ein Monat von RedNotebook, kein Tag (--format=rednotebook liest ihn)"},
      {"2024-01-10.docx", std::nullopt, "keine Tagesdatei (.md oder .txt)"},
      {"2024-01-10", std::nullopt, "keine Tagesdatei (.md oder .txt)"},
      {".md", std::nullopt, "keine Tagesdatei (.md oder .txt)"},
  };
  for (const Case& c : cases) {
    const DayFileName name = ClassifyDayFileName(c.path);
    // The reason is empty exactly when a date is found.
    EXPECT_EQ(name.date, c.date) << c.path;
    EXPECT_EQ(name.reason, c.reason) << c.path;
  }
}

// Line ends CR LF and lone CR become LF, and trailing blanks and empty lines are trimmed. A front
// matter block opened by "---" at the very start and closed by "---" or "..." gives the mood. The
// mood key matches in any case and must be an unquoted integer from -10 to 10; "+7" gives 7. Other
// keys are listed in a note.
TEST(ImportPeersTest, TheTextOfADayFile) {
  struct Case {
    const char* bytes;
    const char* text;
    std::optional<int> mood;
    std::vector<std::string> notes;
  } cases[] = {
      {"\xEF\xBB\xBFZeile\r\nzwei\r\n", "Zeile\nzwei", std::nullopt, {}},
      {"alter Mac\rzwei\r", "alter Mac\nzwei", std::nullopt, {}},
      {"Text \n \n\n", "Text", std::nullopt, {}},
      {"---\nmood: -10\n---\nText", "Text", -10, {}},
      {"---\nMood: +7\n...\nText", "Text", 7, {}},
      {"---\r\nmood: 3\r\n---\r\n\r\nText", "\nText", 3, {}},
      {"---\nmood: 11\n---\nText", "Text", std::nullopt,
       {"die Stimmung „11“ im Vorspann ist keine ganze Zahl von -10 bis 10 und bleibt weg"}},
      {"---\nmood: '3'\n---\nText", "Text", std::nullopt,
       {"die Stimmung „3“ im Vorspann ist keine ganze Zahl von -10 bis 10 und bleibt weg"}},
      {"---\ntitle: T\ntags: [a]\n---\nText", "Text", std::nullopt,
       {"aus dem Vorspann nicht übernommen: title, tags"}},
      {"---\n---\nText", "Text", std::nullopt, {}},
      // No front matter: not closed, not a mapping, not YAML, not at the start.
      {"---\nmood: 3\nText", "---\nmood: 3\nText", std::nullopt, {}},
      {"---\n- a\n---\nText", "---\n- a\n---\nText", std::nullopt, {}},
      {"---\nmood: [3\n---\nText", "---\nmood: [3\n---\nText", std::nullopt, {}},
      {"Text\n---\nmood: 3\n---\n", "Text\n---\nmood: 3\n---", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // A blank line right after the front matter stays, as the leading "\n" of "\nText" shows.
    const DayFileText read = ReadDayFileText(c.bytes);
    EXPECT_EQ(read.text, c.text) << c.bytes;
    EXPECT_EQ(read.mood, c.mood) << c.bytes;
    EXPECT_EQ(read.notes, c.notes) << c.bytes;
  }
}

// Each broken month file fails with kExitFileFailed and a message naming the file and line, and
// leaves the journal folder unchanged.
TEST(ImportPeersTest, ABrokenMonthOfRedNotebookWritesNothingAndSaysWhere) {
  // 100 nested flow sequences, opened and then closed.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    const char* yaml;
    const char* says;
  } cases[] = {
      {"5: {text: 'offen", "Zeile 1: kein gültiges YAML (found unexpected end of stream"},
      {"- 5\n- 6\n", "Zeile 1: keine Zuordnung von Tagen"},
      {"31: {text: a}\n", "Zeile 1: „31“ ist kein Tag dieses Monats"},
      {"x: {text: a}\n", "Zeile 1: „x“ ist kein Tag dieses Monats"},
      {"5: {text: a}\n5: {text: b}\n", "Zeile 2: der Tag 5 steht zweimal da"},
      {"5: [a]\n", "Zeile 1: der Tag 5 ist keine Zuordnung"},
      {"5:\n  text: [a]\n", "Zeile 2: \"text\" ist kein Text"},
      {"a: &a [*a, *a]\n", ""},  // aliases that refer to themselves end, one way or another
      // Aliases of aliases: six to the power of seven nodes from a few lines.
      {"0: &a [x, x, x, x, x, x]\n1: &b [*a, *a, *a, *a, *a, *a]\n"
       "2: &c [*b, *b, *b, *b, *b, *b]\n3: &d [*c, *c, *c, *c, *c, *c]\n"
       "4: &e [*d, *d, *d, *d, *d, *d]\n5: &f [*e, *e, *e, *e, *e, *e]\n"
       "6: [*f, *f, *f, *f, *f, *f]\n",
       "Zeile 1: zu tief verschachtelt oder zu viele Teile"},
      {deep.c_str(),
       "Zeile 1: zu tief verschachtelt oder zu viele Teile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    TempDirectory folder;
    // The file name 2023-04.txt marks it as one RedNotebook month.
    WriteFileBytes(folder / "2023-04.txt", c.yaml);
    SeededJournal journal;
    const auto before = testing::FolderState(journal.path());
    CommandOutcome outcome = Import(journal, {"--format=rednotebook", folder.path()});
    EXPECT_EQ(outcome.code, kExitFileFailed);
    // An empty expected message checks only that the file name is followed by ": ".
    EXPECT_NE(outcome.err.find(folder / "2023-04.txt: " + c.says), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(testing::FolderState(journal.path()) == before);
  }
  // An empty month is a month without days.
  TempDirectory folder;
  WriteFileBytes(folder / "2023-04.txt", "");
  SeededJournal journal;
  // Without --format the empty month is still read, giving a summary with all counts 0.
  EXPECT_EQ(Import(journal, {folder.path()}).out,
            "0 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
}

// A FIFO is never opened, a link never followed: the import neither
// blocks on the one nor reads outside the folder or loops through the other.
TEST(ImportPeersTest, WhatIsNoRegularFileIsNamedAndNeverOpened) {
  TempDirectory folder{store::testing::kOnDisk};
  TempDirectory outside{store::testing::kOnDisk};
  WriteFileBytes(folder / "2024-03-01.md", "Ein Tag.");
  WriteFileBytes(outside / "2024-03-04.md", "Draußen.");
  // The FIFO carries a day name, so only its file type can make the import skip it.
  ASSERT_EQ(::mkfifo((folder / "2024-03-02.md").c_str(), 0600), 0);
  // A link inside the folder to a day file outside it, which must not be read.
  ASSERT_EQ(::symlink((outside / "2024-03-04.md").c_str(), (folder / "2024-03-03.md").c_str()), 0);
  // A link to the folder itself, which would loop if followed.
  ASSERT_EQ(::symlink(folder.path().c_str(), (folder / "schleife").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path().c_str(), (folder / "draussen").c_str()), 0);
  // A writer holds the FIFO open, so that an import that opened it would
  // not block but fail reading it: the test ends either way.
  const int writer = ::open((folder / "2024-03-02.md").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  SeededJournal journal;
  CommandOutcome outcome = Import(journal, {folder.path()});
  ::close(writer);
  EXPECT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "1 Tag importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt.\n");
  const std::string name = "velmo: " + folder.path();
  // Each non-regular entry is named once, in the byte order of the names, and the directory links
  // are not entered.
  EXPECT_EQ(outcome.err,
            name + "2024-03-02.md: nicht importiert: keine gewöhnliche Datei (ein Gerät, eine "
                   "FIFO oder ein Socket)\n" +
                name + "2024-03-03.md: nicht importiert: ein symbolischer Verweis; der Import "
                       "folgt keinen Verweisen\n" +
                name + "draussen: nicht importiert: ein symbolischer Verweis; der Import folgt "
                       "keinen Verweisen\n" +
                name + "schleife: nicht importiert: ein symbolischer Verweis; der Import folgt "
                       "keinen Verweisen\n");
  // Only the regular file was imported.
  EXPECT_EQ(Stored(journal, {1, 3, 2024}).text, "Ein Tag.");
}

// With --replace, 10.1. changes text and mood. 11.1. changes only its text and keeps mood 6
// because the source gives none. 12.1. is identical and skipped. 13.1. changes only its mood, to
// 0.
TEST(ImportPeersTest, ReplacingKeepsTheStoredMoodWhereTheSourceHasNoneAndSaysWhatChanged) {
  TempDirectory folder;
  WriteFileBytes(folder / "2024-01-10.md", "---\nmood: 4\n---\nNeu mit Stimmung.");
  WriteFileBytes(folder / "2024-01-11.md", "Neu ohne Stimmung.");
  WriteFileBytes(folder / "2024-01-12.md", "Gleich.");
  WriteFileBytes(folder / "2024-01-13.md", "---\nmood: 0\n---\nGleich.");
  SeededJournal journal;
  journal.Save({10, 1, 2024}, "Alt.", -3, false, false);
  journal.Save({11, 1, 2024}, "Alt.", 6, false, false);
  journal.Save({12, 1, 2024}, "Gleich.", 5, false, false);  // no mood in the source: the same day
  journal.Save({13, 1, 2024}, "Gleich.", 5, false, false);  // a mood of 0 is a mood given

  // The dry run gives the same per-day messages in the conditional and writes nothing.
  CommandOutcome dry = Import(journal, {"--replace", "--dry-run", folder.path()});
  EXPECT_EQ(dry.out,
            "Probelauf: 0 Tage würden importiert, 3 ersetzt, 1 übersprungen, 0 abgelehnt; "
            "nichts wurde geschrieben.\n");
  EXPECT_EQ(dry.err,
            "velmo: 10.1.2024 würde ersetzt: der Text, die Stimmung -3 durch 4\n"
            "velmo: 11.1.2024 würde ersetzt: der Text; die Stimmung 6 bleibt\n"
            "velmo: 13.1.2024 würde ersetzt: die Stimmung 5 durch 0\n");
  CommandOutcome outcome = Import(journal, {"--replace", folder.path()});
  ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "0 Tage importiert, 3 ersetzt, 1 übersprungen, 0 abgelehnt.\n");
  EXPECT_EQ(outcome.err,
            "velmo: 10.1.2024 ersetzt: der Text, die Stimmung -3 durch 4\n"
            "velmo: 11.1.2024 ersetzt: der Text; die Stimmung 6 bleibt\n"
            "velmo: 13.1.2024 ersetzt: die Stimmung 5 durch 0\n");
  EXPECT_EQ(Stored(journal, {10, 1, 2024}).mood, 4);
  EXPECT_EQ(Stored(journal, {11, 1, 2024}).mood, 6);
  EXPECT_EQ(Stored(journal, {11, 1, 2024}).text, "Neu ohne Stimmung.");
  EXPECT_EQ(Stored(journal, {12, 1, 2024}).mood, 5);
  EXPECT_EQ(Stored(journal, {13, 1, 2024}).mood, 0);
}

// The text holds bytes the import reports as not fitting the journal. Without --lossy the whole
// import is refused, and both messages use the singular "1 Tag".
TEST(ImportPeersTest, OneDayIsSpokenOfInTheSingular) {
  TempDirectory folder;
  WriteFileBytes(folder / "2024-01-10.md", "Lachen \xF0\x9F\x98\x80");
  SeededJournal journal;
  CommandOutcome outcome = Import(journal, {folder.path()});
  EXPECT_EQ(outcome.code, kExitRefused);
  EXPECT_NE(outcome.err.find("velmo: Nichts importiert: 1 Tag passt nicht ins Tagebuch (--lossy "
                             "passt ihn an).\n"),
            std::string::npos)
      << outcome.err;
  outcome = Import(journal, {"--dry-run", "--lossy", folder.path()});
  EXPECT_EQ(outcome.out,
            "Probelauf: 1 Tag würde importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt; nichts "
            "wurde geschrieben.\n");
}

// The disk fills after the first day: what was saved is counted.
class FullAfterWrites : public store::ForwardingFileSystem {
 public:
  // writes is how many WriteAt calls pass before the disk reports full.
  FullAfterWrites(store::FileSystem& inner, int writes)
      : ForwardingFileSystem(inner), writes_left_(writes) {}
  store::Status WriteAt(store::FileHandle file, uint64_t offset, const uint8_t* data,
                        size_t length) override {
    // The count is tested before decrementing, so with writes 3 calls one to three pass and the
    // fourth fails with ENOSPC naming the file.
    if (writes_left_-- <= 0) return store::Status::Error("write", NameOf(file), ENOSPC);
    return ForwardingFileSystem::WriteAt(file, offset, data, length);
  }

 private:
  int writes_left_;
};

// The number of writes one single-day year needs is measured first. The failing file system then
// allows exactly that many, so 2023 is saved and 2024 fails.
TEST(ImportPeersTest, AFullDiskSaysHowManyDaysWereImported) {
  TempDirectory folder;
  // A day in each of three years: the import saves a year at a time.
  for (int year = 2023; year <= 2025; ++year) {
    WriteFileBytes(folder / (std::to_string(year) + "-05-01.md"), "Tag " + std::to_string(year));
  }
  // How many writes one year of one day takes, from a journal that saves one.
  int writes_per_day = 0;
  {
    // Counts WriteAt calls and passes each one through unchanged.
    struct Counting : store::ForwardingFileSystem {
      using ForwardingFileSystem::ForwardingFileSystem;
      int writes = 0;
      store::Status WriteAt(store::FileHandle file, uint64_t offset, const uint8_t* data,
                            size_t length) override {
        ++writes;
        return ForwardingFileSystem::WriteAt(file, offset, data, length);
      }
    } counting(velmo::testing::TestFiles());
    SeededJournal journal;
    TempDirectory one;
    WriteFileBytes(one / "2023-05-01.md", "Tag 2023");
    // The measuring import must succeed, or its count would not describe a full year's save.
    ASSERT_EQ(Import(journal, {one.path()}, &counting).code, kExitDone);
    writes_per_day = counting.writes;
  }
  // A count of zero would make the second run fail on its very first write.
  ASSERT_GT(writes_per_day, 0);
  SeededJournal journal;
  FullAfterWrites full(velmo::testing::TestFiles(), writes_per_day);
  CommandOutcome outcome = Import(journal, {folder.path()}, &full);
  EXPECT_EQ(outcome.code, kExitFileFailed);
  // After the failure nothing goes to standard output; the partial counts go to stderr.
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("Kein Platz auf dem Gerät"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("velmo: Abgebrochen; bis dahin 1 Tag importiert, 0 ersetzt, 0 "
                             "übersprungen, 0 abgelehnt.\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(Stored(journal, {1, 5, 2023}).text, "Tag 2023");
  // The year that failed holds no text for its day.
  EXPECT_EQ(Stored(journal, {1, 5, 2024}).text, "");
}

}  // namespace peers_test
}  // namespace velmo::cli
