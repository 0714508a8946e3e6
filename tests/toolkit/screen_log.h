// A memory terminal that remembers the screen each time the program asks
// for input, so that boxes which come and go can be checked afterwards.
#pragma once

#include <string>
#include <vector>

#include "support/memory_terminal.h"

namespace velmo::testing {

class ScreenLog : public tk::MemoryTerminal {
 public:
  tk::TerminalInput waitInput(int timeout_ms) override {
    screens.push_back(screenText());
    return tk::MemoryTerminal::waitInput(timeout_ms);
  }
  // How many of the kept screens showed `utf8`. A box closed by one scripted
  // key is on one screen; a box nobody answers is on more (it also waits for
  // the end of the script), so tests script one key for every box they expect.
  int Seen(const std::string& utf8) const {
    int count = 0;
    for (const std::string& screen : screens) {
      if (screen.find(utf8) != std::string::npos) ++count;
    }
    return count;
  }
  std::vector<std::string> screens;
};

}  // namespace velmo::testing
