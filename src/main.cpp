// velmo: the journal. Without arguments the interactive program runs with
// every file in the directory of the program itself; the command line can
// name another journal folder and run the commands beside it (export,
// import, check, stats, search, on-this-day), which need no terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/run_journal.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/password_prompt.h"
#include "store/program_files.h"
#include "toolkit/terminal/curses_terminal.h"

static_assert(velmo::cli::kExitDone == velmo::kExitNormal);
static_assert(velmo::cli::kExitRefused == velmo::kExitRefused);
static_assert(velmo::cli::kExitFileFailed == velmo::kExitFatal);
static_assert(velmo::cli::kExitInUse == velmo::kExitInUse);
static_assert(velmo::cli::kExitDaysLeftOut == velmo::kExitDaysLeftOut);
static_assert(velmo::cli::kExitWrongCommandLine == velmo::kExitWrongCommandLine);

namespace {

int RunInteractive(const velmo::cli::CommandLine& line) {
  velmo::JournalRun run;
  run.program_dir = velmo::store::ProgramDir();
  run.journal_dir = line.journal_dir;
  run.has_terminal = [] { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; };
  run.open_terminal = [](std::string* error) { return tk::OpenSystemTerminal(error); };
  const char* path = std::getenv("PATH");
  run.search_path = path ? path : "";
  return velmo::RunJournal(run);
}

int RunCommand(const velmo::cli::CommandLine& line) {
  using velmo::cli::Command;
  velmo::cli::CommandEnvironment environment;
  environment.journal_dir =
      line.journal_dir.empty() ? velmo::store::ProgramDir() : line.journal_dir;
  environment.out = &std::cout;
  environment.err = &std::cerr;
  environment.read_password = velmo::cli::ReadPasswordFromConsole;
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  environment.colours = velmo::cli::OutputHas256Colours(
      terminal, std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
  environment.highlight = velmo::cli::OutputTakesHighlighting(terminal, std::getenv("TERM"),
                                                              std::getenv("NO_COLOR"));
  struct winsize size {};
  if (terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    environment.columns = size.ws_col;
    environment.rows = size.ws_row;
  }
  environment.err_is_terminal = ::isatty(STDERR_FILENO) != 0;
  environment.seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  switch (line.command) {
    case Command::kExport: return velmo::cli::RunExport(line, environment);
    case Command::kCheck: return velmo::cli::RunCheck(environment);
    case Command::kStats: return velmo::cli::RunStats(line, environment);
    case Command::kSearch: return velmo::cli::RunSearch(line, environment);
    case Command::kOnThisDay: return velmo::cli::RunOnThisDay(line, environment);
    case Command::kImport: return velmo::cli::RunImport(line, environment);
    default: return velmo::cli::kExitWrongCommandLine;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  velmo::cli::ParsedCommandLine parsed = velmo::cli::ParseCommandLine(arguments);
  if (!parsed.ok) {
    std::cerr << "velmo: " << parsed.error << "\n" << velmo::cli::HelpPointer() << "\n"
              << std::flush;
    return velmo::cli::kExitWrongCommandLine;
  }
  switch (parsed.line.command) {
    case velmo::cli::Command::kHelp:
      std::cout << velmo::cli::CommandHelp(parsed.line.help_for) << std::flush;
      return velmo::cli::kExitDone;
    case velmo::cli::Command::kVersion:
      std::cout << velmo::cli::VersionLine() << "\n" << std::flush;
      return velmo::cli::kExitDone;
    default:
      break;
  }
  // The folder is looked at only now that the command line is known good.
  const velmo::cli::FolderCheck folder =
      velmo::cli::CheckJournalFolder(parsed.line, velmo::store::DefaultFileSystem());
  if (!folder.ok) {
    std::cerr << "velmo: " << folder.message << "\n" << std::flush;
    return velmo::cli::kExitFileFailed;
  }
  if (parsed.line.command == velmo::cli::Command::kInteractive) return RunInteractive(parsed.line);
  return RunCommand(parsed.line);
}
