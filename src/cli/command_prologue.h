// The steps every reading command takes first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/journal_access.h"
#include "store/journal_lock.h"

namespace velmo::cli {

struct ReadingStart {
  // Held while the command reads: the program runs no pass meanwhile. The
  // commands never take the program lock, so they work while it is open.
  std::optional<store::PassReadLock> wait;
  std::vector<std::string> unfinished;  // files of an unfinished pass
  std::vector<std::string> index_names;  // year index files, sorted
  int exit_code = -1;  // set when the command must end at once
};

// Waits for a running pass, looks for an unfinished one (refused with a
// message and exit code 2 when `refuse_unfinished`) and lists the years. A
// folder that holds no journal at all (no index file, no month file, no
// password file, no pass left unfinished) is refused with exit code 2 when
// `require_journal`, so that a mistyped folder never passes for an empty
// journal.
ReadingStart StartReading(const CommandEnvironment& environment, bool refuse_unfinished,
                          bool require_journal = true);

// Writes `text` to standard output (and flushes it when `flush`); false
// when it could not be written, with the reason (errno) in `error`.
bool WriteOutput(const CommandEnvironment& environment, std::string_view text, bool flush,
                 int& error);

// "velmo: Standardausgabe: " + the reason, on standard error; exit code 2.
int OutputFailed(const CommandEnvironment& environment, int error);

// The password asked for when the journal has one, as export asks: the
// stored password (empty without one) when it opens the journal. Exit code
// 1 ("Das Passwort ist falsch.") or 2 (password file unreadable) in
// `exit_code` otherwise.
struct PasswordCheck {
  std::string password;  // code page 850
  int exit_code = -1;
};
PasswordCheck AskForPassword(const CommandEnvironment& environment);

// "28.2.1996"
std::string DayText(const store::Date& date);

// Whether the name is a month text file name, MM_YYYY.TXT.
bool IsMonthFileName(const std::string& name);

// The stored password, empty when the journal has no password file.
store::Result<std::string> ReadStoredPassword(const CommandEnvironment& environment);

// "velmo: " + the failure, on standard error; returns exit code 2.
int FileFailed(const CommandEnvironment& environment, const store::Status& status);

}  // namespace velmo::cli
