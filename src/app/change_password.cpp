#include "app/change_password.h"

#include <string>

#include "app/notice_box.h"
#include "app/password_dialogs.h"
#include "store/journal_lock.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/seal_pass.h"
#include "store/year_files.h"
#include "toolkit/widgets/button.h"
#include "toolkit/core/data_record.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"
#include "windows/day_windows.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

using tk::Cp;

void ErrorBox(tk::Program& program, const char* utf8) {
  tk::MessageBox(program, Cp(utf8), tk::message_box::Error | tk::message_box::OKButton);
}

// Why the password file cannot keep `password`, or null when it can.
const char* UnstorableReason(const std::string& password) {
  if (password.size() > store::kMaxPasswordLength) {
    return "Das Passwort ist zu lang (höchstens 31 Zeichen). Passwort nicht geändert.";
  }
  if (!store::IsStorablePassword(password)) {
    return "Das Passwort enthält ein Steuerzeichen. Passwort nicht geändert.";
  }
  return nullptr;
}

// A sealed journal's password seals the data key only: the key file is
// replaced, no entry is touched. It cannot be dropped: the entries would
// have to be unsealed first.
void ChangeSealedJournalPassword(tk::Program& program, store::JournalState& journal,
                                 const std::string& wanted) {
  if (wanted.empty()) {
    ErrorBox(program,
             "Ein versiegeltes Tagebuch braucht ein Passwort. Bitte zuerst entsiegeln "
             "(velmo unseal). Passwort nicht geändert.");
    return;
  }
  store::Status changed;
  {
    // Held for the replacement only, never behind a box.
    store::Result<store::PassLock> pass = store::PassLock::Begin(*journal.files, journal.journal_dir);
    if (!pass.ok()) {
      ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), pass.status());
      return;
    }
    ShownNotice notice(program, Cp("Bitte einen Moment warten."), "",
                       Cp("Der Schlüssel wird neu versiegelt."));
    changed = store::ChangeSealedPassword(journal.Context(), wanted,
                                          store::DefaultKeyDerivationLimits());
  }
  if (!changed.ok()) {
    ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), changed);
    return;
  }
  tk::MessageBox(program, Cp("Das Passwort wurde geändert."),
                 tk::message_box::Confirmation | tk::message_box::OKButton);
}

}  // namespace

std::unique_ptr<tk::Dialog> SetPasswordDialog(bool sealed) {
  const int length = sealed ? kSealedPasswordFieldLength : kPasswordFieldLength;
  auto dialog = std::make_unique<tk::Dialog>(tk::Rect(2, 6, 78, 17),
                                             tk::Cp850FromUtf8("Passwort-Eingabe"));
  dialog->addOptions(tk::option::Centred);
  auto* password = new PasswordInputLine(tk::Rect(16, 5, 73, 6), length);
  dialog->insert(password);
  dialog->insert(new tk::Label(tk::Rect(2, 5, 15, 6), "Passwort   =", password));
  dialog->insert(new tk::StaticText(
      tk::Rect(3, 2, 73, 4),
      Cp("Bitte geben  Sie das Passwort  ein, mit dem die  Tagebucheinträge ver-"
         "\rschlüsselt werden sollen.")));
  auto* confirmation = new PasswordInputLine(tk::Rect(16, 6, 73, 7), length);
  dialog->insert(confirmation);
  dialog->insert(new tk::Label(tk::Rect(2, 6, 15, 7), Cp("Bestätigung="), confirmation));
  dialog->insert(new tk::Button(tk::Rect(21, 8, 37, 10), "~O~k", tk::cm::OK));
  dialog->insert(new tk::Button(tk::Rect(40, 8, 56, 10), "~C~ancel", tk::cm::Cancel));
  password->select();
  return dialog;
}

