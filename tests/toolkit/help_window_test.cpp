/*
 * Drives HelpWindow on a test screen: a help source is compiled, read back as a HelpFile and shown
 * for a context number. After each key press or mouse click the tests check the terminal cells and
 * the state of the HelpViewer. HelpFixture builds a program on screen, inserts the window and
 * sends key events through the program's event handling. The constants give the screen cell of the
 * first text position and the attributes for plain text, for cross-references and for the selected
 * reference. The last test instead runs the window modally with keys queued beforehand.
 */
#include "toolkit/help/help_window.h"

#include <gtest/gtest.h>

#include "toolkit/help/help_source.h"
#include "toolkit_fixture.h"
#include "widget_helpers.h"

namespace tk {
namespace {

using namespace testing;

// Help colours of the colour palette (entries 128..135).
constexpr uint8_t kText = 0x30;
// References and the selected reference each have their own attribute, so a test can tell which
// reference is selected.
constexpr uint8_t kReference = 0x3E;
constexpr uint8_t kSelected = 0x1E;

// Ende is topic 0, Speichern is topic 1 and is reached by both 0xFF03 and 0xFF05, and Start is
// topic 2, which has no references.
const char kSource[] =
    ".topic Ende 24\n"
    "Programm beenden\n"
    "\n"
    "Alt-X beendet VELMO. Vorher {Speichern:Speichern} oder {Übersicht:Start}.\n"
    ".topic Speichern 0xFF03, 0xFF05\n"
    "Speichern\n"
    "F2 speichert den Tag.\n"
    ".topic Start 3\n"
    "Übersicht\n";

HelpFile CompiledHelp() {
  HelpCompilation compiled = CompileHelpSource(kSource, "help.txt");
  // A helper that returns a value cannot use ASSERT, so a failed compilation only reports here and
  // then passes an empty image on, which FromBytes refuses.
  EXPECT_TRUE(compiled.ok());
  return HelpFile::FromBytes(compiled.image);
}

// The window (80 x 18) is centred on the 80 x 23 desktop: its top row is
// screen row 3, the first text row is 4, text begins in column 2.
constexpr int kFirstRow = 4;
constexpr int kTextColumn = 2;

struct HelpFixture : testing::TestProgramOnScreen {
  explicit HelpFixture(uint32_t context, HelpFile file = CompiledHelp()) {
    window = new HelpWindow(std::move(file), context);
    program.insertWindow(window);
  }
  void press(KeyCode code) {
    Event event = Event::KeyPress(code);
    program.handleEvent(event);
  }
  // Reads width cells of text row y, counted from the first text row and the text column.
  std::string row(int y, int width) { return terminal.text(kTextColumn, kFirstRow + y, width); }

