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
// every index record points into the text file that is in place, and an interrupted password-file replacement
// has left no VELMO.BIN.NEW behind. Running it again changes nothing.
Status RecoverStore(FileSystem& files, const std::string& program_dir,
                    RecoveryPreference preference = RecoveryPreference::kFinish);

}  // namespace velmo::store
