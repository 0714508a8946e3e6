// velmo: the journal. It takes no arguments; every file lives in the
// directory of the program itself.
#include <unistd.h>

#include <cstdlib>

#include "app/run_journal.h"
#include "store/program_files.h"
#include "toolkit/terminal/curses_terminal.h"

int main() {
  velmo::JournalRun run;
  run.program_dir = velmo::store::ProgramDir();
  run.has_terminal = [] { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; };
  run.open_terminal = [](std::string* error) { return tk::OpenSystemTerminal(error); };
  const char* path = std::getenv("PATH");
  run.search_path = path ? path : "";
  return velmo::RunJournal(run);
}
