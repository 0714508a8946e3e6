#include "app/list_commands.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/app_test_support.h"
#include "lists/day_list_window.h"
#include "lists/type_ahead_list_box.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_store.h"
#include "store/temp_directory.h"
#include "toolkit/core/desktop.h"
#include "windows/entry_window.h"
#include "shared/journal_commands.h"
#include "support/test_environment.h"

namespace velmo {
namespace {

using namespace store::testing;
using namespace testing;

// A text that must stand at a place of the screen.
struct Placed {
  int row;
  int column;
  std::string text;  // UTF-8
};

void ExpectPlaced(const testing::Screen& screen, const std::vector<Placed>& placed) {
  for (const Placed& p : placed) {
    const std::string& row = screen.rows[static_cast<size_t>(p.row)];
    size_t at = row.find(p.text);
    int column = -1;
    if (at != std::string::npos) {
      column = 0;
      for (size_t i = 0; i < at; ++i) {
        if ((static_cast<uint8_t>(row[i]) & 0xC0) != 0x80) ++column;
      }
    }
    EXPECT_EQ(column, p.column) << p.text << " in row " << p.row << "\n" << screen.text();
  }
}

class ListCommandsTest : public AppOnScreenTest {
 protected:
  void PrepareJournal() override {
    journal.journal_dir = dir.path();
    journal.today = {16, 12, 2026};
  }

  void Store(store::Date date, const char* utf8, int8_t mood = 0) {
    store::EntryRecord entry;
    entry.date = date;
    entry.text = Cp(utf8);
    entry.mood = mood;
    store::Status status = store::SaveEntry(journal.Context(), entry);
    ASSERT_TRUE(status.ok()) << status.Describe();
  }

  // The items of the first list window with this title.
  std::vector<std::string> ListLines(const std::string& title) const {
    std::vector<std::string> lines;
    app->desktop()->forEach([&](tk::View* view) {
      auto* window = dynamic_cast<lists::DayListWindow*>(view);
      if (window && window->title() == title && lines.empty()) lines = window->list()->items();
    });
    return lines;
  }

  // The windows of the desktop with this title.
  int WindowsTitled(const std::string& title) const {
    int count = 0;
    app->desktop()->forEach([&](tk::View* view) {
      auto* window = dynamic_cast<tk::Window*>(view);
      if (window && window->title() == title) ++count;
    });
    return count;
  }

  bool Showed(const std::string& utf8) const { return terminal.FirstShowing(utf8); }

