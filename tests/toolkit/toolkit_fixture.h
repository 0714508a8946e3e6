// A small program with a menu bar and a status line, on the recording
// 80x25 terminal of tests/support/screen_test.h.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/core/desktop.h"
#include "toolkit/core/menu_bar.h"
#include "toolkit/core/program.h"
#include "toolkit/core/status_line.h"
#include "codepage/codepage.h"
#include "support/screen_test.h"
#include "toolkit/core/window.h"

namespace tk::testing {

using tk::Cp;

// A program with a small menu and status line; commands 100 and 101 are
// disableable, 1000 is not.
class TestProgram : public Program {
 public:
  explicit TestProgram(Terminal& terminal) : Program(terminal) {}
  std::vector<Command> seen;

  void handleEvent(Event& event) override {
    if (event.isCommand() && event.message.command >= 100 && event.message.command != 1001) {
      seen.push_back(event.message.command);
      clearEvent(event);
      return;
    }
    Program::handleEvent(event);
  }

 protected:
  MenuBar* initMenuBar(const Rect& bounds) override {
    MenuItem system = SubMenu(std::string(1, '\xF0'), 3, {MenuCommand(Cp("~I~nfo"), 1000, 0, "", 30)});
    system.glyphs = GlyphSet::Cp437;
    return new MenuBar(bounds,
                       {system,
                        SubMenu(Cp("~T~ag"), 3,
                                {MenuCommand(Cp("~H~eute"), 1004, key::AltFunctionKey(2), "ALT-F2", 12),
                                 MenuSeparator(),
                                 MenuCommand(Cp("Tag ~s~peichern"), 100, key::F2, "F2", 40),
                                 SubMenu(Cp("~M~ehr"), 41, {MenuCommand(Cp("~E~ins"), 1002)})}),
                        SubMenu(Cp("~E~nde"), 3, {MenuCommand(Cp("~E~nde"), cm::Quit, key::AltX, "ALT-X", 24)})});
  }
  StatusLine* initStatusLine(const Rect& bounds) override {
    std::vector<StatusItem> items = {StatusKey(Cp("~Alt-X~ Ende"), key::AltX, cm::Quit),
                                     StatusKey(Cp("~F2~ Speichern"), key::F2, 100)};
    for (const StatusItem& hidden : StandardHiddenStatusKeys()) items.push_back(hidden);
    return new StatusLine(bounds, {StatusDefinition{0, 0xFFFF, items}});
  }
};

// A TestProgram set up and drawn on the recording terminal: the base of the
// fixtures that work on one.
struct TestProgramOnScreen : ProgramOnScreen {
  TestProgramOnScreen() {
    program.setUp();
    program.redraw();
  }
  Program& TestedProgram() override { return program; }

  TestProgram program{terminal};
};

class TestProgramTest : public ScreenTestOn<TestProgramOnScreen> {};

}  // namespace tk::testing
