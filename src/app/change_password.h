// The password change: the dialog that asks for the new password twice and
// the command that re-enciphers the store with it.
#pragma once

#include <memory>

#include "store/journal_state.h"
#include "toolkit/core/dialog.h"

namespace tk {
class Program;
}

namespace velmo {

class DayWindows;

// "Passwort-Eingabe" with the new password and its confirmation, two
// password fields of up to 80 characters, "Ok" and "Cancel". Its data record
// is the two texts in that order; the focus starts in the first field.
std::unique_ptr<tk::Dialog> SetPasswordDialog(bool sealed = false);

// cmChangePassword. Every open window saves first, still with the old
// password; then the dialog runs. Different texts, or a password the
// password file cannot keep, are refused with an error box and change
// nothing. Otherwise the store is re-keyed in one resumable pass under one
// notice box (password_change.h). A store failure is shown with its file,
// and the change is tried to the end once more right away; journal.password
// then holds what the password file holds, or, when the change still waits
// for the next start, is empty, so that saves meanwhile stay plain (the
// finishing enciphers them). The open windows keep their texts; their next
// save uses the new password.
void ChangeJournalPassword(tk::Program& program, DayWindows& days, store::JournalState& journal);

}  // namespace velmo
