// The steps every reading command takes first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/journal_access.h"
#include "store/journal_lock.h"
#include "store/sealing.h"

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

// "28.2.1996"
std::string DayText(const store::Date& date);

// Whether the name is a month text file name, MM_YYYY.TXT.
bool IsMonthFileName(const std::string& name);

// The stored password, empty when the journal has no password file.
store::Result<std::string> ReadStoredPassword(const CommandEnvironment& environment);

// The keys a reading command reads the journal with.
struct ReadingKeys {
  std::string password;    // the password of VELMO.BIN (code page 850)
  store::SealKey seal_key;  // a sealed journal's data key
  int exit_code = -1;       // set when the command must end at once
};

// A sealed journal (VELMO.KEY) asks for its password and opens the data key
// with it; otherwise, when `ask_for_password` and VELMO.BIN holds a password,
// the typed one must match it. A wrong password: "Das Passwort ist falsch."
// and exit code 1.
ReadingKeys UnlockJournal(const CommandEnvironment& environment, bool ask_for_password);

// "velmo: " + the failure, on standard error; returns exit code 2.
int FileFailed(const CommandEnvironment& environment, const store::Status& status);

}  // namespace velmo::cli
