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
// The same with another prompt (UTF-8).
std::optional<std::string> ReadSecretFromConsole(const char* prompt);
// On a terminal: the question on standard error and a line; true for an
// answer that starts with j or J. Without a terminal: true.
bool ConfirmOnConsole(const char* question);

}  // namespace velmo::cli
