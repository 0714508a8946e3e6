#include "app/journal_app.h"

#include <gtest/gtest.h>

#include <errno.h>

#include "app/app_palette.h"
#include "app/clock_view.h"
#include "app/notice_box.h"
#include "app_test_support.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_store.h"
#include "store/temp_directory.h"
#include "toolkit/core/desktop.h"
#include "toolkit/editor/editor.h"
#include "toolkit/help/help_file.h"
#include "toolkit/help/help_window.h"
#include "toolkit/core/window.h"
#include "windows/entry_window.h"
#include "shared/journal_commands.h"
#include "support/test_environment.h"

namespace velmo {
namespace {

using namespace store::testing;
using namespace testing;

class JournalAppTest : public AppOnScreenTest {
 protected:
  void PrepareJournal() override {
    journal.journal_dir = dir.path();
    journal.today = {16, 12, 2026};
    manual_and_help.help_dir = dir.path();
  }

  TempDirectory dir;
};

// The rows of each pull-down box, from its top frame down, as they stand on
// the screen below the menu bar.
struct MenuCase {
  int index;
  std::vector<std::string> rows;
};

TEST_F(JournalAppTest, MenuBarTitlesAndEveryMenuWithItsKeys) {
  const std::vector<MenuCase> cases = {
      {0,
       {"┌─────────────────────┐", "│ Speicherinformation │", "├─────────────────────┤",
        "│ Taschenrechner      │", "│ Über Velmo          │", "└─────────────────────┘"}},
      {1,
       {"┌─────────────────────────────┐", "│ Heute                ALT-F2 │",
        "│ Gestern                     │", "├─────────────────────────────┤",
        "│ Tag laden                F3 │", "│ Tag speichern            F2 │",
        "│ Alle Tage speichen  CTRL-F2 │", "└─────────────────────────────┘"}},
      {2,
       {"┌────────────────────┐", "│ Voriger Tag        │", "│ Nächster Tag       │",
        "├────────────────────┤", "│ Voriger Monat      │", "│ Nächster Monat     │",
        "├────────────────────┤", "│ Fernbedienung   F9 │", "└────────────────────┘"}},
      {3,
       {"┌───────────────────┐", "│ Jahresliste       │", "│ Gesamtliste       │",
        "├───────────────────┤", "│ Finde Begriff  F7 │", "└───────────────────┘"}},
      {4,
       {"┌─────────────────────┐", "│ Einstellungen    F8 │", "│ Passwort ändern     │",
        "├─────────────────────┤", "│ Reorganisieren      │", "│ Drucken             │",
        "└─────────────────────┘"}},
      {5, {"┌────────────────┐", "│ Handbuch lesen │", "└────────────────┘"}},
      {6, {"┌─────────────┐", "│ Ende  ALT-X │", "└─────────────┘"}},
  };
  terminal.pushKey(tk::key::F10);
  for (size_t i = 1; i < cases.size(); ++i) terminal.pushKey(tk::key::Right);
  terminal.pushKey(tk::key::Esc);
  app->run();

  EXPECT_EQ(terminal.screens.front().rows[0],
            "  ≡  Tag  Datum ändern  Suchen  Tagebuch  Dokumentation  Ende" + std::string(19, ' '));
  // Screen 0 is before F10; screen k shows menu k - 1.
  ASSERT_GE(terminal.screens.size(), cases.size() + 1);
  for (const MenuCase& menu : cases) {
    const Screen& screen = terminal.screens[menu.index + 1];
    for (size_t row = 0; row < menu.rows.size(); ++row) {
      EXPECT_NE(screen.rows[row + 1].find(menu.rows[row]), std::string::npos)
          << "menu " << menu.index << " row " << row << ": expected " << menu.rows[row] << "\n"
          << screen.text();
    }
  }
}

TEST_F(JournalAppTest, StatusLineKeysAndTheirCommands) {
  EXPECT_EQ(terminal.rowText(24), " Alt-X Ende  F1 Hilfe  F2 Speichern  CTRL-F2 Alle speichern" +
                                    std::string(21, ' '));
  // The hot parts are red on grey, the rest black on grey.
  EXPECT_EQ(terminal.cell(1, 24).attribute, 0x74);
  EXPECT_EQ(terminal.cell(7, 24).attribute, 0x70);
  // The save keys grey when their commands are disabled.
  app->disableCommand(cmSaveDay);
  app->disableCommand(cmSaveAll);
  EXPECT_EQ(terminal.cell(24, 24).attribute, 0x78);
  EXPECT_EQ(terminal.cell(40, 24).attribute, 0x78);
  EXPECT_EQ(terminal.cell(1, 24).attribute, 0x74);
}

TEST_F(JournalAppTest, DisabledManualCommandIsGrey) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    if (!enabled) app->disableCommand(cmReadManual);
    terminal.screens.clear();
    terminal.pushKey(tk::key::F10);
    for (int i = 0; i < 5; ++i) terminal.pushKey(tk::key::Right);
    terminal.pushKey(tk::key::Esc);
    terminal.pushKey(tk::key::AltX);
    app->run();
    const Screen* open = terminal.FirstShowing("Handbuch lesen");
    ASSERT_NE(open, nullptr);
    // "Handbuch lesen" starts at column 43 of row 2; its box's only item is
    // highlighted: black on green, or grey on green when disabled.
    EXPECT_EQ(open->attributes[2][44], enabled ? 0x20 : 0x28)
        << std::hex << int(open->attributes[2][44]);
  }
}

