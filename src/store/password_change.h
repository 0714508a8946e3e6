// The password change: one pass over the store that re-keys every month,
// resumable from a progress record when a crash, a power cut or a failing
// file operation interrupts it.
//
// The order on disk:
//
//   1. VELMO.PWC, the progress record, is written (under a temporary name,
//      synced, renamed, directory synced). It holds the old and the new
//      password and the last month that is done (none at first).
//   2. VELMO.BIN is replaced by the new password.
//   3. Every month is rewritten (month_rewrite.h) in the pass's fixed order:
//      the index files by name, months 1 to 12. Each month's rewrite is
//      atomic through its redo record, so a month is either wholly as it was
//      (old key) or wholly re-keyed (new key). The redo record of a changed
//      month is marked as the password change's; before it is removed, the
//      progress record is brought up to that month (by the pass, or by the
//      recovery that finishes the month at the next start).
//   4. VELMO.PWC is removed; the directory is synced.
//
// So at every instant the files on disk say which key reads each entry:
// without VELMO.PWC, the key in VELMO.BIN. With it, a month up to and
// including the recorded one carries the new key, a later month the old
// key. A month that the pass left unchanged (nothing in it needed the
// change) reads the same under either view, and so does a block saved plain
// meanwhile. Entries enciphered while the old password was empty cannot be
// read with any key held here; they stay as they are stored.
//
// Rule per block (the same in the pass and in the finishing): an enciphered
// block of a month not yet done is deciphered with the old key, a plain block
// or a deciphered one is enciphered with the new key; with an empty new key
// it stays plain. An enciphered block of a month that is done, or any
// enciphered block when the old password was empty, is kept as stored; so is
// a plain block when the new password is empty. A transformed block is
// packed as its record's compressed flag says, exactly as a deciphering pass
// followed by an enciphering pass would leave it.
//
// The progress record VELMO.PWC is password_change_record.h.
#pragma once

#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/journal_store.h"
#include "store/password_change_record.h"
#include "store/status.h"

namespace velmo::store {

// Changes the journal password from context.password to `new_password` in
// one pass, in the order above. A change left unfinished is finished first.
// A password the file cannot keep is refused with EINVAL before anything
// changes. On success context.password is the new password. On a failure
// the error names the file; context.password is then the password the next
// start will hold once it has finished the change: the new one when the
// progress record was written (or cannot be looked for), else the one in
// VELMO.BIN. While a change waits to be finished no single key reads every
// entry: finish it before loading with any key.
Status ChangePassword(StoreContext& context, std::string_view new_password);

// Settles an interrupted month (RecoverStore), then finishes a change that
// waits: makes VELMO.BIN hold the new password, re-keys the months not yet
// done, removes VELMO.PWC. On success context.password is the key VELMO.BIN
// holds, which reads every entry then (the new password of a change it
// finished; unchanged when there is no VELMO.BIN). A damaged
// progress record is reported (EBADMSG) and left in place: without it the
// old key of the months not yet done would be lost. Running it again changes
// nothing.
Status FinishPasswordChange(StoreContext& context);

}  // namespace velmo::store
