#include "store/seal_pass.h"

#include <sodium.h>

#include <cerrno>
#include <random>
#include <vector>

#include "store/entry_cipher.h"
#include "store/month_rewrite.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/store_recovery.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

constexpr std::string_view kSealProgressMagic = "VLMSLP01";

std::string SealProgressName(const std::string& journal_dir) {
  return journal_dir + kSealProgressFileName;
}

Status WriteProgress(FileSystem& files, const std::string& journal_dir,
                     const SealProgress& progress) {
  std::random_device source;
  std::string bytes = EncodeSealProgress(progress, source());
  Status written = ReplaceFileContents(files, SealProgressName(journal_dir), bytes);
  sodium_memzero(bytes.data(), bytes.size());
  return written;
}

Status RemoveAndSync(FileSystem& files, const std::string& name) {
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (*exists) {
    if (Status removed = files.Remove(name); !removed.ok()) return removed;
  }
  return files.SyncDirectory(DirectoryOf(name));
}

// The text of a block that is not sealed: unpacked, and deciphered with
// `key` when the record is enciphered.
std::string TextOfBlock(const IndexRecord& record, std::string_view block, std::string_view key) {
  return DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(),
                           record.enciphered != 0, record.compressed != 0, key);
}

// Step 4 of sealing for one block: sealed packed when it was stored packed.
std::string SealOneBlock(IndexRecord& record, std::string_view block, const Date& date,
                         const DataKey& key, std::string_view password) {
  if (IsSealedRecord(record)) return std::string(block);
  // Enciphered while no password is known: unreadable here, and locked as
  // before.
  if (record.enciphered != 0 && password.empty()) return std::string(block);
  std::string text = TextOfBlock(record, block, password);
  uint8_t flag = kSealedFlag;
  std::string sealed = SealText(key, text, date, record.compressed != 0, flag);
  sodium_memzero(text.data(), text.size());
  record.enciphered = flag;
  record.compressed = 0;
  return sealed;
}

// Step 4 of unsealing for one block: packed when it was sealed packed.
std::string UnsealOneBlock(IndexRecord& record, std::string_view block, const Date& date,
                           const DataKey* key, std::string_view password) {
  if (record.enciphered != 0 && !IsSealedRecord(record)) return std::string(block);
  bool packed = record.compressed != 0;
  std::string text;
  if (IsSealedRecord(record)) {
    text.assign(kMaxEntryText, '\0');
    std::optional<size_t> opened =
        key ? OpenSealedTextInto(*key, reinterpret_cast<const uint8_t*>(block.data()),
                                 block.size(), date, record,
                                 reinterpret_cast<uint8_t*>(text.data()))
            : std::nullopt;
    // Damaged (or no key to open it): kept as it is, never made worse.
    if (!opened) return std::string(block);
    text.resize(*opened);
    packed = record.enciphered == kSealedPackedFlag;
  } else {
    text = TextOfBlock(record, block, {});
  }
  std::string enciphered = EncodeStoredBlock(text, true, packed, password);
  sodium_memzero(text.data(), text.size());
  record.enciphered = 1;
  record.compressed = packed ? 1 : 0;
  return enciphered;
}

// Steps 4 to 6 of sealing, from a progress record on disk and VELMO.KEY
// in place.
Status RunSeal(StoreContext& context) {
  FileSystem& files = *context.files;
  const DataKey& key = *context.seal_key;
  const std::string password = context.password;
  Status rewritten = RewriteStoreMonths(
      context, [&](IndexRecord& record, std::string_view block, const Date& date) {
        return SealOneBlock(record, block, date, key, password);
      });
  if (!rewritten.ok()) return rewritten;
  if (Status written = WritePasswordFile(files, context.journal_dir, ""); !written.ok()) {
    return written;
  }
  context.password.clear();
  return RemoveAndSync(files, SealProgressName(context.journal_dir));
}

// Steps 3 to 6 of unsealing, from a progress record on disk.
Status RunUnseal(StoreContext& context, const SealProgress& progress) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (Status written = WritePasswordFile(files, directory, progress.password); !written.ok()) {
    return written;
  }
  context.password = progress.password;
  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  if (*key_file) {
    if (!context.seal_key) return Status::Error("unseal", directory + kKeyFileName, EACCES);
    const SealKey key = context.seal_key;
    const std::string password = progress.password;
    Status rewritten = RewriteStoreMonths(
        context, [&](IndexRecord& record, std::string_view block, const Date& date) {
          return UnsealOneBlock(record, block, date, key.get(), password);
        });
    if (!rewritten.ok()) return rewritten;
    if (Status removed = RemoveAndSync(files, directory + kKeyFileName); !removed.ok()) {
      return removed;
    }
  }
  context.seal_key.reset();
  return RemoveAndSync(files, SealProgressName(directory));
}

// RecoverStore and a waiting password change, then a waiting seal pass.
Status FinishEverything(StoreContext& context) {
  if (Status finished = FinishPasswordChange(context); !finished.ok()) return finished;
  return FinishSealPass(context);
}

}  // namespace

std::string EncodeSealProgress(const SealProgress& progress, unsigned seed) {
  std::string out(kSealProgressMagic);
  out.push_back(static_cast<char>(progress.direction));
  std::string line = EncodePasswordLine(progress.password, seed);
  out.push_back(static_cast<char>(static_cast<uint8_t>(line.size())));
  out += line;
  const uint32_t crc = TextCrc(out);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint8_t>(crc >> (8 * i))));
  return out;
}