void ChangeJournalPassword(tk::Program& program, DayWindows& days, store::JournalState& journal) {
  // A failing save has shown its own error box; the user deals with that
  // first, before the store changes under the unsaved window.
  if (!days.SaveAll().ok()) return;

  tk::DataRecord texts{std::string(), std::string()};
  const bool sealed = journal.seal_key != nullptr;
  if (program.executeDialog(SetPasswordDialog(sealed), &texts) != tk::cm::OK) return;
  std::string wanted = texts.text(0);
  const bool same = wanted == texts.text(1);
  WipeTypedText(texts, 0);
  WipeTypedText(texts, 1);
  if (!same) {
    store::WipeString(wanted);
    ErrorBox(program, "Beide Eingaben sind verschieden. Passwort nicht geändert.");
    return;
  }
  // A sealed journal takes a long passphrase exactly as typed; the password
  // file of any other must be able to keep it.
  if (sealed) {
    if (!wanted.empty() && !store::IsSealablePassword(wanted)) {
      store::WipeString(wanted);
      ErrorBox(program, "Das Passwort enthält ein Steuerzeichen. Passwort nicht geändert.");
      return;
    }
    ChangeSealedJournalPassword(program, journal, wanted);
    store::WipeString(wanted);
    return;
  }
  if (const char* reason = UnstorableReason(wanted)) {
    ErrorBox(program, reason);
    return;
  }
  // A seal or unseal that could not be finished: the password's cipher
  // must not run over its blocks meanwhile.
  store::Result<bool> sealing = store::FileExistsChecked(
      *journal.files, journal.journal_dir + store::kSealProgressFileName);
  if (!sealing.ok()) {
    ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), sealing.status());
    return;
  }
  if (*sealing) {
    ErrorBox(program, "Die Versiegelung ist nicht abgeschlossen. Passwort nicht geändert.");
    return;
  }

  store::StoreContext context = journal.Context();
  store::Status changed;
  store::Status retried;
  {
    // No command-line reader may see the store half re-keyed. The lock goes
    // with this block, before any box: a reader (a cron job's export) must
    // not wait for someone to press Enter.
    store::Result<store::PassLock> pass =
        store::PassLock::Begin(*journal.files, journal.journal_dir);
    if (!pass.ok()) {
      ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), pass.status());
      return;
    }
    ShownNotice notice(program, Cp("Bitte einen Moment warten."), "",
                       Cp(wanted.empty() ? "Die Daten werden entschlüsselt."
                                         : "Die Daten werden verschlüsselt."));
    changed = store::ChangePassword(context, wanted);
    // What failed once may go through now: settle and finish the change as
    // the next start would, so that one key reads the store again.
    if (!changed.ok()) retried = store::FinishPasswordChange(context);
  }
  journal.password_changed = true;
  if (changed.ok()) {
    journal.password = context.password;
    tk::MessageBox(
        program, Cp(wanted.empty() ? "Das Passwort wurde gelöscht." : "Das Passwort wurde geändert."),
        tk::message_box::Confirmation | tk::message_box::OKButton);
    return;
  }
  if (retried.ok()) {
    // Finished, or nothing had changed: the key of the password file.
    journal.password = context.password;
    const bool done = journal.password == wanted;
    ShowStoreError(program, Cp(done ? "Die Passwortänderung wurde nach einem Fehler abgeschlossen."
                           : "Das Passwort konnte nicht geändert werden."),
                   changed);
    return;
  }
  // The change waits for the next start; until then no single key reads
  // every month. Saves go plain, which the finishing enciphers with the new
  // password wherever they land; enciphered entries stay locked meanwhile.
  // When the files cannot even be looked at, the program cannot tell either.
  store::Result<bool> waiting = store::FileExistsChecked(
      *journal.files, journal.journal_dir + store::kPasswordChangeFileName);
  store::Result<std::string> in_file = store::ReadPasswordFile(*journal.files, journal.journal_dir);
  journal.password = waiting.ok() && !*waiting && in_file.ok() ? *in_file : std::string();
  ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), changed);
}

}  // namespace velmo
