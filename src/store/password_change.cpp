#include "store/password_change.h"

#include <cerrno>

#include "store/entry_cipher.h"
#include "store/month_rewrite.h"
#include "store/password_file.h"
#include "store/program_files.h"
#include "store/store_recovery.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// The rule of the header for one block; `old_key` is empty for a month that
// is done.
std::string RekeyBlock(IndexRecord& record, std::string_view block, std::string_view old_key,
                       std::string_view new_key) {
  const bool enciphered = record.enciphered != 0;
  // A sealed block is never run through the password's cipher: its data
  // key does not change with the password.
  if (IsSealedRecord(record) || (enciphered ? old_key.empty() : new_key.empty())) {
    return std::string(block);
  }
  const bool compressed = record.compressed != 0;
  std::string text = DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()),
                                       block.size(), false, compressed, {});
  auto* bytes = reinterpret_cast<uint8_t*>(text.data());
  if (enciphered) EntryCipher(bytes, text.size(), old_key);
  if (!new_key.empty()) EntryCipher(bytes, text.size(), new_key);
  record.enciphered = new_key.empty() ? 0 : 1;
  return EncodeStoredBlock(text, false, compressed, {});
}

// Step 4 of the header.
Status RemoveProgress(FileSystem& files, const std::string& directory, StoreContext& context,
                      const PasswordChangeRecord& record) {
  if (Status removed = files.Remove(PasswordChangeRecordName(directory)); !removed.ok()) return removed;
  if (Status synced = files.SyncDirectory(DirectoryOf(PasswordChangeRecordName(directory))); !synced.ok()) {
    return synced;
  }
  context.password = record.new_password;
  return Status::Ok();
}

// Steps 2 to 4 of the header, from a progress record that is on disk.
Status RunChange(StoreContext& context, const PasswordChangeRecord& record) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;

  if (Status written = WritePasswordFile(files, directory, record.new_password); !written.ok()) {
    return written;
  }

  // From no password to none there is nothing to re-key, and the months
  // stay as they are (no pass ran here before either).
  if (record.old_password.empty() && record.new_password.empty()) {
    return RemoveProgress(files, directory, context, record);
  }
  std::string_view old_key;
  MonthRewriteOptions options;
  options.password_change = true;
  options.begin_month = [&](const std::string& index_file_name, int month) {
    old_key = MonthIsDone(record, index_file_name, month) ? std::string_view()
                                                          : std::string_view(record.old_password);
  };
  const std::string_view new_key = record.new_password;
  Status rewritten = RewriteStoreMonths(
      context,
      [&](IndexRecord& index_record, std::string_view block, const Date&) {
        return RekeyBlock(index_record, block, old_key, new_key);
      },
      options);
  if (!rewritten.ok()) return rewritten;
  return RemoveProgress(files, directory, context, record);
}

// RecoverStore, then a change that waits is finished (`finished` tells).
Status FinishWaitingChange(StoreContext& context, bool* finished = nullptr) {
  FileSystem& files = *context.files;
  if (Status recovered = RecoverStore(files, context.journal_dir); !recovered.ok()) {
    return recovered;
  }
  Result<std::optional<PasswordChangeRecord>> progress = ReadPasswordChangeRecord(files, context.journal_dir);
  if (!progress.ok()) return progress.status();
  if (!progress->has_value()) return Status::Ok();
  if (finished) *finished = true;
  return RunChange(context, **progress);
}

}  // namespace

Status ChangePassword(StoreContext& context, std::string_view new_password) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  const std::string password_name = directory + kPasswordFileName;
  if (!IsStorablePassword(new_password)) return Status::Error("write", password_name, EINVAL);
  // Also settles an interrupted month, so that no redo record of an earlier
  // change can move the new progress record on.
  if (Status finished = FinishWaitingChange(context); !finished.ok()) return finished;
  // The old password must fit the progress record's line as well; only a
  // damaged password file yields one that does not.
  if (!IsStorablePassword(context.password)) return Status::Error("write", password_name, EINVAL);

  PasswordChangeRecord record;
  record.old_password = context.password;
  record.new_password = std::string(new_password);
  Status status = WritePasswordChangeRecord(files, directory, record);
  if (status.ok()) status = RunChange(context, record);
  if (status.ok()) return status;

  // A progress record that reached the disk makes the next start finish the
  // change; without one, the password file still holds the old password.
  Result<bool> waiting = FileExistsChecked(files, PasswordChangeRecordName(directory));
  if (!waiting.ok() || *waiting) {
    context.password = record.new_password;
  } else if (Result<std::string> in_file = ReadPasswordFile(files, directory); in_file.ok()) {
    context.password = *in_file;
  }
  return status;
}

Status FinishPasswordChange(StoreContext& context) {
  FileSystem& files = *context.files;
  bool finished = false;
  if (Status status = FinishWaitingChange(context, &finished); !status.ok() || finished) {
    return status;
  }
  // Nothing waited: the password file's key reads every entry.
  const std::string password_name = context.journal_dir + kPasswordFileName;
  Result<bool> exists = FileExistsChecked(files, password_name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::Ok();
  Result<std::string> in_file = ReadPasswordFile(files, context.journal_dir);
  if (!in_file.ok()) return in_file.status();
  context.password = *in_file;
  return Status::Ok();
}

}  // namespace velmo::store
