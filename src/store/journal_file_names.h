// The names of the files a journal folder holds besides the year indexes
// (VLM_YYYY.IDX, index_files.h) and the month texts (MM_YYYY.TXT): one place,
// so that a unit that only needs a name (the recovery sweeping leftovers,
// the check naming them) does not depend on the unit that writes the file.
#pragma once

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

}  // namespace velmo::store
