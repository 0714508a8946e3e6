// The commands beside the interactive journal: export, check, stats, search
// and on-this-day.
// They run without a terminal, never initialise curses, read the store only
// through the store's code and never write into the journal folder.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "store/file_system.h"

namespace velmo::cli {

struct CommandEnvironment {
  std::string journal_dir;  // ends in "/"
  store::FileSystem* files = &store::DefaultFileSystem();
  std::ostream* out = nullptr;  // standard output
  std::ostream* err = nullptr;  // standard error
  // The password as typed (UTF-8); nothing when no input came.
  std::function<std::optional<std::string>()> read_password;
  bool colours = false;  // standard output shows 256 colours
  // Standard output is a terminal that takes highlighting (no NO_COLOR).
  bool highlight = false;
  // The size of the terminal standard output shows, or of a common one.
  int columns = 80;
  int rows = 24;
  store::Date today;  // on-this-day's default day
};

// Each returns the process exit code.
int RunExport(const CommandLine& line, const CommandEnvironment& environment);
int RunCheck(const CommandEnvironment& environment);
int RunStats(const CommandLine& line, const CommandEnvironment& environment);
int RunSearch(const CommandLine& line, const CommandEnvironment& environment);
int RunOnThisDay(const CommandLine& line, const CommandEnvironment& environment);

// Whether standard output takes 256 colours: it is a terminal and TERM or
// COLORTERM says so (NO_COLOR turns them off). Null pointers: not set.
bool OutputHas256Colours(bool output_is_terminal, const char* term, const char* colorterm,
                         const char* no_color);

// Whether standard output takes highlighting: it is a terminal, TERM is not
// "dumb" and NO_COLOR is not set.
bool OutputTakesHighlighting(bool output_is_terminal, const char* term, const char* no_color);

// Writes the whole content under a temporary name in the file's folder
// (mode 0600), makes it durable and renames it over the name.
store::Status WriteOutputFile(const std::string& name, const std::string& content);

}  // namespace velmo::cli
