// The program's main procedure: start-up, the event loop and shutdown, in
// the order that keeps the journal consistent. Everything it touches comes
// in through JournalRun, so tests can run it on an in-memory terminal and an
// environment of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/environment.h"
#include "toolkit/terminal/terminal.h"

namespace velmo {

// Process exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRefused = 1;  // wrong password, or the answer N after a read failure
inline constexpr int kExitFatal = 2;    // the settings file or the lock file failed
inline constexpr int kExitInUse = 3;    // another VELMO holds the journal folder
inline constexpr int kExitNoTerminal = 4;
inline constexpr int kExitDaysLeftOut = 5;        // export: unreadable days left out
inline constexpr int kExitWrongCommandLine = 64;  // an unknown command or option, a bad value

struct JournalRun {
  // The files, the program's folder (the manual and the help file are
  // looked for there), the current folder, the clock and the console;
  // never null.
  store::Environment* environment = nullptr;
  std::string journal_dir;  // ends in "/"; every journal file lives here; empty: the program's folder
  // Takes over the screen; null (with the reason) when it cannot.
  std::function<std::unique_ptr<tk::Terminal>(std::string* error)> open_terminal;
  std::string search_path;  // PATH, for finding the manual
  // Whether the terminal's type can show the desktop (cursor addressing);
  // unset: any terminal can.
  std::function<bool()> terminal_can_show_desktop;
  // The terminal's type (TERM), named when it cannot show the desktop;
  // empty when TERM is not set.
  std::string terminal_type;
};

// Runs the journal; returns the process exit code.
int RunJournal(const JournalRun& run);

// Why the start is refused on a terminal of type `terminal_type` (the TERM
// value, empty when unset) that cannot show the desktop; names the type.
std::string TerminalTypeRefused(std::string_view terminal_type);

}  // namespace velmo
