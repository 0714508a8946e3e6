#include "app/change_password.h"

#include <string>

#include "app/notice_box.h"
#include "app/password_dialogs.h"
#include "store/cipher_pass.h"
#include "store/password_file.h"
#include "store/store_recovery.h"
#include "toolkit/button.h"
#include "toolkit/data_record.h"
#include "toolkit/message_box.h"
#include "toolkit/program.h"
#include "toolkit/static_text.h"
#include "toolkit/terminal/codepage.h"
#include "windows/day_windows.h"
#include "windows/store_error_box.h"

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

// Shows a failed pass. A pass settles the month it stopped in when it can;
// the recovery that start-up runs is tried now as well, so that the store
// reads right while the program goes on (what it cannot settle now stays
// for the next start).
void ShowFailure(tk::Program& program, store::JournalState& journal,
                 const store::Status& status) {
  (void)store::RecoverStore(*journal.files, journal.program_dir);
  ShowStoreError(program, Cp("Das Passwort konnte nicht geändert werden."), status);
}

}  // namespace

std::unique_ptr<tk::Dialog> SetPasswordDialog() {
  auto dialog = std::make_unique<tk::Dialog>(tk::Rect(2, 6, 78, 17),
                                             tk::Cp850FromUtf8("Passwort-Eingabe"));
  dialog->addOptions(tk::option::Centred);
  auto* password = new PasswordInputLine(tk::Rect(16, 5, 73, 6), 80);
  dialog->insert(password);
  dialog->insert(new tk::Label(tk::Rect(2, 5, 15, 6), "Passwort   =", password));
  dialog->insert(new tk::StaticText(
      tk::Rect(3, 2, 73, 4),
      Cp("Bitte geben  Sie das Passwort  ein, mit dem die  Tagebucheinträge ver-"
         "\rschlüsselt werden sollen.")));
  auto* confirmation = new PasswordInputLine(tk::Rect(16, 6, 73, 7), 80);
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
  if (program.executeDialog(SetPasswordDialog(), &texts) != tk::cm::OK) return;
  const std::string wanted = texts.text(0);
  if (wanted != texts.text(1)) {
    ErrorBox(program, "Beide Eingaben sind verschieden. Passwort nicht geändert.");
    return;
  }
  if (const char* reason = UnstorableReason(wanted)) {
    ErrorBox(program, reason);
    return;
  }

  store::StoreContext context = journal.Context();
  if (!context.password.empty()) {
    store::Status deciphered;
    {
      ShownNotice notice(program, Cp("Bitte einen Moment warten."), "",
                         Cp("Die Daten werden entschlüsselt."));
      deciphered = store::CipherPass(context, context.password, store::CipherTarget::kPlain);
    }
    // Months finished before a failure are plain already; the password
    // file still holds the old key, which the remaining entries need.
    journal.password_changed = true;
    if (!deciphered.ok()) {
      ShowFailure(program, journal, deciphered);
      return;
    }
    // No entry is enciphered any more: the store's key is empty until the
    // password file names the new one, so the change below writes the file
    // and enciphers without a second deciphering pass.
    context.password.clear();
  }

  store::Status changed;
  if (wanted.empty()) {
    changed = store::ChangePassword(context, wanted);
  } else {
    ShownNotice notice(program, Cp("Bitte einen Moment warten."), "",
                       Cp("Die Daten werden verschlüsselt."));
    changed = store::ChangePassword(context, wanted);
  }
  // The change leaves the key the password file holds. Only when the file
  // could be neither written nor read back does the key stay empty; the
  // store is plain then (the file is written before enciphering), so saves
  // stay plain and shutdown writes the file to match.
  journal.password = context.password;
  journal.password_changed = true;
  if (!changed.ok()) {
    ShowFailure(program, journal, changed);
    return;
  }
  const char* done =
      wanted.empty() ? "Das Passwort wurde gelöscht." : "Das Passwort wurde geändert.";
  tk::MessageBox(program, Cp(done), tk::message_box::Confirmation | tk::message_box::OKButton);
}

}  // namespace velmo
