// velmo seal and velmo unseal: the passes of seal_pass.h from the command
// line. Both hold the folder as the program does (no VELMO may run on it
// meanwhile) and the pass lock (readers wait).
#include <cerrno>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "store/journal_lock.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/seal_pass.h"
#include "store/sealing.h"
#include "codepage/codepage.h"
#include "store/status.h"

namespace velmo::cli {
namespace {

int Refused(const CommandEnvironment& environment, const char* message) {
  *environment.err << message << "\n" << std::flush;
  return kExitRefused;
}

// What both commands do first: the folder and the pass lock taken, the
// keys opened (a sealed journal asks for its password here), and any pass
// left waiting finished with them.
struct Prepared {
  std::optional<store::JournalLock> folder;
  std::optional<store::PassLock> pass;
  store::StoreContext context;
  std::optional<std::string> typed;  // the password as typed (UTF-8), when asked
  std::string typed_cp850;           // the same in code page 850
  bool was_waiting = false;          // a seal or unseal was finished
  int exit_code = -1;
  ~Prepared() {
    if (typed) store::WipeString(*typed);
    store::WipeString(typed_cp850);
  }
  Prepared() = default;
  Prepared(Prepared&&) = default;
};

Prepared Prepare(const CommandEnvironment& environment) {
  Prepared prepared;
  const std::string& dir = environment.journal_dir;
  store::Result<store::JournalLock> folder = store::JournalLock::Acquire(*environment.files, dir);
  if (!folder.ok()) {
    if (folder.status().error() == EWOULDBLOCK) {
      *environment.err << "VELMO läuft bereits in diesem Ordner.\n" << std::flush;
      prepared.exit_code = kExitInUse;
    } else {
      prepared.exit_code = FileFailed(environment, folder.status());
    }
    return prepared;
  }
  prepared.folder.emplace(std::move(*folder));
  store::Result<store::PassLock> pass = store::PassLock::Begin(*environment.files, dir);
  if (!pass.ok()) {
    prepared.exit_code = FileFailed(environment, pass.status());
    return prepared;
  }
  prepared.pass.emplace(std::move(*pass));

  store::StoreContext& context = prepared.context;
  context.journal_dir = dir;
  context.files = environment.files;
  store::Result<std::string> stored = ReadStoredPassword(environment);
  if (!stored.ok()) {
    prepared.exit_code = FileFailed(environment, stored.status());
    return prepared;
  }
  context.password = std::move(*stored);
  store::Result<bool> sealed = store::JournalIsSealed(*context.files, dir);
  if (!sealed.ok()) {
    prepared.exit_code = FileFailed(environment, sealed.status());
    return prepared;
  }
  if (*sealed) {
    store::Result<bool> key_file = store::KeyFileExists(*context.files, dir);
    if (!key_file.ok() || !*key_file) {
      prepared.exit_code = FileFailed(
          environment, key_file.ok() ? store::KeyFileMissing(dir) : key_file.status());
      return prepared;
    }
    prepared.typed = environment.read_password ? environment.read_password() : std::nullopt;
    if (prepared.typed) {
      prepared.typed_cp850 = tk::Cp850FromUtf8(*prepared.typed);
    }
    int upgraded_days = -1;
    store::Result<store::SealKey> key =
        prepared.typed
            ? store::UnlockKeyFile(*context.files, dir, prepared.typed_cp850, &upgraded_days)
            : store::Result<store::SealKey>(store::Status::Error("read", dir, EACCES));
    if (upgraded_days >= 0) {
      *environment.err << store::UpgradeNotice(upgraded_days) << "\n" << std::flush;
    }
    if (!key.ok()) {
      prepared.exit_code = key.status().error() == EACCES && key.status().sentence().empty()
                               ? Refused(environment, "Das Passwort ist falsch.")
                               : FileFailed(environment, key.status());
      return prepared;
    }
    context.seal_key = *key;
  }
  prepared.was_waiting = store::SealPassInProgress(*context.files, dir);
  store::Status finished = store::FinishPasswordChange(context);
  std::string notice;
  if (finished.ok()) finished = store::FinishSealPass(context, prepared.typed_cp850, &notice);
  if (!notice.empty()) {
    // Not a pass of the owner's that was finished: a record that was not
    // authentic, settled by the journal's state.
    *environment.err << notice << "\n" << std::flush;
    prepared.was_waiting = false;
  }
  if (!finished.ok()) prepared.exit_code = FileFailed(environment, finished);
  return prepared;
}

// The password typed when the journal has one; the stored one must match.
std::optional<std::string> AskJournalPassword(const CommandEnvironment& environment,
                                              Prepared& prepared) {
  if (!prepared.typed) {
    prepared.typed = environment.read_password ? environment.read_password() : std::nullopt;
  }
  if (!prepared.typed || !TypedPasswordMatches(*prepared.typed, prepared.context.password)) {
    return std::nullopt;
  }
  return prepared.typed;
}

// A new password for the sealed journal: asked twice, taken exactly as
// typed; nothing when it is refused (the reason is told).
std::optional<std::string> AskNewSealedPassword(const CommandEnvironment& environment,
                                                int& exit_code) {
  auto ask = [&](const char* prompt) -> std::optional<std::string> {
    return environment.read_secret ? environment.read_secret(prompt) : std::nullopt;
  };
  std::optional<std::string> first = ask("Neues Passwort: ");
  std::optional<std::string> second = first ? ask("Bestätigung: ") : std::nullopt;
  const bool same = first && second && *first == *second;
  std::string password = same ? tk::Cp850FromUtf8(*first) : std::string();
  if (first) store::WipeString(*first);
  if (second) store::WipeString(*second);
  const char* refusal = nullptr;
  if (!same) {
    refusal = "Beide Eingaben sind verschieden. Nichts geändert.";
  } else if (password.empty()) {
    refusal = "Ein versiegeltes Tagebuch braucht ein Passwort. Nichts geändert.";
  } else if (password.size() > store::kMaxSealedPasswordLength) {
    refusal = "Das Passwort ist zu lang (höchstens 256 Zeichen). Nichts geändert.";
  } else if (!store::IsSealablePassword(password)) {
    refusal = "Das Passwort enthält ein Steuerzeichen. Nichts geändert.";
  }
  if (refusal != nullptr) {
    store::WipeString(password);
    exit_code = Refused(environment, refusal);
    return std::nullopt;
  }
  return password;
}

int Seal(const CommandEnvironment& environment, bool keep_password) {
  Prepared prepared = Prepare(environment);
  if (prepared.exit_code >= 0) return prepared.exit_code;
  store::StoreContext& context = prepared.context;
  if (context.seal_key) {
    if (prepared.was_waiting) {
      *environment.out << "Die unterbrochene Versiegelung ist abgeschlossen.\n" << std::flush;
      return kExitDone;
    }
    return Refused(environment, "Das Tagebuch ist bereits versiegelt.");
  }

  // The password the key is sealed under: a new one. The journal's own was
  // stored recoverably in VELMO.BIN (and in every copy of it), so it is
  // kept only when asked for.
  std::string password;
  int exit_code = -1;
  if (!context.password.empty()) {
    if (!AskJournalPassword(environment, prepared)) {
      return Refused(environment, "Das Passwort ist falsch.");
    }
    if (keep_password) {
      *environment.err << "Hinweis: Das bisherige Passwort bleibt. Es lag bisher "
                          "wiederherstellbar in VELMO.BIN; wer eine alte Kopie dieser Datei "
                          "hat (eine Sicherung, ein frei gewordener Plattenblock), kennt es "
                          "und öffnet damit auch das versiegelte Tagebuch.\n"
                       << std::flush;
      password = context.password;
    } else {
      std::optional<std::string> fresh = AskNewSealedPassword(environment, exit_code);
      if (!fresh) return exit_code;
      password = std::move(*fresh);
      // The old one by the gate's rule, case folded: it is known to whoever
      // has an old VELMO.BIN.
      if (store::PasswordMatches(password, context.password)) {
        store::WipeString(password);
        return Refused(environment,
                       "Das neue Passwort muss ein anderes sein als das bisherige. Nichts "
                       "geändert.");
      }
    }
  } else {
    std::optional<std::string> fresh = AskNewSealedPassword(environment, exit_code);
    if (!fresh) return exit_code;
    password = std::move(*fresh);
  }
  *environment.err << "Achtung: Ein vergessenes Passwort kann nicht wiederhergestellt werden. "
                      "Ohne das Passwort ist kein Eintrag mehr lesbar.\n"
                   << std::flush;
  if (environment.confirm && !environment.confirm("Tagebuch jetzt versiegeln (j/n)? ")) {
    store::WipeString(password);
    return Refused(environment, "Nichts geändert.");
  }
  store::Status sealed = store::SealJournal(context, password, store::DefaultKeyDerivationLimits());
  store::WipeString(password);
  if (!sealed.ok()) return FileFailed(environment, sealed);
  *environment.out << "Das Tagebuch ist versiegelt.\n" << std::flush;
  return kExitDone;
}

}  // namespace

int RunSeal(const CommandEnvironment& environment) { return Seal(environment, false); }

int RunSealKeepingPassword(const CommandEnvironment& environment) {
  return Seal(environment, true);
}

int RunUnseal(const CommandEnvironment& environment) {
  Prepared prepared = Prepare(environment);
  if (prepared.exit_code >= 0) return prepared.exit_code;
  store::StoreContext& context = prepared.context;
  if (!context.seal_key) {
    if (prepared.was_waiting) {
      *environment.out << "Die unterbrochene Entsiegelung ist abgeschlossen.\n" << std::flush;
      return kExitDone;
    }
    return Refused(environment, "Das Tagebuch ist nicht versiegelt.");
  }
  // The typed password opened the key file; the entries are enciphered
  // with it as typed.
  store::Status unsealed = store::UnsealJournal(context, prepared.typed_cp850);
  if (!unsealed.ok()) return FileFailed(environment, unsealed);
  *environment.out << "Die Versiegelung ist aufgehoben.\n" << std::flush;
  return kExitDone;
}

}  // namespace velmo::cli
