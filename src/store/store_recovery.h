// Settling a month rewrite that a crash or a failing file operation
// interrupted (the mechanism is described in month_rewrite.h).
#pragma once

#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

enum class RecoveryPreference {
  kFinish,             // start-up: complete a decided change
  kUndoWhilePossible,  // right after a failure: undo each month whose temporary file exists
};

// Whether a name (without the directory) is one the store gives a file only
// while it writes it: a month's new text in a round (MM_YYYY.TMP, and
// VELMO.TMP of earlier versions) or a replacement written beside its file
// (ReplaceFileContents: VLM_YYYY.IDX.NEW, VELMO.BIN.NEW, VELMO.PWC.NEW,
// VELMO.INI.NEW). Once the program has settled what a crash interrupted,
// such a file is a leftover.
bool IsStoreTemporaryName(std::string_view name);

// Start-up calls this before anything else touches the store. Afterwards
// neither VELMO.RDO nor any file under a temporary name of the store
// (IsStoreTemporaryName) exists, and every index record points into the
// text file that is in place. The
// months of a password change that it finishes are entered in the change's
// progress record; the change itself is finished by FinishPasswordChange
// (password_change.h). Running it again changes nothing.
Status RecoverStore(FileSystem& files, const std::string& journal_dir,
                    RecoveryPreference preference = RecoveryPreference::kFinish);

}  // namespace velmo::store
