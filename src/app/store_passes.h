// The passes over the whole store that the program runs, each under the
// pass lock (store/journal_lock.h), so that a command-line reader never
// sees a month half rewritten.
#pragma once

#include <string>

#include "store/file_system.h"
#include "store/journal_store.h"
#include "store/status.h"

namespace velmo {

// Settles what a crash interrupted; start-up runs it before anything reads
// the store.
store::Status RecoverUnderPassLock(const std::string& journal_dir, store::FileSystem& files);

// Finishes a password change that an earlier run left unfinished; on
// success the context holds the key of the password file.
store::Status FinishPasswordChangeUnderPassLock(store::StoreContext& context);

// Reorganises the store. When the pass fails, the month it stopped in is
// put right at once by the recovery, so the store reads right while the
// program goes on; the failure is returned.
store::Status ReorganiseUnderPassLock(const store::StoreContext& context);

}  // namespace velmo