  TempDirectory dir;
};

TEST_F(ListCommandsTest, MessagesWhenThereIsNothingToList) {
  terminal.pushKey(tk::key::Enter);  // closes the message
  YearListCommand(*app);
  terminal.pushKey(tk::key::Enter);
  TotalListCommand(*app);
  FindTermCommand(*app);  // no year: no dialog, no message
  EXPECT_TRUE(Showed("noch keine Einträge")) << terminal.screens.back().text();
  EXPECT_TRUE(Showed("Es wurden keine Einträge")) << terminal.screens.back().text();
  EXPECT_FALSE(Showed("Finde Begriff"));
  EXPECT_EQ(WindowsTitled("Jahresliste") + WindowsTitled("Gesamtliste"), 0);
}

TEST_F(ListCommandsTest, YearWithEmptyEntriesOnly) {
  Store({6, 3, 1994}, "", 7);  // a mood, but no text
  terminal.pushKey(tk::key::Enter);  // chooses 1994
  terminal.pushKey(tk::key::Enter);  // closes the message
  YearListCommand(*app);
  EXPECT_TRUE(Showed("Jahre"));
  EXPECT_TRUE(Showed("Alle Einträge dieses Jahres sind")) << terminal.screens.back().text();
  EXPECT_EQ(WindowsTitled("Jahresliste"), 0);
}

TEST_F(ListCommandsTest, YearListOpensTheChosenDayOnceAndBringsItForward) {
  Store({5, 3, 1994}, "Frühling");
  Store({15, 4, 1994}, "April");
  Store({2, 1, 1995}, "Neujahr");
  terminal.typeText("995");  // matched from the second character on
  terminal.pushKey(tk::key::Enter);  // 1995
  YearListCommand(*app);
  terminal.pushKey(tk::key::Enter);  // opens 02.01.1995
  app->run();
  terminal.pushKey(tk::key::Enter);  // 1994
  YearListCommand(*app);
  terminal.pushKey(tk::key::Down);
  terminal.pushKey(tk::key::Enter);  // opens 15.04.1994
  // The second list's first line, 05.03.1994, stays where the list is.
  terminal.pushDoubleClick(3, 2);
  terminal.pushDoubleClick(3, 3);  // 15.04.1994 again: no second window
  app->run();

  EXPECT_EQ(WindowsTitled("Jahresliste"), 2);
  EXPECT_EQ(app->dayWindows().OpenCount(), 3);
  EntryWindow* april = app->dayWindows().FindOpenDay(store::DayNumberOf(15, 4, 1994));
  ASSERT_NE(april, nullptr);
  EXPECT_NE(app->dayWindows().FindOpenDay(store::DayNumberOf(2, 1, 1995)), nullptr);
  EXPECT_NE(app->dayWindows().FindOpenDay(store::DayNumberOf(5, 3, 1994)), nullptr);
  // Chosen last, the open April window came to the front.
  EXPECT_EQ(app->desktop()->current(), april);
}

TEST_F(ListCommandsTest, TotalListBeforeWhichOpenWindowsSave) {
  Store({2, 1, 1995}, "Neujahr");
  app->dayWindows().OpenDay({31, 12, 1994});
  EntryWindow* open = app->dayWindows().FindOpenDay(store::DayNumberOf(31, 12, 1994));
  ASSERT_NE(open, nullptr);
  terminal.typeText("Silvester");
  app->run();
  terminal.record_flushes = true;
  TotalListCommand(*app);
  terminal.screens.push_back(testing::TakeScreen(terminal));
  ASSERT_EQ(WindowsTitled("Gesamtliste"), 1);
  const testing::Screen& last = terminal.screens.back();
  // The typed day was saved before the list was built, and sorts first.
  EXPECT_NE(last.rows[2].find("31.12.1994 (Samstag)"), std::string::npos) << last.text();
  EXPECT_NE(last.rows[3].find("02.01.1995 (Montag)"), std::string::npos) << last.text();
  // The window fills the left of the desktop: columns 0 to 27, screen rows
  // 1 to 23, its scroll bar in column 26.
  ExpectPlaced(last, {{1, 0, "╔"}, {23, 27, "╝"}, {2, 2, "31.12.1994"}, {2, 26, "▲"},
                      {22, 26, "▼"}});
  EXPECT_TRUE(Showed("Einträge werden gelesen."));
}

TEST_F(ListCommandsTest, SearchDialog) {
  Store({5, 3, 1994}, "Im MAI war es warm");
  Store({2, 5, 1995}, "Der Mai beginnt");
  Store({3, 5, 1995}, "Regen");
  Store({4, 5, 1995}, "mai, mai, mai");

  // Enter in the year list ends the dialog at once: with the term still
  // empty nothing is searched.
  terminal.pushKey(tk::key::Enter);
  FindTermCommand(*app);
  const testing::Screen* dialog = terminal.FirstShowing("Finde Begriff");
  ASSERT_NE(dialog, nullptr);
  const std::vector<Placed> placed = {
      {5, 9, "╔"},   {18, 69, "╝"},        {7, 12, "Jahr, in dem gesucht wird:"},
      {7, 41, "1994"}, {8, 41, "1995"}, {7, 66, "▲"}, {12, 66, "▼"}, {14, 12, "Suchbegriff:"},
  };
  ExpectPlaced(*dialog, placed);
  EXPECT_EQ(WindowsTitled("Suchergebnis"), 0);
  EXPECT_FALSE(Showed("Suchbegriff konnte nicht"));

  // The year by typing, then the term; Enter in the term field moves on to
  // "Ok", and Enter presses it.
  terminal.typeText("995");
  terminal.pushKey(tk::key::Tab);
  terminal.typeText("mai");
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);
  FindTermCommand(*app);
  EXPECT_EQ(ListLines("Suchergebnis"),
            (std::vector<std::string>{"02.05.1995 (Dienstag)", "04.05.1995 (Donnerstag)"}));

