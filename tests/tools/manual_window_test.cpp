#include "tools/manual_window.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/widgets/terminal_view.h"
#include "tools/tools_fixture.h"

namespace velmo {
namespace {

using testing::Cp;
using testing::ToolsTest;

constexpr char kNotFound[] = "Der Suchtext wurde nicht gefunden !";

// Enough lines after the text for every line of it to become the top line.
std::string Filled(const std::string& text) {
  std::string filled = text;
  for (int i = 0; i < 30; ++i) filled += "-\r\n";
  return filled;
}

class ManualWindowTest : public ToolsTest {
 protected:
  ManualWindow* Manual() const {
    return FindManualWindow(const_cast<testing::ToolsProgram&>(program));
  }
  int Top() const { return Manual()->view()->delta().y; }
  // Ctrl-F1, the text, Enter to "Ok" and Enter to press it. The not-found
  // box, if it comes, is closed by one more key.
  void Search(const char* utf8, bool expect_box = false) {
    terminal.pushKey(tk::key::CtrlF1);
    // The field holds the last text, selected, so typing replaces it; an
    // empty search needs the field cleared.
    if (*utf8 == '\0') terminal.pushKey(tk::key::Del);
    terminal.typeText(utf8);
    terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::Enter);
    if (expect_box) terminal.pushKey(tk::key::Enter);
    Run();
  }
};

TEST_F(ManualWindowTest, OpensNarrowedToTheTextOverTheDesktopsHeight) {
  WriteManual("Erste Zeile\r\n\tZweite Zeile\r\n" + std::string(30, '-') + "\r\n");
  Command(cmReadManual);
  ManualWindow* manual = Manual();
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->title(), "VELMO.DOC");
  EXPECT_EQ(manual->number(), tk::kNoWindowNumber);
  // The widest line is 31 characters with its LF.
  EXPECT_EQ(manual->bounds(), tk::Rect(0, 0, 34, 23));
  EXPECT_EQ(manual->view()->limit(), (tk::Point{31, 3}));
  EXPECT_EQ(ViewText(manual, 0, 0, 34), "╔═[■]══════ VELMO.DOC ═══════[↑]═╗");
  EXPECT_EQ(ViewText(manual, 1, 1, 21), "Erste Zeile          ");
  EXPECT_EQ(ViewText(manual, 1, 2, 21), "        Zweite Zeile ");
}

TEST_F(ManualWindowTest, LongManualScrollsWithTheKeysAndEscCloses) {
  std::string file;
  for (int i = 0; i < 60; ++i) file += "Zeile " + std::to_string(i) + std::string(90, '.') + "\r\n";
  WriteManual(file);
  Command(cmReadManual);
  ManualWindow* manual = Manual();
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->bounds(), tk::Rect(0, 0, 80, 23));
  Key(tk::key::Down);
  Key(tk::key::PgDn);
  EXPECT_EQ(Top(), 1 + 20);
  Key(tk::key::Right);
  EXPECT_EQ(manual->view()->delta().x, 1);
  Key(tk::key::Esc);
  EXPECT_EQ(CountOnDesktop<ManualWindow>(), 0);
}

TEST_F(ManualWindowTest, OpeningAgainBringsTheOpenWindowForwardWithoutReading) {
  WriteManual("Handbuch\r\n");
  Command(cmReadManual);
  ManualWindow* manual = Manual();
  ASSERT_NE(manual, nullptr);
  Command(cmCalculator);
  ASSERT_NE(program.desktop()->current(), manual);
  store::testing::RemoveFile(program.manual_path);
  Command(cmReadManual);
  EXPECT_EQ(program.desktop()->current(), manual);
  EXPECT_EQ(program.desktop()->frontmost(), manual);
  EXPECT_EQ(CountOnDesktop<ManualWindow>(), 1);
  EXPECT_EQ(terminal.Seen("Error"), 0);
}

