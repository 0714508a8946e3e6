/*
 * Exercises the toolkit's text wrapping, scroll bar mouse handling, palettes and program event
 * loop on a recording 80x25 MemoryTerminal. Most tests build a TestProgram, insert views, script
 * keys, clicks or an interrupt into the terminal and then run the program, which returns once the
 * script is used up or an interrupt ends it. TimedTerminal stamps each scripted input with a
 * chosen time so that the scroll bar's hold delay and repeat rate can be checked. Guard subclasses
 * abort the process when a loop keeps asking or taking events after an interrupt, so a failure
 * cannot hang the suite.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/core/dialog.h"
#include "toolkit/widgets/input_line.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/scroll_bar.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Cp;
using testing::TestProgram;

TEST(StaticText, WrapsAtBlanksBreaksAtCrAndCentres) {
  // Per the cases, a leading \x03 centres every wrapped line up to the first \r, a word longer
  // than the width is cut hard, \r\n counts as one break and empty text gives no lines at all.
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
    std::vector<bool> centred;
  } cases[] = {
      {"eins zwei drei", 9, {"eins zwei", "drei"}, {false, false}},
      {"eins zwei drei", 8, {"eins", "zwei", "drei"}, {false, false, false}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, {false, false, false}},
      {"a\rb\r\nc", 10, {"a", "b", "c"}, {false, false, false}},
      {"\x03" "mitte\rlinks", 10, {"mitte", "links"}, {true, false}},
      {"\x03" "eins zwei drei\rvier", 9, {"eins zwei", "drei", "vier"}, {true, true, false}},
      {"", 5, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<StaticText::Line> lines = StaticText::Wrap(c.text, c.width);
    // ASSERT rather than EXPECT, so a wrong line count stops this case before the loop below
    // indexes past the end of c.lines or c.centred.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]) << c.text << " line " << i;
      EXPECT_EQ(lines[i].centred, c.centred[i]) << c.text << " line " << i;
    }
  }
}

TEST(StaticText, TextWiderThanItsWindowCoversTheFrame) {
  // A 37-character line in a 35-column notice: the view is wider than the
  // window interior, so it draws over both frame columns and is cut there.
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  auto* notice = new Window(Rect(22, 8, 57, 15), "Info", kNoWindowNumber);
  notice->setOptions(option::Centred);
  std::string line = "Alle Eintragungen werden gespeichert.";
  int length = static_cast<int>(line.size());
  // For 37 characters, 37 / 2 = 18, so the view spans window columns -1..36. That is 37 cells,
  // while the window only has columns 0..34.
  notice->insert(new StaticText(Rect(17 - length / 2, 2, 18 + length / 2, 3), "\x03" + line));
  // On screen the view starts at column 21, one left of the window. The window clips it, so the
  // 'A' at 21 and the '.' at 57 are lost and the row below reads 35 characters.
  program.insert(notice);
  // Centred on the 80 x 25 screen: columns 22..56, rows 9..15.
  EXPECT_EQ(terminal.text(22, 11, 35), "lle Eintragungen werden gespeichert");
}

TEST(ScrollBar, ClicksStepDragSetsAndOwnerHearsOfIt) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  // A window that records the scroll bar broadcasts.
  struct Listener : Window {
    Listener() : Window(Rect(0, 0, 40, 10), "Liste", 1, WindowScheme::Dialog) {}
    std::vector<int> values;
    void handleEvent(Event& event) override {
      if (event.isBroadcast(cm::ScrollBarChanged)) {
        // The broadcast carries the bar itself in info, and its value is read at once, so the
        // vector records every change in the order it happened.
        values.push_back(static_cast<ScrollBar*>(event.message.info)->value());
      }
      Window::handleEvent(event);
    }
  };
  auto* window = new Listener;
  // The mood bar's shape: 23 columns, -10..10, steps of 1.
  auto* bar = new ScrollBar(Rect(10, 2, 33, 3));
  bar->setParameters(0, -10, 10, 1, 1);
  window->insert(bar);
  // The window is inserted last so that its broadcasts reach the Listener while the clicks below
  // run.
  program.insertWindow(window);
  // Screen row 3, columns 10..32; the thumb of 0 sits in the middle (21).
  EXPECT_EQ(terminal.text(10, 3, 23), "◄▒▒▒▒▒▒▒▒▒▒■▒▒▒▒▒▒▒▒▒▒►");
  EXPECT_EQ(terminal.cell(10, 3).attribute, 0x13);
  terminal.pushClick(10, 3);   // left arrow: -1
  terminal.pushClick(30, 3);   // page area right of the thumb: +1
  terminal.pushClick(32, 3);   // right arrow: +1
  // The thumb of 1 is at column 22; dragged to the last page cell: 10.
  terminal.pushMouse(MouseAction::Press, 22, 3);
  terminal.pushMouse(MouseAction::Move, 31, 3);
  terminal.pushMouse(MouseAction::Release, 31, 3);
  terminal.pushClick(11, 3);        // page area left of the thumb: -1
  terminal.pushWheel(20, 3, true);  // one arrow step back
  program.run();
  // The drag may broadcast values in between, so only the first three and the last three entries
  // are checked by position: -1, 0, 1 from the clicks and 10, 9, 8 from the drag, the page click
  // and the wheel.
  ASSERT_GE(window->values.size(), 6u);
  EXPECT_EQ(window->values[0], -1);
  EXPECT_EQ(window->values[1], 0);
  EXPECT_EQ(window->values[2], 1);
  EXPECT_EQ(window->values[window->values.size() - 3], 10);
  EXPECT_EQ(window->values[window->values.size() - 2], 9);
  EXPECT_EQ(window->values.back(), 8);
  EXPECT_EQ(bar->value(), 8);
  // The page cells are columns 11..31, and value v sits at column 21 + v, so the final value 8
  // puts the thumb at 29.
  EXPECT_EQ(terminal.text(10, 3, 23), "◄▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒■▒▒►");
}

// A memory terminal whose inputs arrive at given times, in milliseconds
// after the first.
class TimedTerminal : public MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  // One time per input in script order. An EndOfInput never takes one, and once the deque is empty
  // the inputs keep the stamps the base terminal gives them.
  std::deque<uint64_t> times;
  TerminalInput waitInput(int timeout_ms) override {
    TerminalInput input = MemoryTerminal::waitInput(timeout_ms);
    if (input.kind != InputKind::EndOfInput && !times.empty()) {
      // The stamp is 100000 plus the listed offset, so the offsets in the cases stay relative to
      // the press at offset 0.
      input.milliseconds = 100000 + times.front();
      times.pop_front();
    }
    return input;
  }
};

TEST(ScrollBar, AHeldArrowRepeatsOnlyAfterTheHoldDelay) {
  // Per the cases, the first repeat comes 400 ms after the press and later ones need 50 ms since
  // the previous repeat. So in "held a second", 400, 450, 500 and 600..1000 each add one, 8
  // repeats plus the press make 9. In the last case, 410, 420, 449 and 460 come too early: 1 + 2 =
  // 3.
  struct Case {
    const char* name;
    std::vector<uint64_t> waits;  // the timed-out waits while the button is down
    int expected;
  } cases[] = {
      {"a quick click", {}, 1},
      {"a click of 150 ms", {50, 100, 150}, 1},
      {"held just short of the delay", {50, 100, 150, 200, 250, 300, 350, 399}, 1},
      {"held to the delay", {50, 100, 150, 200, 250, 300, 350, 400}, 2},
      {"held a second", {100, 200, 300, 400, 450, 500, 600, 700, 800, 900, 1000}, 9},
      {"waits that come back early", {400, 410, 420, 449, 450, 460}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimedTerminal terminal(80, 25);
    TestProgram program(terminal);
    program.setUp();
    auto* window = new Window(Rect(0, 0, 40, 10), "Liste", 1);
    auto* bar = new ScrollBar(Rect(10, 2, 33, 3));
    bar->setParameters(-10, -10, 10, 1, 1);
    window->insert(bar);
    program.insertWindow(window);
    terminal.pushMouse(MouseAction::Press, 32, 3);  // the right arrow
    terminal.times.push_back(0);
    for (uint64_t wait : c.waits) {
      // Each idle input stands for a wait that timed out with the button still down, and the time
      // pushed with it is when that wait returned.
      terminal.pushIdle();
      terminal.times.push_back(wait);
    }
    terminal.pushMouse(MouseAction::Release, 32, 3);
    // The release is stamped after the last wait, or at 120 ms for a bare click, so the times keep
    // rising.
    terminal.times.push_back(c.waits.empty() ? 120 : c.waits.back() + 10);
    program.run();
    EXPECT_EQ(bar->value(), -10 + c.expected);
  }
}

TEST(ScrollBar, ThumbDragReachesEveryValue) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  auto* window = new Window(Rect(0, 0, 40, 10), "Liste", 1);
  auto* bar = new ScrollBar(Rect(10, 2, 33, 3));
  bar->setParameters(0, -10, 10, 1, 1);
  window->insert(bar);
  program.insertWindow(window);
  // Value 0 of -10..10 puts the thumb 11 cells into the bar, at screen column 21.
  int thumb_x = 10 + bar->thumbPosition();
  terminal.pushMouse(MouseAction::Press, thumb_x, 3);
  terminal.pushMouse(MouseAction::Move, 31, 3);
  terminal.pushMouse(MouseAction::Release, 31, 3);
  program.run();
  EXPECT_EQ(bar->value(), 10);
  // The maximum 10 sits at offset 21, on the last page cell before the right arrow.
  EXPECT_EQ(bar->thumbPosition(), 21);
}

TEST(Palette, ScreenModeChoosesTheVariant) {
  struct Case {
    int colours;
    uint8_t menu_text;
    uint8_t desktop;
  } cases[] = {{16, 0x70, 0x71}, {8, 0x70, 0x71}, {0, 0x07, 0x70}};
  for (const Case& c : cases) {
    MemoryTerminal terminal(80, 25, c.colours);
    TestProgram program(terminal);
    program.setUp();
    program.redraw();
    // Column 30 of row 0 lies on the menu bar past its titles, so it shows the plain menu colour.
    // Row 5, column 0 is bare desktop. 16 and 8 colours share one variant and 0 colours gives the
    // monochrome one.
    EXPECT_EQ(terminal.cell(30, 0).attribute, c.menu_text) << c.colours;
    EXPECT_EQ(terminal.cell(0, 5).attribute, c.desktop) << c.colours;
    EXPECT_EQ(program.palette().size(), app_colour::Count);
    EXPECT_EQ(program.palette()[app_colour::MenuNormal], c.menu_text);
  }
  EXPECT_EQ(StandardApplicationPalette(ScreenMode::Colour)[128], 0x37);
  EXPECT_EQ(StandardApplicationPalette(ScreenMode::Monochrome)[135], 0x70);
}

TEST(Palette, ColourIndexesMapThroughTheOwnerChain) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  auto* dialog = new Dialog(Rect(0, 0, 30, 10), "D");
  auto* button = new Button(Rect(2, 2, 12, 4), "~O~k", cm::OK);
  dialog->insert(button);
  program.insertWindow(dialog);
  // Button colour 1 -> dialog entry 10 -> application entry 41.
  EXPECT_EQ(button->mapColour(1), StandardApplicationPalette(ScreenMode::Colour)[41]);
  auto* blue = new Window(Rect(5, 5, 30, 15), "B", 2, WindowScheme::Blue);
  program.insertWindow(blue);
  // The scheme is looked up when the colour is mapped, so setScheme changes the result without
  // rebuilding the window.
  EXPECT_EQ(blue->mapColour(window_colour::Text), 0x1E);
  blue->setScheme(WindowScheme::Cyan);
  EXPECT_EQ(blue->mapColour(window_colour::Text), 0x3E);
  // An index beyond a palette shows the error attribute.
  EXPECT_EQ(button->mapColour(7), kErrorAttribute);
}

TEST(Program, InterruptEndsModalViewsThenQuits) {
  MemoryTerminal terminal(80, 25);
  struct Quitting : TestProgram {
    using TestProgram::TestProgram;
    int dialog_result = -1;
    // TestProgram::handleEvent would swallow command 1000 like any command of 100 or more, so it
    // is caught here first.
    void handleEvent(Event& event) override {
      if (event.isCommand(1000)) {
        clearEvent(event);
        dialog_result = executeDialog(new Dialog(Rect(0, 0, 30, 8), "D"));
        return;
      }
      TestProgram::handleEvent(event);
    }
  } program(terminal);
  // Queued before run, so the modal dialog is already executing when the interrupt is read and has
  // to be ended with cm::Cancel before the program quits.
  program.putEvent(Event::Message(ev::Command, 1000));
  terminal.pushInterrupt();
  terminal.pushKey(key::F2);  // never read: the interrupt ended the program
  EXPECT_EQ(program.run(), cm::Quit);
  EXPECT_EQ(program.dialog_result, cm::Cancel);
  // The F2 after the interrupt is still in the script, so no input was read after it.
  EXPECT_FALSE(terminal.scriptEmpty());
}

// After an interrupt nobody may be there: a question asked on the way out
// ends at once, a quit that is refused anyway is forced, and a mouse loop
// that waits for the release ends. Nothing of the input after the
// interrupt is read.
TEST(Program, AfterAnInterruptNothingWaitsAndTheEndIsNotRefused) {
  struct Stubborn : Window {
    Stubborn() : Window(Rect(0, 0, 40, 10), "Liste", 1) {}
    int asked = 0;
    std::vector<Command> answers;
    bool valid(Command command) override {
      if (command != cm::Quit) return Window::valid(command);
      // Each quit check asks through a message box. After an interrupt the box must end at once
      // with cm::Cancel, which is what answers records.
      answers.push_back(MessageBox(*program(), "Sichern ?", 0x0303));
      // Refuses for good; a program that keeps asking would never end.
      if (++asked > 50) {
        std::fprintf(stderr, "the program keeps asking to quit after the interrupt\n");
        std::abort();
      }
      return false;
    }
  };
  // A loop that keeps taking events without ending would spin for ever.
  struct Guarded : TestProgram {
    using TestProgram::TestProgram;
    int events = 0;
    // Counts every event taken. Past 100000 a loop is spinning on input that will never come.
    void getEvent(Event& event) override {
      if (++events > 100000) {
        std::fprintf(stderr, "the program keeps taking events after the interrupt\n");
        std::abort();
      }
      TestProgram::getEvent(event);
    }
  };
  for (bool mouse_held : {false, true}) {
    SCOPED_TRACE(mouse_held ? "mouse held on a scroll bar" : "at the desktop");
    MemoryTerminal terminal(80, 25);
    Guarded program(terminal);
    program.setUp();
    auto* window = new Stubborn;
    auto* bar = new ScrollBar(Rect(10, 2, 33, 3));
    bar->setParameters(0, -10, 10, 1, 1);
    window->insert(bar);
    program.insertWindow(window);
    // The press on the right arrow (column 32) steps the value to 1 and enters the bar's tracking
    // loop, which the interrupt then has to end without a release.
    if (mouse_held) terminal.pushMouse(MouseAction::Press, 32, 3);
    terminal.pushInterrupt();
    terminal.pushKey(key::F2);  // never read
    EXPECT_EQ(program.run(), cm::Quit);
    // One question only: the refused quit is forced rather than asked again.
    EXPECT_EQ(window->asked, 1);
    EXPECT_EQ(window->answers, std::vector<Command>{cm::Cancel});
    EXPECT_FALSE(terminal.scriptEmpty());
    EXPECT_EQ(bar->value(), mouse_held ? 1 : 0);
  }
}

TEST(Program, DoubleClickIsTwoPressesAtOnePlaceInShortTime) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  terminal.pushClick(5, 5);
  terminal.pushClick(5, 5);  // 800 ms after the first press: not a double click
  terminal.pushDoubleClick(6, 6);
  std::vector<bool> doubles;
  Event event;
  // Eight reads cover the scripted presses and releases, and only the presses are recorded: four
  // of them, of which the double click's second is the only one marked.
  for (int i = 0; i < 8; ++i) {
    program.getEvent(event);
    if (event.what == ev::MouseDown) doubles.push_back(event.mouse.doubleClick);
  }
  EXPECT_EQ(doubles, (std::vector<bool>{false, false, false, true}));
}

TEST(Program, HelpContextFollowsTheFocus) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  auto* dialog = new Dialog(Rect(0, 0, 40, 10), "D");
  dialog->setHelpContext(5);
  auto* input = new InputLine(Rect(2, 2, 20, 3), 10);
  input->setHelpContext(7);
  auto* button = new Button(Rect(2, 4, 12, 6), "~O~k", cm::OK);
  dialog->insert(input);
  dialog->insert(button);
  program.insertWindow(dialog);
  // The input line, inserted first, holds the focus after insertion, and its own context 7 wins
  // over the dialog's 5.
  EXPECT_EQ(program.currentHelpContext(), 7);
  button->select();
  // The button has no context of its own, so the dialog's 5 applies once it has the focus.
  EXPECT_EQ(program.currentHelpContext(), 5);
}

TEST(Program, QueuedEventsComeBeforeNewInputInOrder) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  terminal.pushKey(key::F2);
  // Both messages are queued after the key was scripted, yet they come out first and in the order
  // they were put.
  program.putEvent(Event::Message(ev::Command, 1001));
  program.putEvent(Event::Message(ev::ProgramMessage, 1002));
  Event event;
  program.getEvent(event);
  EXPECT_TRUE(event.isCommand(1001));
  program.getEvent(event);
  EXPECT_TRUE(event.isProgramMessage());
  EXPECT_TRUE(event.isFocused());
  EXPECT_FALSE(event.isBroadcast());
  program.getEvent(event);
  EXPECT_TRUE(event.isKey());
}

}  // namespace
}  // namespace tk
