// The base of every test that runs a program on an 80x25 in-memory
// terminal: a memory terminal that keeps a copy of the screen whenever the
// program waits for input (so that boxes and menus that are gone later can
// still be checked), the helpers that read those copies, and a fixture that
// scripts keys and commands and handles them as the program's event loop
// would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/memory_terminal.h"
#include "toolkit/core/program.h"

namespace tk::testing {

// One screen as it was: each row as UTF-8 text and its attributes.
struct Screen {
  std::vector<std::string> rows;  // UTF-8
  std::vector<std::vector<uint8_t>> attributes;

  bool contains(const std::string& text) const {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string text() const {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
  }
};

inline Screen TakeScreen(const MemoryTerminal& terminal) {
  Screen screen;
  for (int y = 0; y < terminal.rows(); ++y) {
    screen.rows.push_back(terminal.rowText(y));
    screen.attributes.push_back(terminal.rowAttributes(y));
  }
  return screen;
}

// Attributes of columns [x, x + width) of a row.
inline std::vector<uint8_t> Attributes(const MemoryTerminal& terminal, int x, int y, int width) {
  std::vector<uint8_t> all = terminal.rowAttributes(y);
  return std::vector<uint8_t>(all.begin() + x, all.begin() + x + width);
}

// A memory terminal that keeps a copy of the screen each time the program
// waits for input, and on request each time it flushes.
class RecordingTerminal : public MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;

  void flush() override {
    MemoryTerminal::flush();
    // Boxes that show only while a command runs are seen at their flush.
    if (record_flushes) screens.push_back(TakeScreen(*this));
  }
  TerminalInput waitInput(int timeout_ms) override {
    screens.push_back(TakeScreen(*this));
    if (on_wait) on_wait();
    return MemoryTerminal::waitInput(timeout_ms);
  }

  // How many of the kept screens showed `utf8`. A box closed by one scripted
  // key is on one screen; a box nobody answers is on more (it also waits for
  // the end of the script), so tests script one key for every box they expect.
  int Seen(const std::string& utf8) const {
    int count = 0;
    for (const Screen& screen : screens) {
      if (screen.contains(utf8)) ++count;
    }
    return count;
  }
  // The first kept screen that showed `utf8`, or null.
  const Screen* FirstShowing(const std::string& utf8) const {
    for (const Screen& screen : screens) {
      if (screen.contains(utf8)) return &screen;
    }
    return nullptr;
  }

  std::vector<Screen> screens;
  // Runs at every wait as well, for state that the screen does not show.
  std::function<void()> on_wait;
  bool record_flushes = false;
};

// A program on the recording terminal, with helpers that script input and
// handle it. The base of fixtures that are objects of their own in a test
// (several may live side by side); see ScreenTest for the GoogleTest fixture.
class ProgramOnScreen {
 public:
  virtual ~ProgramOnScreen() = default;

  // The program under test; a member of the derived fixture, built on
  // `terminal`.
  virtual Program& TestedProgram() = 0;

  // Handles everything scripted and queued so far; modal boxes that the
  // script leaves open end with cancel.
  void Run() {
    Program& program = TestedProgram();
    terminal.pushIdle();
    for (;;) {
      Event event;
      program.getEvent(event);
      if (event.isCommand(cm::Quit) && program.inputEnded()) break;
      if (event.what == ev::Nothing) {
        if (terminal.scriptEmpty()) break;
        continue;
      }
      program.handleEvent(event);
    }
  }
  void Command(tk::Command command, void* info = nullptr) {
    TestedProgram().putEvent(Event::Message(ev::Command, command, info));
    Run();
  }
  void Message(tk::Command message) {
    TestedProgram().putEvent(Event::Message(ev::ProgramMessage, message));
    Run();
  }
  void Key(KeyCode code) {
    terminal.pushKey(code);
    Run();
  }
  void Type(const char* utf8) {
    terminal.typeText(utf8);
    Run();
  }

  // 80 x 25. Built first and destroyed last: the derived fixture's program
  // draws on it.
  RecordingTerminal terminal{80, 25};
};

// The GoogleTest fixture: `OnScreen` is ProgramOnScreen or a fixture object
// derived from it.
template <typename OnScreen = ProgramOnScreen>
class ScreenTestOn : public ::testing::Test, public OnScreen {
 protected:
  // ::testing::Test has a Run of its own.
  using OnScreen::Run;
};
using ScreenTest = ScreenTestOn<>;

}  // namespace tk::testing
