// The base of the fixtures that run a whole program on an 80x25 in-memory
// terminal: the terminal keeps every screen that was up while the program
// waited for input, and the helpers script keys and commands and handle
// them the way the program's event loop would.
#pragma once

#include <gtest/gtest.h>

#include "toolkit/core/program.h"
#include "toolkit/row_attributes.h"
#include "toolkit/screen_log.h"
#include "codepage/codepage.h"

namespace velmo::testing {

using tk::Cp;
using tk::testing::Attributes;

class ProgramTest : public ::testing::Test {
 protected:
  // The program under test; a member of the derived fixture, built on
  // `terminal`.
  virtual tk::Program& TestedProgram() = 0;

  // Handles everything scripted and queued so far; modal boxes that the
  // script leaves open end with cancel.
  void Run() {
    tk::Program& program = TestedProgram();
    terminal.pushIdle();
    for (;;) {
      tk::Event event;
      program.getEvent(event);
      if (event.isCommand(tk::cm::Quit) && program.inputEnded()) break;
      if (event.what == tk::ev::Nothing) {
        if (terminal.scriptEmpty()) break;
        continue;
      }
      program.handleEvent(event);
    }
  }
  void Command(tk::Command command, void* info = nullptr) {
    TestedProgram().putEvent(tk::Event::Message(tk::ev::Command, command, info));
    Run();
  }
  void Message(tk::Command message) {
    TestedProgram().putEvent(tk::Event::Message(tk::ev::ProgramMessage, message));
    Run();
  }
  void Key(tk::KeyCode code) {
    terminal.pushKey(code);
    Run();
  }
  void Type(const char* utf8) {
    terminal.typeText(utf8);
    Run();
  }

  // Built first and destroyed last: the derived fixture's program draws on it.
  ScreenLog terminal;
};

}  // namespace velmo::testing
