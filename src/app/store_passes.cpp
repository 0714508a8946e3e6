#include "app/store_passes.h"

#include "store/journal_lock.h"
#include "store/reorganise.h"
#include "store/store_recovery.h"

namespace velmo {

store::Status RecoverUnderPassLock(const std::string& journal_dir, store::FileSystem& files) {
  // The program holds the folder, so only a reader can be kept waiting; a
  // store left half rewritten would be worse than a reader seeing the
  // recovery, so it runs even when the lock could not be had.
  store::Result<store::PassLock> pass = store::PassLock::Begin(journal_dir);
  store::Status recovered = store::RecoverStore(files, journal_dir);
  if (recovered.ok() && !pass.ok()) return pass.status();
  return recovered;
}

store::Status ReorganiseUnderPassLock(const store::StoreContext& context) {
  store::Result<store::PassLock> pass = store::PassLock::Begin(context.program_dir);
  if (!pass.ok()) return pass.status();
  store::Status status = store::Reorganise(context);
  if (!status.ok()) store::RecoverStore(*context.files, context.program_dir);
  return status;
}

}  // namespace velmo
