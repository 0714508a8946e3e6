// The program's main procedure: start-up, the event loop and shutdown, in
// the order that keeps the journal consistent. Everything it touches comes
// in through JournalRun, so tests can run it on an in-memory terminal with
// real files in a directory of their own.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "store/calendar.h"
#include "store/file_system.h"
#include "toolkit/terminal/terminal.h"

namespace velmo {

// Process exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRefused = 1;  // wrong password, or the answer N after a read failure
inline constexpr int kExitFatal = 2;    // the settings file or the lock file failed
inline constexpr int kExitInUse = 3;    // another VELMO holds the journal folder
inline constexpr int kExitNoTerminal = 4;

struct JournalRun {
  std::string program_dir;  // ends in "/"
  store::FileSystem* files = &store::DefaultFileSystem();
  // Takes over the screen; null (with the reason) when it cannot.
  std::function<std::unique_ptr<tk::Terminal>(std::string* error)> open_terminal;
  // The console before the screen is taken and after it is given back;
  // null: the process's standard streams.
  std::istream* console_in = nullptr;
  std::ostream* console_out = nullptr;
  std::ostream* error_out = nullptr;
  std::function<store::Date()> today = store::TodayDate;
  std::string search_path;  // PATH, for finding the manual
  // A cheap look for a terminal, made before any file is touched, so that
  // a start without one changes nothing; null: there is one.
  std::function<bool()> has_terminal;
};

// Runs the journal; returns the process exit code.
int RunJournal(const JournalRun& run);

}  // namespace velmo
