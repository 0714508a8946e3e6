/*
 * Gives the reading commands their common opening steps and their shared ways of failing.
 * StartReading waits until no pass runs, refuses or records an unfinished pass and lists the year
 * index files. UnlockJournal reads the stored password and, for a sealed journal, opens the data
 * key with the typed one. WriteOutput, OutputFailed and FileFailed turn write and store failures
 * into one line on standard error and an exit code. Export calls StartReading first and keeps its
 * wait lock while it reads, then UnlockJournal before it decodes any text.
 */
#include "cli/command_prologue.h"

#include <algorithm>
#include <cerrno>

#include "cli/exit_codes.h"
#include "cli/output_file.h"
#include "store/index_files.h"
#include "store/password_file.h"
#include "store/sealing.h"
#include "codepage/codepage.h"
#include "store/year_files.h"

namespace velmo::cli {

// A missing password file is not an error. Existence is checked first, so only a failing look at
// the folder ends the command, while an absent file gives the empty password.
store::Result<std::string> ReadStoredPassword(const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;
  store::Result<bool> has_password_file =
      store::FileExistsChecked(files, dir + store::kPasswordFileName);
  if (!has_password_file.ok()) return has_password_file.status();
  if (!*has_password_file) return std::string();
  return store::ReadPasswordFile(files, dir);
}

ReadingKeys UnlockJournal(const CommandEnvironment& environment, bool ask_for_password) {
  ReadingKeys keys;
  store::Result<std::string> stored = ReadStoredPassword(environment);
  if (!stored.ok()) {
    keys.exit_code = FileFailed(environment, stored.status());
    return keys;
  }
  keys.password = std::move(*stored);
  store::Result<bool> sealed =
      store::JournalIsSealed(*environment.files, environment.journal_dir);
  if (sealed.ok() && *sealed) {
    // Sealed, by its key file or by the mark in VELMO.BIN: without the key
    // file nothing is read or written.
    store::Result<bool> key_file =
        store::KeyFileExists(*environment.files, environment.journal_dir);
    // Only a key file known to be absent stops the command here; when its existence cannot be
    // told, the steps below go on.
    if (key_file.ok() && !*key_file) {
      keys.exit_code = FileFailed(environment, store::KeyFileMissing(environment.journal_dir));
      return keys;
    }
  }
  // This is checked after the sealed branch, which runs only on a successful answer. Not being
  // able to tell whether the journal is sealed ends the command with exit code 2.
  if (!sealed.ok()) {
    keys.exit_code = FileFailed(environment, sealed.status());
    return keys;
  }
  // An unsealed journal asks for nothing when the caller wants no password or none is stored. The
  // keys then hold the stored password, and exit_code stays -1.
  if (!*sealed && (!ask_for_password || keys.password.empty())) return keys;
  // With no reader set or no input given, typed is empty, so right stays false and the outcome is
  // the wrong-password message.
  std::optional<std::string> typed =
      environment.read_password ? environment.read_password() : std::nullopt;
  bool right = false;
  if (typed && *sealed) {
    // The key file is unlocked with the password in code page 850, the encoding of the stored
    // password. Both copies are wiped as soon as the key has been tried.
    std::string cp850 = tk::Cp850FromUtf8(*typed);
    // Stays -1 unless UnlockKeyFile reports a number of days through the pointer; only then is
    // UpgradeNotice written to standard error.
    int upgraded_days = -1;
    store::Result<store::SealKey> key = store::UnlockKeyFile(
        *environment.files, environment.journal_dir, cp850, &upgraded_days);
    store::WipeString(cp850);
    store::WipeString(*typed);
    // A wrong password is EACCES alone; every other problem of the key
    // file (another journal's one too) is its own sentence.
    if (!key.ok() && (key.status().error() != EACCES || !key.status().sentence().empty())) {
      keys.exit_code = FileFailed(environment, key.status());
      return keys;
    }
    right = key.ok();
    if (right) keys.seal_key = *key;
    if (upgraded_days >= 0) {
      *environment.err << store::UpgradeNotice(upgraded_days) << "\n" << std::flush;
    }
  } else if (typed) {
    // For an unsealed journal with a stored password, the typed UTF-8 line is compared by
    // TypedPasswordMatches and wiped afterwards.
    right = TypedPasswordMatches(*typed, keys.password);
    store::WipeString(*typed);
  }
  // Reached for a key that did not open, a typed password that does not match, or no input at all;
  // exit code 1.
  if (!right) {
    *environment.err << "Das Passwort ist falsch.\n" << std::flush;
    keys.exit_code = kExitRefused;
  }
  return keys;
}

std::string DayText(const store::Date& date) {
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." +
         std::to_string(date.year);
}

// "03_1996.TXT" passes: 11 characters, digits at positions 0, 1 and 3 to 6, month 3. "13_1996.txt"
// matches the pattern regardless of case but is refused for month 13.
bool IsMonthFileName(const std::string& name) {
  if (name.size() != 11 || !store::MatchesPatternIgnoringCase(name, "??_????.TXT")) return false;
  for (size_t i : {0, 1, 3, 4, 5, 6}) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  const int month = (name[0] - '0') * 10 + (name[1] - '0');
  return month >= 1 && month <= 12;
}

bool WriteOutput(const CommandEnvironment& environment, std::string_view text, bool flush,
                 int& error) {
  std::ostream& out = *environment.out;
  // The stream keeps no reason of its own: the one of the write that
  // failed is what errno holds right after it.
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (flush) out.flush();
  if (out) return true;
  // A failed write that left errno at 0 is reported as EIO, so the message always carries a
  // reason.
  error = errno != 0 ? errno : EIO;
  return false;
}

int OutputFailed(const CommandEnvironment& environment, int error) {
  // In German, as export names the reasons of its output.
  *environment.err << "velmo: "
                   << FailureText(store::Status::Error("write", "Standardausgabe", error)) << "\n"
                   << std::flush;
  return kExitFileFailed;
}

int FileFailed(const CommandEnvironment& environment, const store::Status& status) {
  *environment.err << "velmo: " << status.Message() << "\n" << std::flush;
  return kExitFileFailed;
}

ReadingStart StartReading(const CommandEnvironment& environment, bool refuse_unfinished,
                          bool require_journal) {
  ReadingStart start;
  store::Result<store::PassReadLock> wait =
      store::PassReadLock::WaitForNoPass(*environment.files, environment.journal_dir);
  if (!wait.ok()) {
    start.exit_code = FileFailed(environment, wait.status());
    return start;
  }
  // The lock is kept in the result, so it stays held for as long as the caller keeps ReadingStart
  // or until it resets wait.
  start.wait.emplace(std::move(*wait));

  store::Result<std::vector<std::string>> unfinished =
      UnfinishedPassFiles(*environment.files, environment.journal_dir);
  if (!unfinished.ok()) {
    start.exit_code = FileFailed(environment, unfinished.status());
    return start;
  }
  start.unfinished = std::move(*unfinished);
  // Only the first unfinished file is named in the message.
  if (refuse_unfinished && !start.unfinished.empty()) {
    *environment.err << "velmo: Ein Durchgang über das Tagebuch wurde nicht abgeschlossen ("
                     << start.unfinished.front()
                     << "). VELMO muss einmal gestartet werden, um ihn abzuschließen.\n"
                     << std::flush;
    start.exit_code = kExitFileFailed;
    return start;
  }

  store::Result<std::vector<std::string>> names =
      store::FindIndexFiles(*environment.files, environment.journal_dir, "VLM_*.IDX");
  if (!names.ok()) {
    start.exit_code = FileFailed(environment, names.status());
    return start;
  }
  start.index_names = std::move(*names);
  // The folder is listed only when no index file and no unfinished pass turned up. A single month
  // text file or the password file is then enough to count as a journal.
  if (require_journal && start.index_names.empty() && start.unfinished.empty()) {
    store::Result<std::vector<std::string>> all =
        environment.files->ListDirectory(environment.journal_dir);
    if (!all.ok()) {
      start.exit_code = FileFailed(environment, all.status());
      return start;
    }
    const bool journal = std::any_of(all->begin(), all->end(), [](const std::string& name) {
      return IsMonthFileName(name) ||
             store::MatchesPatternIgnoringCase(name, store::kPasswordFileName);
    });
    if (!journal) {
      std::string shown = environment.journal_dir;
      // One trailing slash is dropped for the message, so "/home/x/" shows as "/home/x"; a lone
      // "/" is kept.
      if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
      *environment.err << "velmo: Im Ordner " << shown << " liegt kein Tagebuch.\n" << std::flush;
      start.exit_code = kExitFileFailed;
    }
  }
  return start;
}

}  // namespace velmo::cli