ClockTime fake_now{9, 5};
ClockTime FakeNow() { return fake_now; }

TEST_F(JournalAppTest, ClockWritesOnEveryTenthDrawWithLeadingZeros) {
  auto* clock = new ClockView(73, 0, &FakeNow);
  app->insertClock(clock);
  // Inserting it drew it once.
  EXPECT_EQ(clock->refreshCount(), 1);
  std::string bar = terminal.text(73, 0, 6);
  for (int draw = 2; draw <= 9; ++draw) {
    app->idle();
    EXPECT_EQ(terminal.text(73, 0, 6), bar) << "draw " << draw;
  }
  app->idle();
  EXPECT_EQ(clock->refreshCount(), 0);
  EXPECT_EQ(terminal.text(73, 0, 6), " 09:05");
  EXPECT_EQ(terminal.cell(74, 0).attribute, 0x70);

  fake_now = {23, 59};
  for (int draw = 1; draw <= 9; ++draw) app->idle();
  EXPECT_EQ(terminal.text(73, 0, 6), " 09:05");
  app->idle();
  EXPECT_EQ(terminal.text(73, 0, 6), " 23:59");
}

TEST_F(JournalAppTest, NoticeBoxCutsALineWiderThanTheBox) {
  auto* window = app->insertWindow(new tk::Window(tk::Rect(0, 0, 30, 10), "Tag", 1));
  {
    ShownNotice notice(*app, Cp("Alle Eintragungen werden gespeichert."), "",
                       Cp("Bitte warten Sie einen Moment !"));
    // Centred on the 80 x 25 screen: columns 22..56, rows 9..15.
    EXPECT_EQ(terminal.text(22, 9, 35), "┌───────────── Info ──────────────┐");
    // 37 characters: the first and last are cut, their neighbours cover
    // the frame.
    EXPECT_EQ(terminal.text(22, 11, 35), "lle Eintragungen werden gespeichert");
    EXPECT_EQ(terminal.text(22, 12, 35), "│                                 │");
    EXPECT_EQ(terminal.text(22, 13, 35), "│ Bitte warten Sie einen Moment ! │");
    EXPECT_EQ(terminal.text(22, 15, 35), "└─────────────────────────────────┘");
    EXPECT_EQ(terminal.cell(30, 13).attribute, 0x1E);
    // The window behind keeps the focus.
    EXPECT_TRUE(window->focused());
  }
  app->run();  // deletes the closed box
  EXPECT_EQ(terminal.text(22, 9, 35).find("Info"), std::string::npos);
  EXPECT_TRUE(window->focused());
}

