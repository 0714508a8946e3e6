#include "app/store_passes.h"

#include "store/journal_lock.h"
#include "store/password_change.h"
#include "store/reorganise.h"
#include "store/store_recovery.h"

namespace velmo {

store::Status RecoverUnderPassLock(const std::string& journal_dir, store::FileSystem& files) {
  // The program holds the folder, so only a reader can be kept waiting; a
  // store left half rewritten would be worse than a reader seeing the
  // recovery, so it runs even when the lock could not be had.
  store::Result<store::PassLock> pass = store::PassLock::Begin(files, journal_dir);
  store::Status recovered = store::RecoverStore(files, journal_dir);
  if (recovered.ok() && !pass.ok()) return pass.status();
  return recovered;
}

store::Status FinishPasswordChangeUnderPassLock(store::StoreContext& context) {
  // Like the recovery, the finishing runs even when the pass lock cannot be
  // had: a change left waiting would be worse than a reader seeing it.
  store::Result<store::PassLock> pass = store::PassLock::Begin(*context.files, context.journal_dir);
  return store::FinishPasswordChange(context);
}

store::Status ReorganiseUnderPassLock(const store::StoreContext& context) {
  store::Result<store::PassLock> pass = store::PassLock::Begin(*context.files, context.journal_dir);
  if (!pass.ok()) return pass.status();
  store::Status status = store::Reorganise(context);
  // The pass stopped inside a month it could not settle: the recovery that
  // start-up runs puts that month right now, so the store reads right while
  // the program goes on. Deliberately unchecked: the pass's own error is the
  // one to show, and what the recovery cannot settle now the next start does.
  if (!status.ok()) (void)store::RecoverStore(*context.files, context.journal_dir);
  return status;
}

}  // namespace velmo