TEST_F(ManualWindowTest, RefusesWhenMemoryIsShortOrTheFileIsGone) {
  WriteManual("Handbuch\r\n");
  program.free_memory = [] { return uint64_t{65534}; };
  terminal.pushKey(tk::key::Enter);
  Command(cmReadManual);
  EXPECT_EQ(terminal.Seen("Zum Laden des Handbuchs ist zu"), 1);
  EXPECT_EQ(CountOnDesktop<ManualWindow>(), 0);

  program.free_memory = [] { return uint64_t{65535}; };
  store::testing::RemoveFile(program.manual_path);
  terminal.pushKey(tk::key::Enter);
  Command(cmReadManual);
  EXPECT_EQ(terminal.Seen("Das Handbuch konnte nicht gelesen werden."), 1);
  EXPECT_EQ(terminal.Seen("VELMO.DOC: No such file or directory"), 1);
  EXPECT_EQ(CountOnDesktop<ManualWindow>(), 0);
}

TEST_F(ManualWindowTest, SearchStartsBelowTheTopLineAndFindsTheNextOneEachTime) {
  WriteManual(
      Filled("Kapitel eins: Suchen\r\n"
             "nichts\r\n"
             "Wie man sucht: Suchen.\r\n"
             "nichts\r\n"
             "SUCHEN GROSS\r\n"));
  Command(cmReadManual);
  ASSERT_NE(Manual(), nullptr);
  Search("suche");
  EXPECT_EQ(Top(), 2);
  // The found line is the top line now, so the same text finds the next.
  Search("suche");
  EXPECT_EQ(Top(), 4);
  EXPECT_EQ(program.manual_search_text, "SUCHE");
  // Nothing below the last match, and no wrap to the start.
  Search("suche", true);
  EXPECT_EQ(Top(), 4);
  EXPECT_EQ(terminal.Seen(kNotFound), 1);
}

TEST_F(ManualWindowTest, MatchInTheFirstLineIsNotFoundOnTheFirstSearch) {
  WriteManual("Einleitung\r\nzweite Zeile\r\n");
  Command(cmReadManual);
  Search("einleitung", true);
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(terminal.Seen(kNotFound), 1);
}

TEST_F(ManualWindowTest, TextSplitByAWrapPointOrEmptyIsNotFound) {
  // The blank after the 78th column is where the line wraps.
  std::string file = std::string(70, 'x') + " Anfang Wortende hier\r\nzweite\r\ndritte\r\n";
  WriteManual(file);
  Command(cmReadManual);
  ASSERT_EQ(Manual()->view()->line(1), "Wortende hier");
  Search("Anfang Wortende", true);
  EXPECT_EQ(terminal.Seen(kNotFound), 1);
  Search("", true);
  EXPECT_EQ(terminal.Seen(kNotFound), 2);
  EXPECT_EQ(Top(), 0);
}

TEST_F(ManualWindowTest, UmlautsMatchInEitherCase) {
  WriteManual(Filled(Cp("Titel\r\nÄrger mit der Tür\r\nkein\r\närgerlich\r\nTÜREN\r\n")));
  Command(cmReadManual);
  Search("ärger");
  EXPECT_EQ(Top(), 1);
  EXPECT_EQ(program.manual_search_text, Cp("ÄRGER"));
  Search("ärger");
  EXPECT_EQ(Top(), 3);
  Search("tür");
  EXPECT_EQ(Top(), 4);
}

TEST_F(ManualWindowTest, SearchDialogOffersTheLastTextAndCancelLeavesAllAsItWas) {
  WriteManual("eins\r\nzwei\r\ndrei\r\n");
  Command(cmReadManual);
  Search("drei");
  ASSERT_EQ(Top(), 0);  // three lines fit, the view cannot scroll
  terminal.pushKey(tk::key::CtrlF1);
  terminal.typeText("zwei");
  terminal.pushKey(tk::key::Esc);
  Run();
  EXPECT_EQ(program.manual_search_text, "DREI");
  // The dialog: title, prompt, the field with the kept text, the buttons.
  bool shown = false;
  for (const tk::testing::Screen& screen : terminal.screens) {
    if (screen.contains("Suchtext eingeben") &&
        screen.contains("Geben Sie bitte den Text ein, nach dem gesucht werden soll:") &&
        screen.contains("║ Text=  DREI ") && screen.contains("Ok") && screen.contains("Cancel")) {
      shown = true;
    }
  }
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace velmo
