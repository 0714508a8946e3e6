// The names of the journal's own files, in every form they take: the year
// indexes and month texts, the settings, password, key, lock and pass files,
// the manual and help installed beside them, the ".TMP" and ".NEW" names a
// rewrite uses for a moment, and the copies a sync service leaves when two
// machines changed a file ("VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX",
// "VLM_2026 (conflicted copy 2026-12-17 153705).IDX"). An output written over
// one of them would destroy the journal or the other machine's changes.
#pragma once

#include <string_view>

namespace velmo::store {

// True for a file name (without its folder) that is, ignoring the case of
// a-z, one of the journal's files or a temporary or conflict form of one.
bool IsJournalFileName(std::string_view name);

}  // namespace velmo::store