  HelpWindow* window;
};

TEST(HelpWindowTest, ShowsTheTopicOfAContextWithItsCrossReferences) {
  HelpFixture f(24);
  EXPECT_NE(f.terminal.rowText(3).find(" Hilfe "), std::string::npos);
  EXPECT_EQ(f.row(0, 16), "Programm beenden");
  EXPECT_EQ(f.row(2, 53), "Alt-X beendet VELMO. Vorher Speichern oder Übersicht.");
  EXPECT_EQ(f.terminal.cell(kTextColumn, kFirstRow).attribute, kText);
  // The first cross-reference is selected, the second only highlighted.
  EXPECT_EQ(Attributes(f.terminal, kTextColumn + 27, kFirstRow + 2, 10),
            (std::vector<uint8_t>{kText, kSelected, kSelected, kSelected, kSelected, kSelected,
                                  kSelected, kSelected, kSelected, kSelected}));
  // The 28-character prefix puts "Speichern" at columns 28 to 36 and " oder " at 37 to 42, so
  // "Übersicht" covers columns 43 to 51, and the period at 52 is plain text.
  EXPECT_EQ(f.terminal.cell(kTextColumn + 42, kFirstRow + 2).attribute, kText);
  EXPECT_EQ(f.terminal.cell(kTextColumn + 43, kFirstRow + 2).attribute, kReference);
  EXPECT_EQ(f.terminal.cell(kTextColumn + 51, kFirstRow + 2).attribute, kReference);
  EXPECT_EQ(f.terminal.cell(kTextColumn + 52, kFirstRow + 2).attribute, kText);
}

TEST(HelpWindowTest, TabMovesBetweenReferencesAndEnterFollows) {
  HelpFixture f(24);
  HelpViewer* viewer = f.window->viewer();
  EXPECT_EQ(viewer->selectedReference(), 0);
  f.press(key::Tab);
  EXPECT_EQ(viewer->selectedReference(), 1);
  // After Tab the attributes swap: the second reference is drawn as selected, and the first
  // returns to the reference attribute.
  EXPECT_EQ(f.terminal.cell(kTextColumn + 43, kFirstRow + 2).attribute, kSelected);
  EXPECT_EQ(f.terminal.cell(kTextColumn + 28, kFirstRow + 2).attribute, kReference);
  f.press(key::Tab);  // wraps around
  EXPECT_EQ(viewer->selectedReference(), 0);
  f.press(key::ShiftTab);
  EXPECT_EQ(viewer->selectedReference(), 1);
  // Enter follows the selected second reference to Start, which is topic 2.
  f.press(key::Enter);
  EXPECT_EQ(viewer->topicNumber(), 2);
  // The padding and the blank row show that the old topic's text is cleared from the window.
  EXPECT_EQ(f.row(0, 16), "Übersicht       ");
  EXPECT_EQ(f.row(2, 10), "          ");
  EXPECT_EQ(viewer->selectedReference(), -1);  // the new topic has none
  f.press(key::Tab);                           // and Tab does nothing
  EXPECT_EQ(viewer->topicNumber(), 2);
}

TEST(HelpWindowTest, DoubleClickFollowsAReference) {
  // 0xFF05 is the second context number of Speichern and opens topic 1 as well.
  HelpFixture f(0xFF05);
  EXPECT_EQ(f.window->viewer()->topicNumber(), 1);
  HelpFixture g(24);
  // A single click at column 45, inside "Übersicht", only selects that reference.
  Click(g.program, g.terminal, {kTextColumn + 45, kFirstRow + 2});
  EXPECT_EQ(g.window->viewer()->selectedReference(), 1);
  // The double click at column 30, inside "Speichern", follows that reference even though the
  // other one was selected.
  Click(g.program, g.terminal, {kTextColumn + 30, kFirstRow + 2}, true);
  EXPECT_EQ(g.window->viewer()->topicNumber(), 1);
  EXPECT_EQ(g.row(0, 9), "Speichern");
}

TEST(HelpWindowTest, MissingTopicOrBadFileShowsTheNoHelpText) {
  // Context 999 belongs to no topic, so topicNumber is -1 and the no-help text is shown.
  HelpFixture f(999);
  EXPECT_EQ(f.window->viewer()->topicNumber(), -1);
  EXPECT_EQ(f.terminal.text(kTextColumn, kFirstRow, 43),
            " Zu diesem Thema ist keine Hilfe verfügbar.");
  // An image that cannot be parsed gives the same text as a missing context.
  HelpFixture g(24, HelpFile::FromBytes("VHLP garbage"));
  EXPECT_EQ(g.terminal.text(kTextColumn, kFirstRow, 43),
            " Zu diesem Thema ist keine Hilfe verfügbar.");
}

TEST(HelpWindowTest, ScrollsByKeysAndToTheSelectedReference) {
  std::string source = ".topic Lang 1\nLanger Text\n";
  for (int i = 2; i <= 40; ++i) source += "Zeile " + std::to_string(i) + "\n";
  source += "Ganz unten: {Anfang:Lang}\n";
  HelpCompilation compiled = CompileHelpSource(source, "lang.txt");
  ASSERT_TRUE(compiled.ok());
  HelpFixture f(1, HelpFile::FromBytes(compiled.image));
  HelpViewer* viewer = f.window->viewer();
  EXPECT_EQ(viewer->limit().y, 41);
  f.press(key::PgDn);  // the window's scroll bar takes the page keys
  // The page moved by 15 lines, so the line at index 15, "Zeile 16", becomes the top row.
  EXPECT_EQ(viewer->delta().y, 15);
  EXPECT_EQ(f.row(0, 8), "Zeile 16");
  f.press(key::Home);
  f.press(key::CtrlPgUp);
  EXPECT_EQ(viewer->delta().y, 0);
  // The only reference is in the last line: selecting it scrolls there.
  f.press(key::Tab);
  // Selecting the reference brings the last line, index 40, to the bottom of the 16 visible rows:
  // the top line is 41 - 16 = 25.
  EXPECT_EQ(viewer->delta().y, 41 - 16);
  EXPECT_EQ(f.row(15, 25), "Ganz unten: Anfang       ");
  f.press(key::Enter);
  // Following a reference to the same topic starts it again at the top.
  EXPECT_EQ(viewer->delta().y, 0);
}

TEST(HelpWindowTest, RunsModallyUntilEsc) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  program.redraw();
  HelpWindow window(CompiledHelp(), 24);
  terminal.pushKey(key::Tab);
  terminal.pushKey(key::Enter);
  terminal.pushKey(key::Esc);
  terminal.pushKey(key::Tab);  // after the window closed: not for it
  // Tab and Enter follow the second reference to topic 2, and then Esc ends the modal run with
  // cm::Cancel.
  EXPECT_EQ(program.desktop()->execView(&window), cm::Cancel);
  EXPECT_EQ(window.viewer()->topicNumber(), 2);
  // The last Tab is still queued, so the modal loop read no key after the window closed.
  EXPECT_FALSE(terminal.scriptEmpty());
}

}  // namespace
}  // namespace tk