  // A term that is nowhere in the first year.
  terminal.pushKey(tk::key::Tab);
  terminal.typeText("Schnee");
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);  // closes the message
  FindTermCommand(*app);
  EXPECT_TRUE(Showed("Suchbegriff konnte nicht")) << terminal.screens.back().text();
  EXPECT_EQ(WindowsTitled("Suchergebnis"), 1);
}

TEST_F(ListCommandsTest, AReadErrorNamesTheFileAndOpensNoList) {
  Store({5, 3, 1994}, "Frühling");
  store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
  // The directory search succeeds, the index file's first read fails.
  failing.FailOperation(3, EIO, true);
  journal.files = &failing;
  terminal.pushKey(tk::key::Enter);  // closes the error box
  TotalListCommand(*app);
  journal.files = &velmo::testing::TestFiles();
  const testing::Screen* error = terminal.FirstShowing("Error");
  ASSERT_NE(error, nullptr) << terminal.screens.back().text() << "\n" << failing.log().size();
  EXPECT_TRUE(error->contains("VLM_1994.IDX")) << error->text();
  EXPECT_EQ(WindowsTitled("Gesamtliste"), 0);
}

// Prints in a directory of its own, which is the current directory while
// the test runs.
class PrintCommandTest : public ListCommandsTest {
 protected:
  void SetUp() override {
    ListCommandsTest::SetUp();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    previous_directory = here;
    ASSERT_EQ(chdir(output_dir.path().c_str()), 0);
    const char* path = getenv("PATH");
    previous_path = path ? path : "";
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previous_directory.c_str()), 0);
    setenv("PATH", previous_path.c_str(), 1);
    ListCommandsTest::TearDown();
  }

  // Types the dialog's four fields (the file replaces "PRN" when given)
  // and presses "Ok".
  void Print(const char* start, const char* end, const char* margin, const char* file = nullptr,
             bool close_message = false) {
    terminal.typeText(start);
    terminal.pushKey(tk::key::Enter);
    terminal.typeText(end);
    terminal.pushKey(tk::key::Enter);
    terminal.typeText(margin);
    terminal.pushKey(tk::key::Enter);
    if (file) terminal.typeText(file);
    terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::Enter);
    if (close_message) terminal.pushKey(tk::key::Enter);
    PrintCommand(*app);
  }

  // A spooler stand-in on PATH: writes its input to `output`, exits with
  // `exit_code`.
  void FakeSpooler(const std::string& output, int exit_code) {
    std::string script = spooler_dir.path() + "lp";
    WriteFileBytes(script, "#!/bin/sh\n/bin/cat > '" + output + "'\nexit " +
                               std::to_string(exit_code) + "\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    setenv("PATH", spooler_dir.path().c_str(), 1);
  }

  void StoreTwoDays() {
    Store({5, 3, 1994}, "Erste Zeile\r\nÄrger", -3);
    Store({6, 3, 1994}, "", 4);  // a mood only: not printed
    Store({7, 3, 1994}, "Kurz", 10);
  }

  // What StoreTwoDays prints with a margin of two.
  std::string TwoDaysPrinted() const {
    const std::string separator = "  " + std::string(70, '=') + "\r\n";
    return separator +
           Cp("  Tagebuch-Eintrag für den  5. 3.1994 (Stand: 16.12.2026), Stimmung:  -3\r\n") +
           separator + Cp("  Erste Zeile\r\n  Ärger") + "\r\n\r\n" + separator +
           Cp("  Tagebuch-Eintrag für den  7. 3.1994 (Stand: 16.12.2026), Stimmung:  10\r\n") +
           separator + "  Kurz";
  }

  TempDirectory output_dir{store::testing::kOnDisk};
  TempDirectory spooler_dir{store::testing::kOnDisk};  // the spooler is a real program
  std::string previous_directory;
  std::string previous_path;
};

