// Apart from the backend: the terminal database's header defines a macro for
// every capability name (columns, lines, ...), which must not meet the
// backend's own names, so it comes after every header of ours.
#include "toolkit/terminal/curses_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace tk {

bool TerminalTypeCanShowDesktop(const char* type) {
  if (type == nullptr || *type == '\0') return false;
  // The description is read for a descriptor that is no terminal, so that
  // nothing is asked of or sent to the real one.
  int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (quiet < 0) return false;
  TERMINAL* previous = cur_term;
  int status = 0;
  bool usable = false;
  if (setupterm(type, quiet, &status) == OK) {
    char* address = tigetstr("cup");
    usable = address != nullptr && address != reinterpret_cast<char*>(-1) && *address != '\0';
    del_curterm(cur_term);
  }
  set_curterm(previous);
  close(quiet);
  return usable;
}

}  // namespace tk
