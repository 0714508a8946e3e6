// A program on an 80x25 in-memory terminal with one DayWindows and a journal
// in a fresh temporary directory. The program turns the journal's commands
// into the work and program messages the application would; tests script
// keys and clicks and read the screen, and every screen that was up while
// the program waited for input is kept, so that boxes that come and go can
// be checked afterwards.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "store/calendar.h"
#include "store/journal_state.h"
#include "store/journal_store.h"
#include "store/temp_directory.h"
#include "toolkit/core/desktop.h"
#include "toolkit/editor/editor.h"
#include "toolkit/core/program.h"
#include "codepage/codepage.h"
#include "windows/day_windows.h"
#include "windows/entry_window.h"
#include "shared/journal_commands.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace velmo::testing {

using tk::Cp;
using tk::testing::Attributes;
using tk::testing::ScreenTest;

inline std::ostream& PrintDate(std::ostream& out, const store::Date& date) {
  return out << date.day << "." << date.month << "." << date.year;
}

class JournalProgram : public tk::Program {
 public:
  JournalProgram(tk::Terminal& terminal, store::JournalState& journal)
      : tk::Program(terminal), windows(*this, journal, [] { return uint64_t{512} * 1024 * 1024; }) {}

  DayWindows windows;

  void handleEvent(tk::Event& event) override {
    if (event.isCommand()) {
      switch (event.message.command) {
        case cmSaveDay: Queue(cmDoSaveDay); break;
        case cmSaveAll: Queue(cmDoSaveAll); break;
        case cmPrevDay:
        case cmNextDay:
        case cmPrevMonth:
        case cmNextMonth: Queue(event.message.command); break;
        case cmToday: windows.Today(); break;
        case cmYesterday: windows.Yesterday(); break;
        case cmLoadDay: windows.LoadDay(); break;
        case cmRemoteControl: windows.RemoteControl(); break;
        default: tk::Program::handleEvent(event); return;
      }
      clearEvent(event);
      return;
    }
    if (event.isProgramMessage() && event.message.command == cmEntryWindowClosed) {
      windows.WindowClosed(static_cast<EntryWindow*>(event.message.info));
      clearEvent(event);
      return;
    }
    if (event.isProgramMessage() && event.message.command == cmOpenDayByText) {
      windows.OpenDayByText(*static_cast<std::string*>(event.message.info));
      clearEvent(event);
      return;
    }
    tk::Program::handleEvent(event);
  }

 private:
  void Queue(tk::Command message) {
    putEvent(tk::Event::Message(tk::ev::ProgramMessage, message));
  }
};

class WindowsTest : public ScreenTest {
 protected:
  static constexpr store::Date kToday{10, 3, 1994};

  WindowsTest() {
    journal.journal_dir = dir.path();
    journal.today = kToday;
    program.setUp();
    program.redraw();
  }

  EntryWindow* Open(store::Date date) {
    if (!program.windows.OpenDay(date)) return nullptr;
    return dynamic_cast<EntryWindow*>(program.desktop()->current());
  }
  // Opens the day `shown` and sends it the step command `step`; `trace`
  // names both for the failure messages of a table of steps.
  EntryWindow* OpenAndStep(store::Date shown, tk::Command step, std::string& trace) {
    EntryWindow* window = Open(shown);
    if (window == nullptr) return nullptr;
    Message(step);
    std::ostringstream text;
    PrintDate(text, shown) << " step " << step;
    trace = text.str();
    return window;
  }
  EntryWindow* Focused() const { return dynamic_cast<EntryWindow*>(program.desktop()->current()); }
  // As the close icon does: the click brings the window forward first.
  void Close(EntryWindow* window) {
    program.windows.BringForward(window);
    Command(tk::cm::Close, window);
  }

  store::EntryRecord Stored(store::Date date) {
    store::EntryRecord entry;
    entry.date = date;
    store::Status status = store::LoadEntry(journal.Context(), entry);
    EXPECT_TRUE(status.ok()) << status.Describe();
    return entry;
  }
  void Store(store::Date date, const std::string& text, int8_t mood) {
    store::EntryRecord entry;
    entry.date = date;
    entry.text = text;
    entry.mood = mood;
    store::Status status = store::SaveEntry(journal.Context(), entry);
    ASSERT_TRUE(status.ok()) << status.Describe();
  }
  int EntryWindowsOnDesktop() const {
    int count = 0;
    for (tk::View* view : program.desktop()->subviews()) {
      if (dynamic_cast<EntryWindow*>(view)) ++count;
    }
    return count;
  }
  // Screen text of a window's row (window coordinates), UTF-8.
  std::string WindowRow(const EntryWindow* window, int row) const {
    return WindowText(window, 0, row, EntryWindow::kWidth);
  }
  std::string WindowText(const EntryWindow* window, int x, int row, int width) const {
    tk::Point origin = window->makeGlobal({x, row});
    return terminal.text(origin.x, origin.y, width);
  }

  tk::Program& TestedProgram() override { return program; }

  store::testing::TempDirectory dir;
  store::JournalState journal = velmo::testing::JournalOn(velmo::testing::TestFiles());
  JournalProgram program{terminal, journal};
};

}  // namespace velmo::testing
