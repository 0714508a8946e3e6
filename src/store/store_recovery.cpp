#include "store/store_recovery.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "store/password_change.h"
#include "store/password_file.h"
#include "store/redo_record.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// A record still to be written holds its old bytes, or a mix of old and new
// bytes that a torn write leaves. Anything else was saved after the pass
// failed and is newer than the pass's version.
bool StillAwaitsChange(const uint8_t* current, const RedoRecordChange& change) {
  for (size_t i = 0; i < kIndexRecordSize; ++i) {
    if (current[i] != change.before[i] && current[i] != change.after[i]) return false;
  }
  return !std::equal(change.after.begin(), change.after.end(), current);
}

Status FinishRecords(FileSystem& files, const std::string& index_name, const RedoRecord& redo) {
  if (redo.changes.empty()) return Status::Ok();
  Result<FileHandle> opened = files.Open(index_name, OpenMode::kReadWrite);
  if (!opened.ok()) return opened.status();
  ScopedFile index(files, *opened);
  std::vector<uint8_t> bytes(kIndexFileSize);
  Result<size_t> got = files.ReadAt(index.handle(), 0, bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  bool written = false;
  for (const RedoRecordChange& change : redo.changes) {
    size_t position = size_t{change.number} * kIndexRecordSize;
    if (position + kIndexRecordSize > *got) continue;
    if (!StillAwaitsChange(&bytes[position], change)) continue;
    Status status = files.WriteAt(index.handle(), position, change.after.data(), kIndexRecordSize);
    if (!status.ok()) return status;
    written = true;
  }
  if (written) {
    if (Status synced = files.Sync(index.handle()); !synced.ok()) return synced;
  }
  return index.Close();
}

Result<std::optional<uint64_t>> SizeOfFile(FileSystem& files, const std::string& name) {
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return std::optional<uint64_t>();
  Result<FileHandle> opened = files.Open(name, OpenMode::kRead);
  if (!opened.ok()) return opened.status();
  ScopedFile file(files, *opened);
  Result<uint64_t> size = files.Size(file.handle());
  if (!size.ok()) return size.status();
  if (Status closed = file.Close(); !closed.ok()) return closed;
  return std::optional<uint64_t>(*size);
}

Status RemoveDurably(FileSystem& files, const std::string& name) {
  if (Status removed = files.Remove(name); !removed.ok()) return removed;
  return files.SyncDirectory(DirectoryOf(name));
}

// The month of a text file name "MM_YYYY.TXT"; 0 for another name.
int MonthOfTextFileName(const std::string& name) {
  if (name.size() < 2 || name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') {
    return 0;
  }
  int month = (name[0] - '0') * 10 + (name[1] - '0');
  return month <= 12 ? month : 0;
}

// A file being replaced is written beside it first (ReplaceFileContents);
// the old or the new file is complete under the real name whenever the
// other exists.
Status RemoveLeftoverReplacement(FileSystem& files, const std::string& name) {
  const std::string leftover = name + ".NEW";
  Result<bool> exists = FileExistsChecked(files, leftover);
  if (!exists.ok()) return exists.status();
  return *exists ? RemoveDurably(files, leftover) : Status::Ok();
}

}  // namespace

Status RecoverStore(FileSystem& files, const std::string& program_dir,
                    RecoveryPreference preference) {
  const std::string redo_name = program_dir + kRedoRecordFileName;
  const std::string temporary = program_dir + kTemporaryFileName;
  const std::string directory = DirectoryOf(redo_name);

  Result<bool> redo_exists = FileExistsChecked(files, redo_name);
  if (!redo_exists.ok()) return redo_exists.status();
  Result<bool> temporary_exists = FileExistsChecked(files, temporary);
  if (!temporary_exists.ok()) return temporary_exists.status();

  if (*redo_exists) {
    Result<std::string> bytes = ReadWholeFile(files, redo_name);
    if (!bytes.ok()) return bytes.status();
    std::optional<RedoRecord> redo = DecodeRedoRecord(*bytes);
    if (redo) {
      const std::string text_name = program_dir + redo->text_file_name;
      bool finish = true;
      if (*temporary_exists) {
        // The month file must still be the one the pass read: a file that
        // has grown since holds saves the new contents lack.
        Result<std::optional<uint64_t>> size = SizeOfFile(files, text_name);
        if (!size.ok()) return size.status();
        finish = preference == RecoveryPreference::kFinish && size->has_value() &&
                 **size == redo->text_size_before;
        if (finish) {
          if (Status renamed = files.Rename(temporary, text_name); !renamed.ok()) return renamed;
          if (Status synced = files.SyncDirectory(directory); !synced.ok()) return synced;
          *temporary_exists = false;
        }
      }
      if (finish) {
        Status status = FinishRecords(files, program_dir + redo->index_file_name, *redo);
        if (!status.ok()) return status;
        // The month is re-keyed now: its password change must know before
        // the redo record, the last word on it, goes.
        const int month = MonthOfTextFileName(redo->text_file_name);
        if (redo->password_change && month != 0) {
          status = MarkPasswordChangeMonthDone(files, program_dir, redo->index_file_name, month);
          if (!status.ok()) return status;
        }
      }
    }
    // Gone before VELMO.TMP: see month_rewrite.h.
    if (Status removed = RemoveDurably(files, redo_name); !removed.ok()) return removed;
  }
  if (*temporary_exists) {
    if (Status removed = RemoveDurably(files, temporary); !removed.ok()) return removed;
  }

  if (Status status = RemoveLeftoverReplacement(files, program_dir + kPasswordFileName);
      !status.ok()) {
    return status;
  }
  return RemoveLeftoverReplacement(files, program_dir + kPasswordChangeFileName);
}

}  // namespace velmo::store