std::optional<SealProgress> DecodeSealProgress(std::string_view bytes) {
  if (bytes.size() < kSealProgressMagic.size() + 2 + 4 || bytes.substr(0, kSealProgressMagic.size()) != kSealProgressMagic) {
    return std::nullopt;
  }
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body.size() + i])) << (8 * i);
  }
  if (crc != TextCrc(body)) return std::nullopt;
  const auto direction = static_cast<uint8_t>(body[kSealProgressMagic.size()]);
  const size_t length = static_cast<uint8_t>(body[kSealProgressMagic.size() + 1]);
  std::string_view line = body.substr(kSealProgressMagic.size() + 2);
  if (line.size() != length || line.size() < kSubstitutionTableSize) return std::nullopt;
  if (direction != static_cast<uint8_t>(SealDirection::kSeal) &&
      direction != static_cast<uint8_t>(SealDirection::kUnseal)) {
    return std::nullopt;
  }
  SealProgress progress;
  progress.direction = static_cast<SealDirection>(direction);
  progress.password = DecodePasswordLine(line);
  return progress;
}

bool SealPassInProgress(FileSystem& files, const std::string& journal_dir) {
  Result<bool> exists = FileExistsChecked(files, SealProgressName(journal_dir));
  // A progress record that cannot even be looked for may be there.
  return !exists.ok() || *exists;
}

Result<std::optional<SealProgress>> ReadSealProgress(FileSystem& files,
                                                     const std::string& journal_dir) {
  const std::string name = SealProgressName(journal_dir);
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return std::optional<SealProgress>();
  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  std::optional<SealProgress> progress = DecodeSealProgress(*bytes);
  sodium_memzero(bytes->data(), bytes->size());
  if (!progress) return Status::Error("read", name, EBADMSG);
  return progress;
}

Status SealJournal(StoreContext& context, std::string_view password,
                   const KeyDerivationLimits& limits) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (password.empty() || !IsStorablePassword(password)) {
    return Status::Error("seal", directory + kKeyFileName, EINVAL);
  }
  if (Status finished = FinishEverything(context); !finished.ok()) return finished;
  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  if (*key_file) return Status::Error("seal", directory + kKeyFileName, EEXIST);

  SealKey key = NewDataKey();
  if (!key) return Status::Error("seal", directory + kKeyFileName, EINVAL);
  SealProgress progress;
  progress.direction = SealDirection::kSeal;
  if (Status written = WriteProgress(files, directory, progress); !written.ok()) return written;
  if (Status written = WriteKeyFile(files, directory, *key, password, limits); !written.ok()) {
    return written;
  }
  context.seal_key = key;
  return RunSeal(context);
}

Status UnsealJournal(StoreContext& context, std::string_view password) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (!context.seal_key || password.empty() || !IsStorablePassword(password)) {
    return Status::Error("unseal", directory + kKeyFileName, EINVAL);
  }
  if (Status finished = FinishEverything(context); !finished.ok()) return finished;
  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  if (!*key_file) return Status::Error("unseal", directory + kKeyFileName, ENOENT);

  SealProgress progress;
  progress.direction = SealDirection::kUnseal;
  progress.password = std::string(password);
  if (Status written = WriteProgress(files, directory, progress); !written.ok()) return written;
  return RunUnseal(context, progress);
}

Status FinishSealPass(StoreContext& context) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (Status recovered = RecoverStore(files, directory); !recovered.ok()) return recovered;
  Result<std::optional<SealProgress>> progress = ReadSealProgress(files, directory);
  if (!progress.ok()) return progress.status();
  if (!progress->has_value()) return Status::Ok();
  if ((*progress)->direction == SealDirection::kUnseal) return RunUnseal(context, **progress);

  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  // Stopped before the key file: nothing was sealed.
  if (!*key_file) return RemoveAndSync(files, SealProgressName(directory));
  if (!context.seal_key) return Status::Error("seal", directory + kKeyFileName, EACCES);
  return RunSeal(context);
}

Status ChangeSealedPassword(const StoreContext& context, std::string_view new_password,
                            const KeyDerivationLimits& limits) {
  const std::string name = context.journal_dir + kKeyFileName;
  if (!context.seal_key || new_password.empty() || !IsStorablePassword(new_password)) {
    return Status::Error("write", name, EINVAL);
  }
  return WriteKeyFile(*context.files, context.journal_dir, *context.seal_key, new_password,
                      limits);
}

std::string RepackSealedBlock(IndexRecord& record, std::string_view block, const Date& date,
                              const DataKey* key, bool compress) {
  const bool packed = record.enciphered == kSealedPackedFlag;
  if ((record.compressed == 0 && packed == compress) || key == nullptr) return std::string(block);
  std::vector<uint8_t> text(kMaxEntryText);
  std::optional<size_t> opened = OpenSealedTextInto(
      *key, reinterpret_cast<const uint8_t*>(block.data()), block.size(), date, record,
      text.data());
  if (!opened) return std::string(block);
  uint8_t flag = kSealedFlag;
  std::string sealed = SealText(
      *key, std::string_view(reinterpret_cast<const char*>(text.data()), *opened), date, compress,
      flag);
  sodium_memzero(text.data(), text.size());
  record.enciphered = flag;
  record.compressed = 0;
  return sealed;
}

}  // namespace velmo::store
