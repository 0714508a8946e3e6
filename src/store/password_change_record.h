// The progress record of a password change (password_change.h), VELMO.PWC:
// which passwords the change goes between and how far it got. The rewrite
// of the months and the recovery bring it up to a month they finish; the
// pass itself sits above both and is the only one that starts or ends a
// change.
//
// VELMO.PWC keeps the two passwords no more openly than VELMO.BIN keeps one:
// each in the password file's shuffled line. Layout (little-endian):
//
//   offset  size  field
//   0       8     magic "VLMPWC01"
//   8       1     n1; n1 bytes: the old password's line (password_file.h)
//   ..      1     n2; n2 bytes: the new password's line
//   ..      1     n3; n3 bytes: the index file name of the last month done
//                 (n3 = 0: no month done yet)
//   ..      1     that month (1..12; 0 when none)
//   end-4   4     u32 CRC-32 (TextCrc) of every byte before it
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/journal_file_names.h"
#include "store/status.h"

namespace velmo::store {

struct PasswordChangeRecord {
  std::string old_password;
  std::string new_password;
  std::string done_index_file_name;  // empty: no month done yet
  int done_month = 0;
  friend bool operator==(const PasswordChangeRecord&, const PasswordChangeRecord&) = default;
};

// `seed` shuffles the two password lines; reading does not depend on it.
std::string EncodePasswordChangeRecord(const PasswordChangeRecord& record, unsigned seed);
// Nothing for bytes that are not a complete, intact progress record.
std::optional<PasswordChangeRecord> DecodePasswordChangeRecord(std::string_view bytes);

// Whether the record of the month (in the pass's order) says it is done.
bool MonthIsDone(const PasswordChangeRecord& record, const std::string& index_file_name, int month);

// Whether a password change waits to be finished (VELMO.PWC exists).
bool PasswordChangeInProgress(FileSystem& files, const std::string& journal_dir);

// The progress record's path: journal_dir + VELMO.PWC.
std::string PasswordChangeRecordName(const std::string& journal_dir);

// Nothing when there is no progress record; EBADMSG when it is damaged.
Result<std::optional<PasswordChangeRecord>> ReadPasswordChangeRecord(FileSystem& files,
                                                                     const std::string& journal_dir);
// Replaces VELMO.PWC by `record` (written beside it, synced, renamed).
Status WritePasswordChangeRecord(FileSystem& files, const std::string& journal_dir,
                                 const PasswordChangeRecord& record);

// The recovery and the pass call this for a month of the change that is done
// (its new text file in place and its records written), before the month's
// redo record is removed: the progress record is brought up to the month
// unless it is there already. Without a progress record it does nothing.
Status MarkPasswordChangeMonthDone(FileSystem& files, const std::string& journal_dir,
                                   const std::string& index_file_name, int month);

}  // namespace velmo::store
