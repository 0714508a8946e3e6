// The commands beside the interactive journal: export, import, check, stats,
// search, on-this-day, seal and unseal. They run without a terminal, never
// initialise curses and reach the store only through the store's code; only
// import, seal and unseal write into the journal folder, under the
// one-program lock (import through the store's own save).
#pragma once

#include <functional>
#include <memory>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "store/calendar.h"
#include "store/file_system.h"

namespace velmo::cli {

struct CommandEnvironment {
  std::string journal_dir;  // ends in "/"
  store::FileSystem* files = nullptr;  // never null
  std::ostream* out = nullptr;  // standard output
  std::ostream* err = nullptr;  // standard error
  std::istream* in = nullptr;   // standard input (import -); may be null
  // Opens a file that reads only once (a pipe given as `<(…)`) as a stream,
  // for import; unset: such a source is refused.
  std::function<std::unique_ptr<std::istream>(const std::string& path)> open_stream;
  // Where import puts the copy of a source it can read only once.
  std::string temporary_folder = "/tmp";
  // The password as typed (UTF-8); nothing when no input came.
  std::function<std::optional<std::string>()> read_password;
  // A further secret line with its own prompt (seal asks for a new password
  // twice); nothing when no input came.
  std::function<std::optional<std::string>(const char* prompt)> read_secret;
  // Asks a yes/no question on the terminal; true when standard input is no
  // terminal (a script has decided already). Unset: yes.
  std::function<bool(const char* question)> confirm;
  bool out_is_terminal = false;  // standard output is a terminal
  bool colours = false;  // standard output shows 256 colours
  // Standard output is a terminal that takes highlighting (no NO_COLOR).
  bool highlight = false;
  // The size of the terminal standard output shows, or of a common one.
  int columns = 80;
  int rows = 24;
  bool err_is_terminal = false;  // standard error is a terminal (progress lines)
  // Seconds on a clock that only goes forward, for progress lines; may be empty.
  std::function<double()> seconds;
  // Today by the environment's clock (on-this-day's default day, import's
  // last-edit date); never empty.
  std::function<store::Date()> today;
};

// Each returns the process exit code.
// --help and --version: only `out` and `err` are used.
int RunHelp(const CommandLine& line, const CommandEnvironment& environment);
int RunExport(const CommandLine& line, const CommandEnvironment& environment);
int RunCheck(const CommandEnvironment& environment);
int RunStats(const CommandLine& line, const CommandEnvironment& environment);
int RunSearch(const CommandLine& line, const CommandEnvironment& environment);
int RunOnThisDay(const CommandLine& line, const CommandEnvironment& environment);
int RunImport(const CommandLine& line, const CommandEnvironment& environment);
// Seal and unseal change the journal: refused (exit 3) while VELMO runs on
// the folder.
// Seal asks for the current password and a new one twice (three lines);
// RunSealKeepingPassword (--keep-password) keeps the current one (one line).
int RunSeal(const CommandEnvironment& environment);
int RunSealKeepingPassword(const CommandEnvironment& environment);
int RunUnseal(const CommandEnvironment& environment);

// Whether standard output takes 256 colours: it is a terminal and TERM or
// COLORTERM says so (NO_COLOR turns them off). Null pointers: not set.
bool OutputHas256Colours(bool output_is_terminal, const char* term, const char* colorterm,
                         const char* no_color);

// Whether standard output takes highlighting: it is a terminal, TERM is not
// "dumb" and NO_COLOR is not set.
bool OutputTakesHighlighting(bool output_is_terminal, const char* term, const char* no_color);

}  // namespace velmo::cli
