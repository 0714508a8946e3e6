// velmo: the journal. Without arguments the interactive program runs with
// every file in the directory of the program itself; the command line can
// name another journal folder and run the commands beside it (export,
// import, check, stats, search, on-this-day), which need no terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <istream>
#include <string>
#include <vector>

#include "app/run_journal.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "posix/posix_environment.h"
#include "toolkit/terminal/curses_terminal.h"

static_assert(velmo::cli::kExitDone == velmo::kExitNormal);
static_assert(velmo::cli::kExitRefused == velmo::kExitRefused);
static_assert(velmo::cli::kExitFileFailed == velmo::kExitFatal);
static_assert(velmo::cli::kExitInUse == velmo::kExitInUse);
static_assert(velmo::cli::kExitDaysLeftOut == velmo::kExitDaysLeftOut);
static_assert(velmo::cli::kExitWrongCommandLine == velmo::kExitWrongCommandLine);

namespace {

int RunInteractive(const velmo::cli::CommandLine& line, velmo::store::Environment& environment) {
  velmo::JournalRun run;
  run.environment = &environment;
  run.journal_dir = line.journal_dir;
  // A terminal that cannot show the desktop is refused, by its type, before
  // any file is touched.
  run.terminal_can_show_desktop = [] {
    return tk::TerminalTypeCanShowDesktop(std::getenv("TERM"));
  };
  const char* terminal_type = std::getenv("TERM");
  run.terminal_type = terminal_type ? terminal_type : "";
  run.open_terminal = [](std::string* error) { return tk::OpenSystemTerminal(error); };
  const char* path = std::getenv("PATH");
  run.search_path = path ? path : "";
  return velmo::RunJournal(run);
}

int RunCommand(const velmo::cli::CommandLine& line, velmo::store::Environment& environment) {
  using velmo::cli::Command;
  velmo::cli::CommandEnvironment command;
  command.journal_dir =
      line.journal_dir.empty() ? environment.ProgramFolder() : line.journal_dir;
  command.files = &environment.files();
  command.out = &environment.ConsoleOut();
  command.err = &environment.ErrorOut();
  command.in = &environment.ConsoleIn();
  command.open_stream = [&environment](const std::string& path) {
    return environment.OpenStream(path);
  };
  command.temporary_folder = environment.TemporaryFolder();
  command.read_password = [&environment] { return environment.ReadHiddenLine("Passwort: "); };
  command.read_secret = [&environment](const char* prompt) {
    return environment.ReadHiddenLine(prompt);
  };
  // On a terminal the question and a line; without one a script has
  // decided already.
  command.confirm = [&environment](const char* question) {
    if (!environment.ConsoleIsTerminal()) return true;
    environment.ErrorOut() << question << std::flush;
    std::string answer;
    if (!std::getline(environment.ConsoleIn(), answer)) return false;
    return !answer.empty() && (answer.front() == 'j' || answer.front() == 'J');
  };
  const bool terminal = environment.OutputIsTerminal();
  command.out_is_terminal = terminal;
  command.colours = velmo::cli::OutputHas256Colours(terminal, std::getenv("TERM"),
                                                    std::getenv("COLORTERM"),
                                                    std::getenv("NO_COLOR"));
  command.highlight = velmo::cli::OutputTakesHighlighting(terminal, std::getenv("TERM"),
                                                          std::getenv("NO_COLOR"));
  struct winsize size {};
  if (terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    command.columns = size.ws_col;
    command.rows = size.ws_row;
  }
  command.err_is_terminal = environment.ErrorIsTerminal();
  command.seconds = [&environment] { return environment.MonotonicSeconds(); };
  command.today = [&environment] { return velmo::store::TodayIn(environment); };
  switch (line.command) {
    case Command::kExport: return velmo::cli::RunExport(line, command);
    case Command::kCheck: return velmo::cli::RunCheck(command);
    case Command::kStats: return velmo::cli::RunStats(line, command);
    case Command::kSearch: return velmo::cli::RunSearch(line, command);
    case Command::kOnThisDay: return velmo::cli::RunOnThisDay(line, command);
    case Command::kImport: return velmo::cli::RunImport(line, command);
    case Command::kSeal: return line.keep_password ? velmo::cli::RunSealKeepingPassword(command)
                                                : velmo::cli::RunSeal(command);
    case Command::kUnseal: return velmo::cli::RunUnseal(command);
    default: return velmo::cli::kExitWrongCommandLine;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The one environment of the process: every file, lock, folder, clock and
  // console access below goes through it.
  velmo::store::PosixEnvironment environment;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  velmo::cli::ParsedCommandLine parsed = velmo::cli::ParseCommandLine(arguments);
  if (!parsed.ok) {
    environment.ErrorOut() << "velmo: " << parsed.error << "\n"
                           << velmo::cli::HelpPointer() << "\n"
                           << std::flush;
    return velmo::cli::kExitWrongCommandLine;
  }
  if (parsed.line.command == velmo::cli::Command::kHelp ||
      parsed.line.command == velmo::cli::Command::kVersion) {
    velmo::cli::CommandEnvironment command;
    command.out = &environment.ConsoleOut();
    command.err = &environment.ErrorOut();
    return velmo::cli::RunHelp(parsed.line, command);
  }
  // The folder is looked at only now that the command line is known good.
  const velmo::cli::FolderCheck folder =
      velmo::cli::CheckJournalFolder(parsed.line, environment.files());
  if (!folder.ok) {
    environment.ErrorOut() << "velmo: " << folder.message << "\n" << std::flush;
    return velmo::cli::kExitFileFailed;
  }
  if (parsed.line.command == velmo::cli::Command::kInteractive) {
    return RunInteractive(parsed.line, environment);
  }
  return RunCommand(parsed.line, environment);
}