TEST_F(JournalAppTest, SaveCommandsShowTheirNoticeWhileTheyRun) {
  terminal.record_flushes = true;
  app->putEvent(tk::Event::Message(tk::ev::Command, cmSaveDay));
  app->putEvent(tk::Event::Message(tk::ev::Command, cmSaveAll));
  terminal.pushKey(tk::key::AltX);
  app->run();
  for (const char* line : {"Die Eintragung wird gespeichert.", "lle Eintragungen werden gespeichert"}) {
    const Screen* notice = terminal.FirstShowing(line);
    ASSERT_NE(notice, nullptr) << line;
    EXPECT_TRUE(notice->contains("│ Bitte warten Sie einen Moment ! │")) << notice->text();
  }
  EXPECT_FALSE(terminal.screens.back().contains("Bitte warten"));
}

TEST_F(JournalAppTest, ReorganiseCompactsTheStoreUnderItsNotice) {
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(journal.Context()));
  ASSERT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Erster VersuchZweiter");

  terminal.record_flushes = true;
  app->putEvent(tk::Event::Message(tk::ev::Command, cmReorganise));
  terminal.pushKey(tk::key::AltX);
  app->run();
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Zweiter");
  EXPECT_NE(terminal.FirstShowing("Die Datenbank wird reorganisiert."), nullptr);
  EXPECT_EQ(terminal.FirstShowing("Error"), nullptr);
}

TEST_F(JournalAppTest, ReorganiseFailureShowsTheFileAndKeepsRunning) {
  store::StoreContext context = journal.Context();
  store::EntryRecord entry;
  entry.date = {3, 12, 2026};
  entry.text = "Eintrag";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
  failing.FailOperation(1, EIO, true);
  journal.files = &failing;
  app->putEvent(tk::Event::Message(tk::ev::Command, cmReorganise));
  terminal.pushKey(tk::key::Enter);  // closes the error box
  terminal.pushKey(tk::key::AltX);
  // No reader waits behind the box.
  bool pass_at_box = false;
  terminal.on_wait = [&] {
    if (terminal.screens.back().contains("Error")) pass_at_box = testing::PassRunning(dir.path());
  };
  EXPECT_EQ(app->run(), tk::cm::Quit);
  terminal.on_wait = nullptr;
  journal.files = &velmo::testing::TestFiles();
  const Screen* error = terminal.FirstShowing("Error");
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->contains("Input/output error")) << error->text();
  EXPECT_FALSE(pass_at_box);
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Eintrag");
}

TEST_F(JournalAppTest, ReorganiseRunsUnderThePassLock) {
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(journal.Context()));
  testing::PassWatchingFileSystem watching(dir.path());
  journal.files = &watching;
  app->putEvent(tk::Event::Message(tk::ev::Command, cmReorganise));
  terminal.pushKey(tk::key::AltX);
  app->run();
  journal.files = &velmo::testing::TestFiles();
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Zweiter");
  EXPECT_GE(watching.inside_pass, 2);  // written and renamed
  EXPECT_EQ(watching.outside_pass, 0);
  EXPECT_FALSE(testing::PassRunning(dir.path()));
}

TEST_F(JournalAppTest, FailingSaveBeforeAReorganisationShowsItsErrorWithoutTheNotice) {
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(journal.Context()));
  const std::string month = ReadFileBytes(dir / "12_2026.TXT");

  const std::string typed = Cp("Geht nicht verloren");
  store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
  // Another month file than the one the reorganisation would compact.
  ASSERT_NO_FATAL_FAILURE(OpenDayWhoseSaveFails({16, 11, 2026}, typed, failing));

  terminal.record_flushes = true;
  app->putEvent(tk::Event::Message(tk::ev::Command, cmReorganise));
  terminal.pushKey(tk::key::Enter);  // closes the save's error box
  terminal.pushKey(tk::key::AltX);
  app->run();
  journal.files = &velmo::testing::TestFiles();

  const Screen* error = terminal.FirstShowing("No space left on device");
  ASSERT_NE(error, nullptr) << terminal.screens.back().text();
  EXPECT_TRUE(error->contains("konnte nicht gespeichert werden.")) << error->text();
  // The command stopped at the failed save: no notice at any time, and the
  // dead space of the month is still there.
  EXPECT_EQ(terminal.FirstShowing("Die Datenbank wird reorganisiert."), nullptr);
  for (const Screen& screen : terminal.screens) {
    EXPECT_FALSE(screen.contains("Bitte warten Sie einen Moment !")) << screen.text();
  }
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), month);
  // The save at the end kept the text.
  store::EntryRecord kept;
  kept.date = {16, 11, 2026};
  ASSERT_TRUE(store::LoadEntry(journal.Context(), kept).ok());
  EXPECT_EQ(kept.text, typed);
}

