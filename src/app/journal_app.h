// The journal's application object: menu bar, status line, clock, context
// help and the dispatch of every command of the menus. It sees each command
// before any window does; day commands reach the focused entry window as
// program messages.
#pragma once

#include <string>

#include "store/journal_state.h"
#include "toolkit/core/program.h"
#include "windows/day_windows.h"

namespace velmo {

class ClockView;

// The command an interrupt (SIGINT, SIGTERM, SIGHUP) becomes: quit without
// asking anybody, since nobody may be there to answer. Not a menu command.
inline constexpr tk::Command cmInterruptQuit = 1030;

// The program's own files beside the journal's, and what the manual viewer
// keeps from one opening to the next: the application's, not the journal's.
struct ManualAndHelp {
  std::string manual_path;  // where VELMO.DOC was found
  // Where VELMO2.HLP is, ending in '/': the program's own folder, also when
  // the journal lives elsewhere (--journal).
  std::string help_dir;
  // The manual viewer's last search text (upper case), offered again by its
  // search dialog; empty at start.
  std::string manual_search_text;
};

class JournalApp : public tk::Program {
 public:
  // Builds desktop, menu bar and status line on the terminal.
  // `free_memory` gives the figure of the memory box, the reserve of the
  // entry windows and the manual (the environment's, Environment::FreeMemory).
  JournalApp(tk::Terminal& terminal, store::JournalState& journal, FreeMemorySource free_memory,
             ManualAndHelp manual_and_help = {});

  store::JournalState& journal() { return journal_; }
  ManualAndHelp& manualAndHelp() { return manual_and_help_; }
  DayWindows& dayWindows() { return days_; }
  ClockView* clock() const { return clock_; }
  // Puts the clock in front of the menu bar; the application owns it.
  void insertClock(ClockView* clock);
  bool helpShowing() const { return help_showing_; }

  void getEvent(tk::Event& event) override;
  const tk::Palette& palette() const override;
  void handleEvent(tk::Event& event) override;
  void idle() override;
  bool valid(tk::Command command) override;
  tk::Command interruptCommand() const override { return cmInterruptQuit; }

 protected:
  tk::MenuBar* initMenuBar(const tk::Rect& bounds) override;
  tk::StatusLine* initStatusLine(const tk::Rect& bounds) override;

 private:
  // Runs the work of one of the journal's commands; false when the command
  // is none of them.
  bool runCommand(tk::Command command);
  void saveWithNotice(const char* first_line, tk::Command message);
  void reorganise();
  void queueProgramMessage(tk::Command message);

  store::JournalState& journal_;
  ManualAndHelp manual_and_help_;
  FreeMemorySource free_memory_;
  DayWindows days_;
  ClockView* clock_ = nullptr;
  bool help_showing_ = false;
  bool unattended_quit_ = false;
};

}  // namespace velmo