TEST_F(PrintCommandTest, WritesTheRangeToAPrivateFile) {
  StoreTwoDays();
  WriteFileBytes(output_dir / "DRUCK.TXT", "alter Inhalt, der verschwindet");
  Print("1.3.1994", "31.3.1994", "2", "DRUCK.TXT");
  const testing::Screen* dialog = terminal.FirstShowing("Druck-Einstellungen");
  ASSERT_NE(dialog, nullptr);
  // The dialog's frame is at columns 23 to 55, screen rows 7 to 17; a
  // label's text and a field's text begin one column into their places.
  const std::vector<Placed> placed = {
      {7, 23, "╔"},  {17, 55, "╝"},  {9, 27, "Drucken von:"}, {10, 27, "Drucken bis:"},
      {12, 27, "Linker Rand:"}, {13, 27, "Ausgabedatei:"}, {13, 42, "PRN"},
  };
  ExpectPlaced(*dialog, placed);
  EXPECT_EQ(ReadFileBytes(output_dir / "DRUCK.TXT"), TwoDaysPrinted());

  Print("1.3.1994", "31.3.1994", "", "NEU.TXT");
  struct stat status {};
  ASSERT_EQ(stat((output_dir / "NEU.TXT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_FALSE(Showed("Fehler")) << terminal.screens.back().text();
}

TEST_F(PrintCommandTest, InvalidDatesAndAFileThatCannotBeCreated) {
  struct Case {
    const char* start;
    const char* end;
    const char* file;
    const char* message;  // a part of it, as one row of the box shows it
  };
  const Case cases[] = {
      {"", "31.3.1994", "A.TXT", "Das Startdatum ist ungültig."},
      {"1.3.1994", "31.2.1994", "B.TXT", "Das Enddatum ist ungültig."},
      {"1.3.1994", "31.3.1994", "NICHT/DA.TXT", "Beim Öffnen der Druckdatei"},
  };
  StoreTwoDays();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    terminal.screens.clear();
    Print(c.start, c.end, "", c.file, /*close_message=*/true);
    EXPECT_TRUE(Showed(c.message)) << terminal.screens.back().text();
  }
  // The file was created before the dates were read, and stays empty.
  EXPECT_TRUE(store::testing::PathExists(output_dir / "A.TXT"));
  EXPECT_EQ(ReadFileBytes(output_dir / "B.TXT"), "");
}

// Every file of the journal folder with its bytes, and what kind of entry
// each other name is: a refused print must leave all of it as it was.
std::map<std::string, std::string> EntriesOfFolder(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      contents[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      contents[name] = ReadFileBytes(entry.path().string());
    } else {
      contents[name] = "other";
    }
  }
  return contents;
}

// The print file's name is taken in the current folder, which is the
// journal folder when VELMO is started there: a file of the journal, in
// any of its forms and by any way to the folder, is refused with a box that
// names it, and keeps its bytes; so are a symbolic link, a device, a fifo
// and a folder. A file of another name in the journal folder is printed.
TEST_F(PrintCommandTest, AFileOfTheJournalALinkOrADeviceIsRefusedAndKeepsItsBytes) {
  const std::string journal_dir = output_dir / "J/";
  ASSERT_TRUE(std::filesystem::create_directories(journal_dir + "U"));
  journal.journal_dir = journal_dir;
  StoreTwoDays();
  WriteFileBytes(journal_dir + "VELMO.INI", "[VELMO]\r\nAutoSave=1\r\n");
  WriteFileBytes(journal_dir + "VELMO.LCK", "");
  WriteFileBytes(journal_dir + "03_1994.TMP", "halb");
  ASSERT_EQ(symlink(journal_dir.c_str(), (journal_dir + "L").c_str()), 0);  // a link to the folder
  WriteFileBytes(output_dir / "echt.txt", "echt");
  ASSERT_EQ(symlink((output_dir / "echt.txt").c_str(), (output_dir / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", (output_dir / "VOLL").c_str()), 0);
  ASSERT_EQ(mkfifo((output_dir / "FIFO").c_str(), 0600), 0);
  // A device of its own (the null device's numbers), never the system's:
  // should the refusal fail, only this copy is hit. Making one needs root.
  const bool have_device =
      mknod((output_dir / "GERAET").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::string journal_file = "die Datei gehört zum Tagebuch.";
  struct Case {
    std::string folder;  // the current folder
    std::string file;    // as typed, at most 12 characters
    std::string reason;
  };
  std::vector<Case> cases = {
      {journal_dir, "VLM_1994.IDX", journal_file},
      {journal_dir, "03_1994.TXT", journal_file},
      {journal_dir, "vlm_1994.idx", journal_file},
      {journal_dir, "VELMO.INI", journal_file},
      {journal_dir, "VELMO.LCK", journal_file},
      {journal_dir, "03_1994.TMP", journal_file},
      {journal_dir, "12_2026.TXT", journal_file},  // a month that has no file yet
      {journal_dir, "L/VELMO.INI", journal_file},
      {journal_dir + "U", "../VELMO.INI", journal_file},
      {output_dir.path(), "J/VELMO.INI", journal_file},
      {output_dir.path(), "LINK.TXT", "das ist ein symbolischer Link."},
      {output_dir.path(), "VOLL", "das ist ein symbolischer Link."},
      {output_dir.path(), "FIFO", "das ist keine gewöhnliche Datei."},
      {output_dir.path(), "J", "das ist ein Ordner."},
  };
  if (have_device) cases.push_back({output_dir.path(), "GERAET", "das ist keine gewöhnliche Datei."});
  const auto journal_before = EntriesOfFolder(journal_dir);
  const auto output_before = EntriesOfFolder(output_dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.file);
    ASSERT_EQ(chdir(c.folder.c_str()), 0);
    terminal.screens.clear();
    Print("1.3.1994", "31.3.1994", "", c.file.c_str(), /*close_message=*/true);
    const testing::Screen* box = terminal.FirstShowing("Die Ausgabe nach " + c.file + " wird verweigert:");
    EXPECT_NE(box, nullptr) << terminal.screens.back().text();
    if (box) {
      EXPECT_TRUE(box->contains(c.reason)) << box->text();
      EXPECT_TRUE(box->contains("Error")) << box->text();
    }
    EXPECT_TRUE(EntriesOfFolder(journal_dir) == journal_before);
    EXPECT_TRUE(EntriesOfFolder(output_dir.path()) == output_before);
  }
  if (have_device) {
    struct stat device {};
    ASSERT_EQ(stat((output_dir / "GERAET").c_str(), &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
  // The days are all there.
  store::EntryRecord entry;
  entry.date = {5, 3, 1994};
  ASSERT_TRUE(store::LoadEntry(journal.Context(), entry).ok());
  EXPECT_EQ(entry.text, Cp("Erste Zeile\r\nÄrger"));

  // Any other name in the journal folder is an ordinary print file.
  ASSERT_EQ(chdir(journal_dir.c_str()), 0);
  terminal.screens.clear();
  Print("1.3.1994", "31.3.1994", "2", "DRUCK.TXT");
  EXPECT_EQ(ReadFileBytes(journal_dir + "DRUCK.TXT"), TwoDaysPrinted());
  EXPECT_FALSE(Showed("Error")) << terminal.screens.back().text();
}

// The output file goes through the journal's file layer, so that every
// operation on it can fail: opening it shows the open error, a write or the
// close names the file, and the store's own reads are not disturbed.
TEST_F(PrintCommandTest, EveryFailingOperationOnTheOutputFileIsShown) {
  StoreTwoDays();
  store::FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  journal.files = &counting;
  Print("1.3.1994", "31.3.1994", "2", "DRUCK.TXT");
  journal.files = &velmo::testing::TestFiles();
  ASSERT_EQ(ReadFileBytes(output_dir / "DRUCK.TXT"), TwoDaysPrinted());
  std::vector<std::string> operations = counting.log();

  int checked = 0;
  for (size_t i = 0; i < operations.size(); ++i) {
    const std::string& operation = operations[i];
    if (operation.find("DRUCK.TXT") == std::string::npos) continue;
    SCOPED_TRACE(operation);
    ++checked;
    // The print is written beside the file and renamed over it: looking
    // at the file and creating the new one are its opening.
    const bool opening = operation.rfind("open ", 0) == 0 || operation.rfind("inspect ", 0) == 0;
    store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
    failing.FailOperation(static_cast<int>(i + 1), ENOSPC, false);
    journal.files = &failing;
    terminal.screens.clear();
    Print("1.3.1994", "31.3.1994", "2", "DRUCK.TXT", /*close_message=*/true);
    journal.files = &velmo::testing::TestFiles();
    ASSERT_EQ(failing.log().at(i), operation + " (failed)");
    if (opening) {
      EXPECT_TRUE(Showed("Beim Öffnen der Druckdatei")) << terminal.screens.back().text();
    } else {
      const testing::Screen* error = terminal.FirstShowing("Beim Drucken ist ein");
      ASSERT_NE(error, nullptr) << terminal.screens.back().text();
      EXPECT_TRUE(error->contains("DRUCK.TXT")) << error->text();
      EXPECT_TRUE(error->contains("No space left on device")) << error->text();
    }
  }
  EXPECT_GE(checked, 3);  // the open, at least one write, the close
}

TEST_F(PrintCommandTest, ThePrinterIsTheSpoolersInput) {
  StoreTwoDays();
  std::string spooled = spooler_dir / "spooled";
  FakeSpooler(spooled, 0);
  Print("1.3.1994", "31.3.1994", "2");  // the output file stays "PRN"
  EXPECT_EQ(ReadFileBytes(spooled), TwoDaysPrinted());
  EXPECT_FALSE(Showed("Fehler")) << terminal.screens.back().text();
  EXPECT_FALSE(store::testing::PathExists(output_dir / "PRN"));
}

TEST_F(PrintCommandTest, ASpoolerThatFailsOrIsMissing) {
  StoreTwoDays();
  // More than a pipe holds, so that a spooler that ends without reading
  // breaks the pipe while the print still writes.
  for (int day = 1; day <= 10; ++day) Store({day, 4, 1994}, std::string(8000, 'x').c_str());
  // One that reads everything and fails, and one that ends without reading
  // (the print must not die of the broken pipe).
  for (const char* script : {"/bin/cat > /dev/null\nexit 1\n", "exit 3\n"}) {
    SCOPED_TRACE(script);
    terminal.screens.clear();
    WriteFileBytes(spooler_dir / "lp", std::string("#!/bin/sh\n") + script);
    ASSERT_EQ(chmod((spooler_dir / "lp").c_str(), 0700), 0);
    setenv("PATH", spooler_dir.path().c_str(), 1);
    Print("1.3.1994", "30.4.1994", "", "prn", /*close_message=*/true);
    EXPECT_TRUE(Showed("Beim Drucken ist ein Fehler")) << terminal.screens.back().text();
  }

  terminal.screens.clear();
  setenv("PATH", output_dir.path().c_str(), 1);  // no spooler there
  Print("1.3.1994", "31.3.1994", "", nullptr, /*close_message=*/true);
  EXPECT_TRUE(Showed("Beim Öffnen der Druckdatei")) << terminal.screens.back().text();
}

}  // namespace
}  // namespace velmo
