// The real terminal: ncursesw on the program's standard input and output.
// Curses stays behind this header; the rest of the toolkit sees Terminal.
#pragma once

#include <memory>
#include <string>

#include "toolkit/terminal/terminal.h"

namespace tk {

// Takes over the terminal on standard input and output (alternate screen,
// no echo, application keypad mode, xterm mouse reporting) and returns the
// backend; it gives the terminal back as it was when destroyed, at exit(),
// on SIGINT/SIGTERM/SIGHUP (reported by waitInput as Interrupt, for the
// program to end in order) and on crash signals. A terminal whose reads or
// writes fail for good (EIO, EBADF, a hang-up) is lost: it is not written
// to again, and every wait reports Interrupt at once. Ctrl-Z stops the
// program with the terminal handed back and reports Resize on return.
//
// Returns null, with the reason in `error` if given, when standard input or
// output is not a terminal, the terminal type is unknown or cannot place the
// cursor, or a terminal is open already (there is one per process).
std::unique_ptr<Terminal> OpenSystemTerminal(std::string* error = nullptr);

// Whether a terminal of type `type` (the TERM value; null means unset) can
// show a desktop: its description is known and it can place the cursor. A
// terminal that can only write line after line (TERM=dumb) cannot. Asks the
// terminal database only; the terminal itself is not touched.
bool TerminalTypeCanShowDesktop(const char* type);

}  // namespace tk