TEST(AppPalette, HelpWindowColoursInEveryScreenMode) {
  struct Case {
    tk::ScreenMode mode;
    std::vector<uint8_t> help;
    uint8_t clock;
  };
  const Case cases[] = {
      {tk::ScreenMode::Colour, {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E}, 0x70},
      {tk::ScreenMode::BlackWhite, {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70}, 0x70},
      {tk::ScreenMode::Monochrome, {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70}, 0x07},
  };
  for (const Case& c : cases) {
    const tk::Palette& palette = AppPalette(c.mode);
    ASSERT_EQ(palette.size(), 135) << int(c.mode);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(palette[128 + i], c.help[i]) << int(c.mode) << " " << i;
    // The clock's colour 2: the menu bar's normal text.
    EXPECT_EQ(palette[2], c.clock) << int(c.mode);
    // The rest is the toolkit's.
    EXPECT_EQ(palette[1], tk::StandardApplicationPalette(c.mode)[1]);
    EXPECT_EQ(palette[40], tk::StandardApplicationPalette(c.mode)[40]);
  }
}

// A window that notes the commands and program messages that reach it.
class RecordingWindow : public tk::Window {
 public:
  RecordingWindow() : tk::Window(tk::Rect(0, 0, 40, 10), "Tag", 1) {}
  struct Seen {
    tk::EventClass what;
    tk::Command command;
  };
  std::vector<Seen> seen;
  void handleEvent(tk::Event& event) override {
    if (event.isCommand() || event.isProgramMessage()) {
      seen.push_back({event.what, event.message.command});
    }
    tk::Window::handleEvent(event);
  }
};

TEST_F(JournalAppTest, DayCommandsReachTheFocusedWindowAsProgramMessages) {
  auto* window = new RecordingWindow();
  app->insertWindow(window);
  for (tk::Command command : {cmPrevDay, cmNextDay, cmPrevMonth, cmNextMonth, cmSaveDay, cmSaveAll}) {
    app->putEvent(tk::Event::Message(tk::ev::Command, command));
  }
  terminal.pushKey(tk::key::AltX);
  app->run();
  std::vector<tk::Command> messages;
  for (const RecordingWindow::Seen& seen : window->seen) {
    // The journal's commands themselves never reach a window.
    EXPECT_FALSE(seen.what == tk::ev::Command && seen.command >= cmSaveDay &&
                 seen.command != tk::cm::Quit)
        << "command " << seen.command;
    if (seen.what == tk::ev::ProgramMessage) messages.push_back(seen.command);
  }
  EXPECT_EQ(messages, (std::vector<tk::Command>{cmPrevDay, cmNextDay, cmPrevMonth, cmNextMonth,
                                                cmDoSaveDay, cmDoSaveAll}));
  // The notice boxes of the save commands are gone again.
  for (tk::View* view : app->subviews()) EXPECT_EQ(dynamic_cast<tk::Window*>(view), nullptr);
}

