// Asking for the password outside the interactive program: on the terminal
// without echo, or, when standard input is not a terminal (a pipe, cron),
// its first line.
#pragma once

#include <optional>
#include <string>

namespace velmo::cli {

// The typed password as UTF-8 without its line end; nothing when the input
// ended before anything was read. The prompt "Passwort: " goes to standard
// error, so that it never mixes with an export on standard output. The
// terminal's echo comes back on every way out, an interrupt included.
std::optional<std::string> ReadPasswordFromConsole();

}  // namespace velmo::cli
