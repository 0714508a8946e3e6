#include "store/password_change.h"

#include <cerrno>
#include <random>
#include <tuple>

#include "store/entry_cipher.h"
#include "store/month_rewrite.h"
#include "store/password_file.h"
#include "store/program_files.h"
#include "store/store_recovery.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

constexpr std::string_view kMagic = "VLMPWC01";

void PutPiece(std::string& out, std::string_view piece) {
  out.push_back(static_cast<char>(static_cast<uint8_t>(piece.size())));
  out.append(piece);
}

// Reads length-counted pieces front to back; running past the end breaks
// the whole record.
class PieceReader {
 public:
  explicit PieceReader(std::string_view bytes) : bytes_(bytes) {}
  bool broken() const { return broken_; }
  bool at_end() const { return position_ == bytes_.size(); }
  int Byte() {
    if (broken_ || position_ >= bytes_.size()) {
      broken_ = true;
      return 0;
    }
    return static_cast<uint8_t>(bytes_[position_++]);
  }
  std::string_view Piece() {
    size_t length = static_cast<size_t>(Byte());
    if (broken_ || bytes_.size() - position_ < length) {
      broken_ = true;
      return {};
    }
    std::string_view piece = bytes_.substr(position_, length);
    position_ += length;
    return piece;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
  bool broken_ = false;
};

std::string ProgressName(const std::string& journal_dir) {
  return journal_dir + kPasswordChangeFileName;
}

Status WriteProgress(FileSystem& files, const std::string& journal_dir,
                     const PasswordChangeRecord& record) {
  std::random_device source;
  return ReplaceFileContents(files, ProgressName(journal_dir),
                             EncodePasswordChangeRecord(record, source()));
}

// Nothing when there is no progress record; EBADMSG when it is damaged.
Result<std::optional<PasswordChangeRecord>> ReadProgress(FileSystem& files,
                                                         const std::string& journal_dir) {
  const std::string name = ProgressName(journal_dir);
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return std::optional<PasswordChangeRecord>();
  // A sealed journal changes its password in VELMO.KEY alone, and sealing
  // finishes a waiting change first: a change record there was put in from
  // outside, and the password it names is never taken.
  Result<bool> sealed = JournalIsSealed(files, journal_dir);
  if (!sealed.ok()) return sealed.status();
  if (*sealed) {
    return Status::Refusal("read", name, EPERM,
                           "Die Datei " + name +
                               " (eine Passwortänderung) gehört nicht zu einem versiegelten "
                               "Tagebuch und wird nicht ausgeführt; am Tagebuch wurde nichts "
                               "geändert. Bitte die Datei löschen.");
  }
  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  std::optional<PasswordChangeRecord> record = DecodePasswordChangeRecord(*bytes);
  if (!record) return Status::Error("read", name, EBADMSG);
  return record;
}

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
  if (Status removed = files.Remove(ProgressName(directory)); !removed.ok()) return removed;
  if (Status synced = files.SyncDirectory(DirectoryOf(ProgressName(directory))); !synced.ok()) {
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
  Result<std::optional<PasswordChangeRecord>> progress = ReadProgress(files, context.journal_dir);
  if (!progress.ok()) return progress.status();
  if (!progress->has_value()) return Status::Ok();
  if (finished) *finished = true;
  return RunChange(context, **progress);
}

}  // namespace

std::string EncodePasswordChangeRecord(const PasswordChangeRecord& record, unsigned seed) {
  std::string out(kMagic);
  PutPiece(out, EncodePasswordLine(record.old_password, seed));
  PutPiece(out, EncodePasswordLine(record.new_password, seed * 2654435761u + 1));
  PutPiece(out, record.done_index_file_name);
  out.push_back(static_cast<char>(static_cast<uint8_t>(record.done_month)));
  uint32_t crc = TextCrc(out);
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<char>(static_cast<uint8_t>(crc >> (8 * i))));
  }
  return out;
}

std::optional<PasswordChangeRecord> DecodePasswordChangeRecord(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic) {
    return std::nullopt;
  }
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body.size() + i])) << (8 * i);
  }
  if (crc != TextCrc(body)) return std::nullopt;

  PieceReader reader(body.substr(kMagic.size()));
  std::string_view old_line = reader.Piece();
  std::string_view new_line = reader.Piece();
  std::string_view done_name = reader.Piece();
  int done_month = reader.Byte();
  if (reader.broken() || !reader.at_end()) return std::nullopt;
  if (old_line.size() < kSubstitutionTableSize || new_line.size() < kSubstitutionTableSize) {
    return std::nullopt;
  }
  if (done_month > 12 || done_name.empty() != (done_month == 0) ||
      done_name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  PasswordChangeRecord record;
  record.old_password = DecodePasswordLine(old_line);
  record.new_password = DecodePasswordLine(new_line);
  record.done_index_file_name = std::string(done_name);
  record.done_month = done_month;
  return record;
}

bool MonthIsDone(const PasswordChangeRecord& record, const std::string& index_file_name,
                 int month) {
  if (record.done_month == 0) return false;
  return std::tie(index_file_name, month) <=
         std::tie(record.done_index_file_name, record.done_month);
}

bool PasswordChangeInProgress(FileSystem& files, const std::string& journal_dir) {
  return FileExists(files, ProgressName(journal_dir));
}

Status MarkPasswordChangeMonthDone(FileSystem& files, const std::string& journal_dir,
                                   const std::string& index_file_name, int month) {
  Result<std::optional<PasswordChangeRecord>> progress = ReadProgress(files, journal_dir);
  if (!progress.ok()) return progress.status();
  if (!progress->has_value()) return Status::Ok();
  PasswordChangeRecord record = **progress;
  if (MonthIsDone(record, index_file_name, month)) return Status::Ok();
  record.done_index_file_name = index_file_name;
  record.done_month = month;
  return WriteProgress(files, journal_dir, record);
}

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
  Status status = WriteProgress(files, directory, record);
  if (status.ok()) status = RunChange(context, record);
  if (status.ok()) return status;

  // A progress record that reached the disk makes the next start finish the
  // change; without one, the password file still holds the old password.
  Result<bool> waiting = FileExistsChecked(files, ProgressName(directory));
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
