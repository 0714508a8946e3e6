#include "store/store_recovery.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "store/journal_file_names.h"
#include "store/password_change_record.h"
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

// Writes the records of the finished months of one index that still await
// their change; synced once.
Status FinishRecords(FileSystem& files, const std::string& index_name,
                     const std::vector<const RedoRecordChange*>& changes) {
  if (changes.empty()) return Status::Ok();
  Result<FileHandle> opened = files.Open(index_name, OpenMode::kReadWrite);
  if (!opened.ok()) return opened.status();
  ScopedFile index(files, *opened);
  std::vector<uint8_t> bytes(kIndexFileSize);
  Result<size_t> got = files.ReadAt(index.handle(), 0, bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  for (const RedoRecordChange* change : changes) {
    size_t position = size_t{change->number} * kIndexRecordSize;
    if (position + kIndexRecordSize > *got) continue;
    if (!StillAwaitsChange(&bytes[position], *change)) continue;
    Status status = files.WriteAt(index.handle(), position, change->after.data(), kIndexRecordSize);
    if (!status.ok()) return status;
  }
  // Even when every record already reads as changed: the pass that wrote
  // them may have failed before its sync, and they must be durable before
  // the redo record goes.
  if (Status synced = files.Sync(index.handle()); !synced.ok()) return synced;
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

// Finishes the months of an intact round up to the first that cannot be
// finished (see month_rewrite.h); that one and the later ones still waiting
// are left as they were, their temporary files for the caller to remove.
Status SettleRound(FileSystem& files, const std::string& journal_dir, const RedoRecord& redo,
                   RecoveryPreference preference) {
  std::vector<bool> finish(redo.months.size(), true);
  bool renamed = false;
  bool undoing = false;
  for (size_t m = 0; m < redo.months.size(); ++m) {
    const RedoMonth& month = redo.months[m];
    const std::string text_name = journal_dir + month.text_file_name;
    const std::string temporary = journal_dir + TemporaryNameOf(redo, month);
    Result<bool> temporary_exists = FileExistsChecked(files, temporary);
    if (!temporary_exists.ok()) return temporary_exists.status();
    if (!*temporary_exists) continue;
    // The month file must still be the one the pass read: a file that has
    // grown since holds saves the new contents lack.
    Result<std::optional<uint64_t>> size = SizeOfFile(files, text_name);
    if (!size.ok()) return size.status();
    undoing = undoing || preference != RecoveryPreference::kFinish || !size->has_value() ||
              **size != month.text_size_before;
    finish[m] = !undoing;
    if (finish[m]) {
      if (Status status = files.Rename(temporary, text_name); !status.ok()) return status;
      renamed = true;
    }
  }
  // The renames must be durable before the redo record's removal can be: a
  // file system may keep that later change while losing the renames.
  if (renamed) {
    if (Status synced = files.SyncDirectory(DirectoryOf(journal_dir + kRedoRecordFileName));
        !synced.ok()) {
      return synced;
    }
  }
  // One open and one sync per index file, in the order the round names them.
  std::vector<std::string> indexes;
  for (const RedoMonth& month : redo.months) {
    if (std::find(indexes.begin(), indexes.end(), month.index_file_name) == indexes.end()) {
      indexes.push_back(month.index_file_name);
    }
  }
  for (const std::string& index_file_name : indexes) {
    std::vector<const RedoRecordChange*> changes;
    for (size_t m = 0; m < redo.months.size(); ++m) {
      if (!finish[m] || redo.months[m].index_file_name != index_file_name) continue;
      for (const RedoRecordChange& change : redo.months[m].changes) changes.push_back(&change);
    }
    Status status = FinishRecords(files, journal_dir + index_file_name, changes);
    if (!status.ok()) return status;
  }
  // The finished months are re-keyed now: their password change must know
  // before the redo record, the last word on them, goes.
  if (redo.password_change) {
    for (size_t m = redo.months.size(); m-- > 0;) {
      if (!finish[m]) continue;
      const RedoMonth& last = redo.months[m];
      const int month = MonthOfTextFileName(last.text_file_name);
      if (month == 0) break;
      return MarkPasswordChangeMonthDone(files, journal_dir, last.index_file_name, month);
    }
  }
  return Status::Ok();
}

bool NameEndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool IsStoreTemporaryName(std::string_view name) {
  if (IsTemporaryFileName(name)) return true;
  constexpr std::string_view kReplacement = ".NEW";
  if (!NameEndsWith(name, kReplacement)) return false;
  const std::string_view replaced = name.substr(0, name.size() - kReplacement.size());
  if (replaced == kPasswordFileName || replaced == kPasswordChangeFileName ||
      replaced == kSettingsFileName || replaced == kKeyFileName ||
      replaced == kSealProgressFileName) {
    return true;
  }
  // VLM_ + the year's digits + .IDX, as IndexFileName makes it.
  constexpr std::string_view kIndexStart = "VLM_", kIndexEnd = ".IDX";
  if (replaced.size() <= kIndexStart.size() + kIndexEnd.size() ||
      replaced.substr(0, kIndexStart.size()) != kIndexStart || !NameEndsWith(replaced, kIndexEnd)) {
    return false;
  }
  const std::string_view year =
      replaced.substr(kIndexStart.size(), replaced.size() - kIndexStart.size() - kIndexEnd.size());
  return std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Status RecoverStore(FileSystem& files, const std::string& journal_dir,
                    RecoveryPreference preference) {
  const std::string redo_name = journal_dir + kRedoRecordFileName;
  const std::string directory = DirectoryOf(redo_name);

  Result<bool> redo_exists = FileExistsChecked(files, redo_name);
  if (!redo_exists.ok()) return redo_exists.status();
  if (*redo_exists) {
    Result<std::string> bytes = ReadWholeFile(files, redo_name);
    if (!bytes.ok()) return bytes.status();
    if (std::optional<RedoRecord> redo = DecodeRedoRecord(*bytes)) {
      Status status = SettleRound(files, journal_dir, *redo, preference);
      if (!status.ok()) return status;
    }
    // Gone before the temporary files: see month_rewrite.h.
    if (Status removed = RemoveDurably(files, redo_name); !removed.ok()) return removed;
  }

  Result<std::vector<std::string>> names = files.ListDirectory(directory);
  if (!names.ok()) return names.status();
  bool removed_any = false;
  // A file being replaced is written beside it first (ReplaceFileContents):
  // the old or the new file is complete under the real name whenever the
  // other exists, so the one beside it can go.
  for (const std::string& name : *names) {
    if (!IsStoreTemporaryName(name)) continue;
    Result<EntryKind> kind = files.Stat(journal_dir + name);
    if (!kind.ok()) return kind.status();
    if (*kind != EntryKind::kFile) continue;
    if (Status removed = files.Remove(journal_dir + name); !removed.ok()) return removed;
    removed_any = true;
  }
  if (removed_any) return files.SyncDirectory(directory);
  return Status::Ok();
}

}  // namespace velmo::store
