// Settling a month rewrite that a crash or a failing file operation
// interrupted (the mechanism is described in month_rewrite.h).
#pragma once

#include <string>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

enum class RecoveryPreference {
  kFinish,             // start-up: complete a decided change
  kUndoWhilePossible,  // right after a failure: undo each month whose temporary file exists
};

// Start-up calls this before anything else touches the store. Afterwards
// neither VELMO.RDO nor a temporary file of a round (redo_record.h) exists,
// every index record points into the text file that is in place, and an
// interrupted replacement of the password file or of a password change's
// progress record has left no VELMO.BIN.NEW or VELMO.PWC.NEW behind. The
// months of a password change that it finishes are entered in the change's
// progress record; the change itself is finished by FinishPasswordChange
// (password_change.h). Running it again changes nothing.
Status RecoverStore(FileSystem& files, const std::string& journal_dir,
                    RecoveryPreference preference = RecoveryPreference::kFinish);

}  // namespace velmo::store