// A window that notes, each time it is asked to agree to the end of the
// program, whether it was told that nobody is there to answer.
class QuitWitness : public tk::Window {
 public:
  QuitWitness() : tk::Window(tk::Rect(0, 0, 40, 10), "Tag", 1) {}
  std::vector<bool> told_unattended;
  bool valid(tk::Command command) override {
    if (command == tk::cm::Quit || command == cmUnattendedQuit) {
      told_unattended.push_back(command == cmUnattendedQuit);
    }
    return tk::Window::valid(command);
  }
};

TEST_F(JournalAppTest, InterruptQuitsUnattendedAndKeepsTheSetting) {
  auto* window = new QuitWitness();
  app->insertWindow(window);
  terminal.pushInterrupt();
  EXPECT_EQ(app->run(), tk::cm::Quit);
  EXPECT_EQ(window->told_unattended, std::vector<bool>{true});
  EXPECT_FALSE(journal.settings.auto_save());
}

TEST_F(JournalAppTest, QuitByKeyAsksTheWindowsAsTheSettingsSay) {
  auto* window = new QuitWitness();
  app->insertWindow(window);
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(app->run(), tk::cm::Quit);
  EXPECT_EQ(window->told_unattended, std::vector<bool>{false});
}

// With automatic saving off, an interrupt still saves what was typed, and
// without a question (a question would wait for the end of the script and
// then be answered "no").
TEST_F(JournalAppTest, InterruptSavesTypedTextWithoutAQuestion) {
  ASSERT_FALSE(journal.settings.auto_save());
  ASSERT_TRUE(app->dayWindows().OpenDay(journal.today));
  terminal.typeText("Unterbrochen");
  terminal.pushInterrupt();
  EXPECT_EQ(app->run(), tk::cm::Quit);
  store::EntryRecord entry;
  entry.date = journal.today;
  ASSERT_TRUE(store::LoadEntry(journal.Context(), entry).ok());
  EXPECT_EQ(entry.text, "Unterbrochen");
  EXPECT_EQ(terminal.FirstShowing("gesichert"), nullptr);
  EXPECT_FALSE(journal.settings.auto_save());
}

// An interrupt after the text was saved writes nothing more: no second copy
// of the block and no new last-edit date for an edit nobody made.
TEST_F(JournalAppTest, InterruptAfterASaveWritesNothingMore) {
  ASSERT_TRUE(app->dayWindows().OpenDay(journal.today));
  terminal.typeText("Gesichert");
  terminal.pushKey(tk::key::F2);
  terminal.pushIdle();
  terminal.pushInterrupt();
  EXPECT_EQ(app->run(), tk::cm::Quit);
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Gesichert");
}

// Typed or pasted as a terminal sends it: typographic characters are stored
// in their plain forms, the euro sign as 0xD5; a character no text can hold
// is refused with a beep and a note on the status line, and the rest of
// the text still comes in.
TEST_F(JournalAppTest, TypedTextKeepsTheEuroSignAndThePlainFormsOfTypographicCharacters) {
  ASSERT_TRUE(app->dayWindows().OpenDay(journal.today));
  terminal.pushTerminalBytes("Preis 5 € „gut“ – fein…\r„Hallo“ 😀kostet 5 € – «gut» café naïve");
  terminal.pushKey(tk::key::F2);
  terminal.pushIdle();
  terminal.advanceMilliseconds(4000);  // the note goes after a few seconds
  terminal.pushIdle();
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(app->run(), tk::cm::Quit);
  store::EntryRecord entry;
  entry.date = journal.today;
  ASSERT_TRUE(store::LoadEntry(journal.Context(), entry).ok());
  EXPECT_EQ(entry.text,
            "Preis 5 \xD5 \"gut\" - fein...\r\n"
            "\"Hallo\" kostet 5 \xD5 - \xAEgut\xAF caf\x82 na\x8Bve");
  EXPECT_EQ(terminal.beeps(), 1);
  const testing::Screen* noted = terminal.FirstShowing("Zeichen U+1F600 ist im Zeichensatz nicht vorhanden");
  ASSERT_NE(noted, nullptr) << terminal.screens.back().text();
  EXPECT_TRUE(noted->contains("Preis 5 € \"gut\" - fein...")) << noted->text();
  EXPECT_FALSE(terminal.screens.back().contains("Zeichen U+1F600")) << terminal.screens.back().text();
  EXPECT_TRUE(terminal.screens.back().rows[24].find("Speichern") != std::string::npos)
      << terminal.screens.back().text();
}

