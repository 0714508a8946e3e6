#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Attributes;
using testing::Cp;
using testing::TestProgram;

TEST(Program, DrawsMenuBarDesktopAndStatusLine) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  program.redraw();
  EXPECT_EQ(terminal.text(0, 0, 20), "  ≡  Tag  Ende      ");
  EXPECT_EQ(terminal.text(0, 1, 3), "░░░");
  EXPECT_EQ(terminal.cell(0, 1).attribute, 0x71);
  EXPECT_EQ(terminal.text(0, 24, 26), " Alt-X Ende  F2 Speichern ");
  // Hot letters of the status keys are red on grey, the rest black.
  EXPECT_EQ(Attributes(terminal, 0, 24, 7),
            (std::vector<uint8_t>{0x70, 0x74, 0x74, 0x74, 0x74, 0x74, 0x70}));
}

TEST(Program, AHeldFirstScreenGoesOutInOneUpdateAtTheFirstWaitForInput) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    MemoryTerminal terminal(80, 25);
    TestProgram program(terminal);
    if (held) program.holdFirstFrame();
    program.setUp();
    program.redraw();
    program.insertWindow(new Window(Rect(2, 1, 32, 6), Cp("Fenster"), 1));
    program.insertWindow(new Window(Rect(10, 5, 40, 12), Cp("Zwei"), 2));
    // Drawn, whether shown or not.
    EXPECT_EQ(terminal.text(10, 6, 3), "╔═[");
    if (held) {
      EXPECT_EQ(terminal.flushes(), 0);
    } else {
      EXPECT_GT(terminal.flushes(), 1);
    }
    if (held) {
      program.run();  // the first wait for input: the script is empty
      EXPECT_GE(terminal.flushes(), 1);
    }
  }
}

TEST(Program, AHeldFirstScreenIsShownWhenAskedBeforeWorkThatWaitsForNoInput) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.holdFirstFrame();
  program.setUp();
  program.redraw();
  EXPECT_EQ(terminal.flushes(), 0);
  program.showFirstFrame();
  EXPECT_EQ(terminal.flushes(), 1);
  // From now on each drawing goes out at once again.
  program.insertWindow(new Window(Rect(2, 1, 32, 6), Cp("Fenster"), 1));
  EXPECT_GT(terminal.flushes(), 1);
}

TEST(Program, EndOfScriptQuits) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  EXPECT_EQ(program.run(), cm::Quit);
}

TEST(Program, WindowDrawsFrameTitleNumberAndShadow) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  program.setUp();
  program.redraw();
  program.insertWindow(new Window(Rect(2, 1, 32, 6), Cp("Fenster"), 1));
  // Row 2 of the screen is the window's top row (the desktop starts at row 1).
  EXPECT_EQ(terminal.text(2, 2, 30), "╔═[■]═════ Fenster ════1═[↑]═╗");
  EXPECT_EQ(terminal.text(2, 3, 30), "║                            ║");
  EXPECT_EQ(terminal.cell(2, 2).attribute, 0x1F);
  EXPECT_EQ(terminal.cell(5, 2).attribute, 0x1A);
  // The shadow darkens two columns right of the window and the row below it.
  EXPECT_EQ(terminal.cell(32, 3).attribute, 0x08);
  EXPECT_EQ(terminal.cell(33, 3).attribute, 0x08);
  EXPECT_EQ(terminal.cell(32, 2).attribute, 0x71);
  EXPECT_EQ(terminal.cell(4, 7).attribute, 0x08);
  EXPECT_EQ(terminal.cell(3, 7).attribute, 0x71);
  EXPECT_EQ(terminal.text(4, 7, 1), "░");
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

using testing::TestProgram;

TEST(StatusLine, KeysAndClicksBecomeCommandsHiddenKeysWorkByKey) {
  MemoryTerminal terminal(80, 25);
  TestProgram program(terminal);
  terminal.pushKey(key::F2);
  terminal.pushClick(15, 24);                       // on "F2 Speichern"
  terminal.pushMouse(MouseAction::Press, 15, 24);   // pressed, then moved off
  terminal.pushMouse(MouseAction::Move, 40, 24);
  terminal.pushMouse(MouseAction::Release, 40, 24);
  terminal.pushKey(key::F10);                       // hidden key: opens the menu
  terminal.pushKey(key::Right);
  terminal.pushKey(key::Enter);                     // "Heute"
  program.run();
  EXPECT_EQ(program.seen, (std::vector<Command>{100, 100, 1004}));
}

TEST(Program, ViewWithoutPaletteUsesTheApplicationEntries) {
  // A clock-like view on the menu bar row: its colour 2 is the menu text.
  struct Plain : View {
    using View::View;
  };
  for (int colours : {16, 0}) {
    MemoryTerminal terminal(80, 25, colours);
    TestProgram program(terminal);
    program.setUp();
    View* clock = program.insert(new Plain(Rect(73, 0, 79, 1)));
    EXPECT_EQ(clock->mapColour(2), colours == 16 ? 0x70 : 0x07);
  }
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

TEST(Program, DirectDrawingFromIdleReachesTheTerminalBeforeTheNextWait) {
  // A clock-like view drawn by the idle hook itself, not through drawView.
  struct Clock : View {
    using View::View;
    int draws = 0;
    void draw() override {
      ++draws;
      writeText(0, 0, std::to_string(draws), 2);
    }
  };
  struct ClockProgram : testing::TestProgram {
    using TestProgram::TestProgram;
    Clock* clock = nullptr;
    void idle() override {
      if (clock) clock->draw();
      TestProgram::idle();
    }
  };
  MemoryTerminal terminal(80, 25);
  ClockProgram program(terminal);
  program.setUp();
  program.clock = static_cast<Clock*>(program.insert(new Clock(Rect(73, 0, 79, 1))));
  int flushes = terminal.flushes();
  terminal.pushIdle(3);
  program.run();
  EXPECT_EQ(terminal.text(73, 0, 1), "5");  // inserted, run, three idles
  EXPECT_GE(terminal.flushes(), flushes + 3);
}

}  // namespace
}  // namespace tk
