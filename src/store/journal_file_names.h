// The names of the journal's own files, in one place: the files a journal
// folder holds besides the year indexes (VLM_YYYY.IDX, index_files.h) and
// the month texts (MM_YYYY.TXT), so that a unit that only needs a name (the
// recovery sweeping leftovers, the check naming them) does not depend on the
// unit that writes the file; and the rule that tells any name of the journal
// in every form it takes: the ".TMP" and ".NEW" names a rewrite uses for a
// moment, the manual and help installed beside them, and the copies a sync
// service leaves when two machines changed a file
// ("VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX",
// "VLM_2026 (conflicted copy 2026-12-17 153705).IDX"). An output written over
// one of them would destroy the journal or the other machine's changes.
#pragma once

#include <string_view>

namespace velmo::store {

inline constexpr char kPasswordFileName[] = "VELMO.BIN";        // password_file.h
inline constexpr char kKeyFileName[] = "VELMO.KEY";             // sealing.h
inline constexpr char kSettingsFileName[] = "VELMO.INI";        // settings.h
inline constexpr char kLockFileName[] = "VELMO.LCK";            // journal_lock.h
inline constexpr char kRedoRecordFileName[] = "VELMO.RDO";      // redo_record.h
inline constexpr char kPasswordChangeFileName[] = "VELMO.PWC";  // password_change_record.h
inline constexpr char kSealProgressFileName[] = "VELMO.SLP";    // seal_pass.h
// The one temporary file of earlier versions, which rewrote a month at a
// time; still removed when found.
inline constexpr char kTemporaryFileName[] = "VELMO.TMP";

// True for a file name (without its folder) that is, ignoring the case of
// a-z, one of the journal's files or a temporary or conflict form of one.
bool IsJournalFileName(std::string_view name);

}  // namespace velmo::store