// A save that fails on the way out of an interrupt cannot be helped: its
// error box ends at once, nobody is asked, and the end goes on.
TEST_F(JournalAppTest, InterruptWithAFailingSaveAsksNothingAndEnds) {
  ASSERT_TRUE(app->dayWindows().OpenDay(journal.today));
  terminal.typeText("Kein Platz");
  terminal.pushInterrupt();
  store::FaultInjectingFileSystem failing(*journal.files);
  failing.FailOperation(1, EIO, true);
  store::FileSystem* files = journal.files;
  journal.files = &failing;
  terminal.record_flushes = true;
  EXPECT_EQ(app->run(), tk::cm::Quit);
  journal.files = files;
  EXPECT_NE(terminal.FirstShowing("konnte nicht gespeichert"), nullptr);
  EXPECT_EQ(terminal.FirstShowing("gesichert"), nullptr);
}

// Help files made for the tests: one topic for context 5.
void WriteHelpFile(const std::string& path) {
  tk::HelpTopic settings;
  settings.lines = {Cp("Einstellungen"), "", Cp("Hier stellen Sie das Tagebuch ein.")};
  WriteFileBytes(path, tk::EncodeHelpFile({settings}, {{5, 0}}));
}

TEST_F(JournalAppTest, HelpShowsTheTopicOfTheHighlightedMenuItem) {
  WriteHelpFile(dir / "VELMO2.HLP");
  // Tagebuch, whose first item "Einstellungen" has help context 5.
  terminal.pushKey(tk::key::F10);
  for (int i = 0; i < 4; ++i) terminal.pushKey(tk::key::Right);
  terminal.pushKey(tk::key::F1);
  terminal.pushKey(tk::key::Esc);
  terminal.pushKey(tk::key::Esc);
  app->run();
  const Screen* help = terminal.FirstShowing("═ Hilfe ═");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->contains("Hier stellen Sie das Tagebuch ein.")) << help->text();
}

TEST_F(JournalAppTest, HelpWithoutATopicSaysSoAndOpensOnlyOnce) {
  WriteHelpFile(dir / "VELMO2.HLP");
  terminal.pushKey(tk::key::F1);
  terminal.pushKey(tk::key::F1);  // inside the help window: no second one
  terminal.pushKey(tk::key::Esc);
  terminal.pushKey(tk::key::F1);  // a new request after closing opens it again
  terminal.pushKey(tk::key::Esc);
  std::vector<size_t> help_windows;
  terminal.on_wait = [&] {
    size_t count = 0;
    for (tk::View* view : app->subviews()) count += dynamic_cast<tk::HelpWindow*>(view) != nullptr;
    help_windows.push_back(count);
  };
  app->run();
  for (size_t count : help_windows) EXPECT_LE(count, 1u);
  int opened = 0;
  bool showing = false;
  for (const Screen& screen : terminal.screens) {
    bool now = screen.contains("═ Hilfe ═");
    if (now && !showing) ++opened;
    showing = now;
    if (now) {
      EXPECT_TRUE(screen.contains(" Zu diesem Thema ist keine Hilfe verfügbar.")) << screen.text();
    }
  }
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(app->helpShowing());
}

TEST_F(JournalAppTest, HelpFileMissingOrDamagedGivesAnErrorBox) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    if (damaged) WriteFileBytes(dir / "VELMO2.HLP", "VHLP but nothing else");
    terminal.screens.clear();
    terminal.pushKey(tk::key::F1);
    terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::AltX);
    app->run();
    const Screen* error = terminal.FirstShowing("Fehler beim Öffnen der Hilfe-Datei");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->contains("Error"));
    EXPECT_EQ(terminal.FirstShowing("═ Hilfe ═"), nullptr);
  }
}

}  // namespace
}  // namespace velmo
