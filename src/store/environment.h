// Everything the program reaches outside its own memory, in one object: the
// files (with their locks, temporary files and whole-file replacement in
// file_system.h), the program's folder and the current folder, the clock
// and the console. main makes the one POSIX environment and hands it down;
// no other code of the program calls the system for these, so that a test
// runs the same code in memory, at any clock time, from any folder, and
// under layers that make any file operation fail or cut the power.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/calendar.h"
#include "store/file_system.h"

namespace velmo::store {

// A moment of the local wall clock.
struct LocalTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60
};

class Environment {
 public:
  virtual ~Environment() = default;

  virtual FileSystem& files() = 0;

  // The folder of the running program, ending in "/": its manual and help
  // file live there, and so does the journal unless the command line names
  // another folder.
  virtual std::string ProgramFolder() = 0;
  // The current folder, absolute and ending in "/"; "./" when it cannot be
  // told.
  virtual std::string CurrentFolder() = 0;

  virtual LocalTime Now() = 0;
  // Seconds on a clock that only moves forward (for how long something
  // took, never for a date).
  virtual double MonotonicSeconds() = 0;

  // The console: the standard streams outside the full-screen program.
  virtual std::istream& ConsoleIn() = 0;
  virtual std::ostream& ConsoleOut() = 0;
  virtual std::ostream& ErrorOut() = 0;
  // Both standard input and standard output are a terminal.
  virtual bool ConsoleIsTerminal() = 0;
  // Standard output alone is a terminal (the command-line output's colours).
  virtual bool OutputIsTerminal() = 0;
  // Standard error is a terminal (progress lines of long commands).
  virtual bool ErrorIsTerminal() = 0;
  // Shows `prompt` on standard error and reads one line from standard input
  // without its line end: on a terminal without echo (the echo comes back
  // on every way out, an interrupt included), from a pipe as it comes.
  // Nothing when the input ended before anything was read.
  virtual std::optional<std::string> ReadHiddenLine(std::string_view prompt) = 0;

  // The memory the program may still take, in bytes: the system's available
  // memory and the heap's free bytes (the info box shows it, and a window is
  // refused below a reserve).
  virtual uint64_t FreeMemory() = 0;

  // A file that reads only once (a pipe given as `<(…)`) opened as a stream,
  // from its start; null when it cannot be opened.
  virtual std::unique_ptr<std::istream> OpenStream(const std::string& name) = 0;

  // The folder for temporary files: $TMPDIR, else /tmp.
  virtual std::string TemporaryFolder() = 0;
};

// Today's date by the environment's clock.
inline Date TodayIn(Environment& environment) {
  LocalTime now = environment.Now();
  return Date{now.day, now.month, now.year};
}

}  // namespace velmo::store
