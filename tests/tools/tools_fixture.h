// A program on an 80 x 25 in-memory terminal that runs the manual and
// calculator commands as the application does. Every screen that was up
// while the program waited for input is kept, so that boxes which come and
// go can be checked afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/temp_directory.h"
#include "toolkit/core/desktop.h"
#include "toolkit/core/program.h"
#include "codepage/codepage.h"
#include "tools/calculator_dialog.h"
#include "tools/manual_search_dialog.h"
#include "tools/manual_window.h"
#include "shared/journal_commands.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace velmo::testing {

using tk::Cp;
using tk::testing::Attributes;
using tk::testing::ScreenTest;

inline uint64_t PlentyOfMemory() { return uint64_t{1} << 30; }

class ToolsProgram : public tk::Program {
 public:
  explicit ToolsProgram(tk::Terminal& terminal) : tk::Program(terminal) {}

  std::string manual_path;
  std::string manual_search_text;
  FreeMemorySource free_memory = PlentyOfMemory;

  void handleEvent(tk::Event& event) override {
    if (event.isCommand(cmReadManual)) {
      OpenManual(*this, velmo::testing::TestFiles(), manual_path, manual_search_text, free_memory);
      clearEvent(event);
    } else if (event.isCommand(cmCalculator)) {
      OpenCalculator(*this);
      clearEvent(event);
    }
    tk::Program::handleEvent(event);
  }
};

class ToolsTest : public ScreenTest {
 protected:
  ToolsTest() {
    program.manual_path = dir / "VELMO.DOC";
    program.setUp();
    program.redraw();
  }

  void WriteManual(const std::string& bytes) {
    store::testing::WriteFileBytes(program.manual_path, bytes);
  }
  template <typename T>
  int CountOnDesktop() const {
    int count = 0;
    for (tk::View* view : program.desktop()->subviews()) {
      if (dynamic_cast<T*>(view)) ++count;
    }
    return count;
  }
  // Screen text of a view's row (its own coordinates), UTF-8.
  std::string ViewText(const tk::View* view, int x, int y, int width) const {
    tk::Point origin = view->makeGlobal({x, y});
    return terminal.text(origin.x, origin.y, width);
  }

  tk::Program& TestedProgram() override { return program; }

  store::testing::TempDirectory dir;
  ToolsProgram program{terminal};
};

}  // namespace velmo::testing
