/*
 * Seals and unseals a journal. Each pass rewrites every month's blocks, then fixes the index
 * records that have no text, then writes or removes the files that mark the journal's state. A
 * progress record is written before anything changes, so that FinishSealPass can resume an
 * interrupted pass at the next start. The progress record holds a magic, a direction byte and a
 * keyed BLAKE2b MAC over the magic, the direction and the journal id. The progress record is
 * always removed last, so while it exists the pass may be half done. The block converters leave
 * already converted blocks as they are, which lets a pass simply be run again.
 */
#include "store/seal_pass.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

#include "store/calendar.h"
#include "store/entry_cipher.h"
#include "store/index_files.h"
#include "store/month_rewrite.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/store_recovery.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

constexpr std::string_view kSealProgressMagic = "VLMSLP02";
constexpr size_t kProgressMacSize = 16;
// 8 magic bytes, 1 direction byte and a 16-byte MAC, 25 bytes in all; DecodeSealProgress rejects
// any other length.
constexpr size_t kProgressSize = 8 + 1 + kProgressMacSize;

std::string SealProgressName(const std::string& journal_dir) {
  return journal_dir + kSealProgressFileName;
}

// The MAC key comes from the data key through ProgressMacKey. Without that key, a record cannot be
// turned from seal to unseal, or made for another journal id, and still pass DecodeSealProgress.
std::array<uint8_t, kProgressMacSize> ProgressMac(const DataKey& key, uint8_t direction) {
  const std::array<uint8_t, 32> mac_key = ProgressMacKey(key);
  crypto_generichash_state state;
  crypto_generichash_init(&state, mac_key.data(), mac_key.size(), kProgressMacSize);
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(kSealProgressMagic.data()),
                            kSealProgressMagic.size());
  crypto_generichash_update(&state, &direction, 1);
  crypto_generichash_update(&state, key.journal_id(), kJournalIdSize);
  std::array<uint8_t, kProgressMacSize> mac;
  crypto_generichash_final(&state, mac.data(), mac.size());
  return mac;
}

Status WriteProgress(FileSystem& files, const std::string& journal_dir,
                     const SealProgress& progress, const DataKey& key) {
  return ReplaceFileContents(files, SealProgressName(journal_dir),
                             EncodeSealProgress(progress, key));
}

// A file that is already gone is not an error. The directory is synced in either case, so the
// removal is durable before the caller goes on.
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
// A sealed block is kept as it is (the rewrite keeps its MAC when it was
// authentic).
std::string SealOneBlock(IndexRecord& record, std::string_view block, const Date& date,
                         const DataKey& key, std::string_view password) {
  // Returning sealed blocks unchanged means a rerun after an interruption only copies the months
  // already done.
  if (IsSealedRecord(record)) return std::string(block);
  // Enciphered while no password is known: unreadable here, and locked as
  // before.
  if (record.enciphered != 0 && password.empty()) return std::string(block);
  std::string text = TextOfBlock(record, block, password);
  uint8_t flag = kSealedFlag;
  // SealText gets the old packing and sets `flag` to the sealed kind it chose. compressed is
  // cleared because the packing is now carried by the enciphered flag, which UnsealOneBlock
  // compares with kSealedPackedFlag.
  std::string sealed = SealText(key, text, date, record.compressed != 0, flag);
  // Wipes the deciphered copy of the text before the buffer is released.
  sodium_memzero(text.data(), text.size());
  record.enciphered = flag;
  record.compressed = 0;
  return sealed;
}

// Step 4 of unsealing for one block: packed when it was sealed packed.
std::string UnsealOneBlock(IndexRecord& record, std::string_view block, const Date& date,
                           const DataKey* key, std::string_view password) {
  // Blocks that are already enciphered with the password are kept, so a resumed unseal passes over
  // the months it has finished.
  if (record.enciphered != 0 && !IsSealedRecord(record)) return std::string(block);
  bool packed = record.compressed != 0;
  std::string text;
  if (IsSealedRecord(record)) {
    // Room for the longest entry; the buffer is cut to the opened length once the block opens.
    text.assign(kMaxEntryText, '\0');
    std::optional<size_t> opened =
        key ? OpenSealedTextInto(*key, reinterpret_cast<const uint8_t*>(block.data()),
                                 block.size(), date, record,
                                 reinterpret_cast<uint8_t*>(text.data()))
            : std::nullopt;
    // Damaged (or no key to open it): kept as it is, never made worse.
    if (!opened) return std::string(block);
    text.resize(*opened);
    // Sealing cleared record.compressed, so the original packing is read back from the sealed flag
    // instead.
    packed = record.enciphered == kSealedPackedFlag;
  } else {
    text = TextOfBlock(record, block, {});
  }
  // Every block that opens ends up enciphered with the password and flagged 1, packed as it was
  // before.
  std::string enciphered = EncodeStoredBlock(text, true, packed, password);
  sodium_memzero(text.data(), text.size());
  record.enciphered = 1;
  record.compressed = packed ? 1 : 0;
  return enciphered;
}

// The records without text of every year index, each changed by `change`
// (true when it changed it); the changed ones are written and the index
// synced.
Status ChangeRecordsWithoutText(const StoreContext& context,
                                const std::function<bool(IndexRecord&, const Date&)>& change) {
  FileSystem& files = *context.files;
  Result<std::vector<std::string>> names =
      FindYearIndexFiles(files, context.journal_dir, "VLM_????.IDX");
  if (!names.ok()) return names.status();
  for (const std::string& name : *names) {
    const std::optional<int32_t> year = YearOfIndexName(name);
    // Skips names whose year cannot be read, and names that do not spell out exactly "VLM_", the
    // year text and ".IDX".
    if (!year || name != "VLM_" + YearTextOfIndexName(name) + ".IDX") continue;
    const std::string index_name = context.journal_dir + name;
    Result<std::string> bytes = ReadWholeFile(files, index_name);
    if (!bytes.ok()) return bytes.status();
    // Only whole records within the index size are looked at. For example, a 100-byte index of
    // 32-byte records gives 3 records, and the trailing 4 bytes are ignored.
    const size_t whole = std::min(bytes->size(), kIndexFileSize) / kIndexRecordSize;
    std::vector<std::pair<int, IndexRecord>> changed;
    for (size_t number = 0; number < whole; ++number) {
      IndexRecord record =
          DecodeIndexRecord(reinterpret_cast<const uint8_t*>(bytes->data()) + number * kIndexRecordSize);
      const std::optional<Date> date = DateOfIndexRecord(*year, static_cast<int>(number));
      // Only records with no text, at numbers that give a date in that year, are offered to
      // `change`.
      if (record.length != 0 || !date) continue;
      if (change(record, *date)) changed.emplace_back(static_cast<int>(number), record);
    }
    if (changed.empty()) continue;
    // The index is opened for writing only when a record changed. It is synced before being
    // closed, so the changes are durable before the pass moves on.
    Result<FileHandle> opened = files.Open(index_name, OpenMode::kReadWrite);
    if (!opened.ok()) return opened.status();
    ScopedFile index(files, *opened);
    for (const auto& [number, record] : changed) {
      if (Status written = WriteIndexRecord(files, index.handle(), number, record); !written.ok()) {
        return written;
      }
    }
    if (Status synced = files.Sync(index.handle()); !synced.ok()) return synced;
    if (Status closed = index.Close(); !closed.ok()) return closed;
  }
  return Status::Ok();
}

// Steps 4 to 6 of sealing, from a progress record on disk and VELMO.KEY
// in place.
Status RunSeal(StoreContext& context) {
  FileSystem& files = *context.files;
  const DataKey& key = *context.seal_key;
  // A copy, because context.password is cleared at the end of the seal.
  const std::string password = context.password;
  Status rewritten = RewriteStoreMonths(
      context, [&](IndexRecord& record, std::string_view block, const Date& date) {
        return SealOneBlock(record, block, date, key, password);
      });
  if (!rewritten.ok()) return rewritten;
  // The days without text: a mood or a date the owner seals as it stands.
  rewritten = ChangeRecordsWithoutText(context, [&](IndexRecord& record, const Date& date) {
    const int number = DayIndexInYear(date);
    // Fresh records and records that already carry a valid MAC are left alone, so a rerun writes
    // nothing. Any other record, such as one holding a mood, gets a MAC.
    if (RecordIsUntouched(record, date.year, number) ||
        RecordIsAuthentic(key, date, record, nullptr, 0)) {
      return false;
    }
    AuthenticateRecord(key, date, record, {});
    return true;
  });
  if (!rewritten.ok()) return rewritten;
  // The seal mark is written only after every block and record is sealed. FinishSealPass relies on
  // this: a mark means the seal finished.
  if (Status written = WriteSealMark(files, context.journal_dir); !written.ok()) return written;
  context.password.clear();
  return RemoveAndSync(files, SealProgressName(context.journal_dir));
}

// Steps 3 to 6 of unsealing, from a progress record on disk and VELMO.KEY
// in place.
Status RunUnseal(StoreContext& context, std::string_view password) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (!IsStorablePassword(password) || password.empty() || !context.seal_key) {
    return Status::Error("unseal", directory + kKeyFileName, EINVAL);
  }
  // The password file is written before any block is enciphered with it, so an interrupted unseal
  // leaves on disk the password that the converted blocks need.
  if (Status written = WritePasswordFile(files, directory, password); !written.ok()) {
    return written;
  }
  context.password = std::string(password);
  const SealKey key = context.seal_key;
  const std::string cipher_key(password);
  Status rewritten = RewriteStoreMonths(
      context, [&](IndexRecord& record, std::string_view block, const Date& date) {
        return UnsealOneBlock(record, block, date, key.get(), cipher_key);
      });
  if (!rewritten.ok()) return rewritten;
  // Records with a nonzero layout get layout, device, save time and check zeroed; the others are
  // reported as unchanged.
  rewritten = ChangeRecordsWithoutText(context, [](IndexRecord& record, const Date&) {
    if (record.layout == 0) return false;
    record.layout = 0;
    record.device = 0;
    record.save_time = 0;
    record.check = {};
    return true;
  });
  if (!rewritten.ok()) return rewritten;
  // The key file goes only after every block is converted. After that point, FinishSealPass finds
  // no key file and just drops the progress record.
  if (Status removed = RemoveAndSync(files, directory + kKeyFileName); !removed.ok()) {
    return removed;
  }
  context.seal_key.reset();
  return RemoveAndSync(files, SealProgressName(directory));
}

// RecoverStore and a waiting password change, then a waiting seal pass.
Status FinishEverything(StoreContext& context, std::string_view typed) {
  // FinishPasswordChange runs first; FinishSealPass then runs RecoverStore itself before looking
  // at the progress record.
  if (Status finished = FinishPasswordChange(context); !finished.ok()) return finished;
  return FinishSealPass(context, typed);
}

}  // namespace

std::string EncodeSealProgress(const SealProgress& progress, const DataKey& key) {
  std::string out(kSealProgressMagic);
  const auto direction = static_cast<uint8_t>(progress.direction);
  out.push_back(static_cast<char>(direction));
  const std::array<uint8_t, kProgressMacSize> mac = ProgressMac(key, direction);
  out.append(mac.begin(), mac.end());
  return out;
}

std::optional<SealProgress> DecodeSealProgress(std::string_view bytes, const DataKey& key) {
  // Any mismatch of length, magic, direction or MAC gives nothing, which FinishSealPass treats as
  // a record that is not authentic.
  if (bytes.size() != kProgressSize || bytes.substr(0, kSealProgressMagic.size()) != kSealProgressMagic) {
    return std::nullopt;
  }
  const auto direction = static_cast<uint8_t>(bytes[kSealProgressMagic.size()]);
  if (direction != static_cast<uint8_t>(SealDirection::kSeal) &&
      direction != static_cast<uint8_t>(SealDirection::kUnseal)) {
    return std::nullopt;
  }
  const std::array<uint8_t, kProgressMacSize> mac = ProgressMac(key, direction);
  // sodium_memcmp compares in constant time.
  if (sodium_memcmp(mac.data(), bytes.data() + kSealProgressMagic.size() + 1, mac.size()) != 0) {
    return std::nullopt;
  }
  SealProgress progress;
  progress.direction = static_cast<SealDirection>(direction);
  return progress;
}

bool SealPassInProgress(FileSystem& files, const std::string& journal_dir) {
  // An error while looking counts as a pass in progress.
  Result<bool> exists = FileExistsChecked(files, SealProgressName(journal_dir));
  // A progress record that cannot even be looked for may be there.
  return !exists.ok() || *exists;
}

Status SealJournal(StoreContext& context, std::string_view password,
                   const KeyDerivationLimits& limits) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (!IsSealablePassword(password)) {
    return Status::Error("seal", directory + kKeyFileName, EINVAL);
  }
  // Earlier interrupted passes are settled first, so the check for an existing seal sees the
  // settled state.
  if (Status finished = FinishEverything(context, {}); !finished.ok()) return finished;
  Result<bool> sealed = JournalIsSealed(files, directory);
  if (!sealed.ok()) return sealed.status();
  if (*sealed) return Status::Error("seal", directory + kKeyFileName, EEXIST);

  // The progress record is written before the key file. If the pass stops between the two,
  // FinishSealPass finds no key file and no mark and only removes the progress record.
  SealKey key = NewDataKey();
  if (!key) return Status::Error("seal", directory + kKeyFileName, EINVAL);
  SealProgress progress;
  progress.direction = SealDirection::kSeal;
  if (Status written = WriteProgress(files, directory, progress, *key); !written.ok()) {
    return written;
  }
  if (Status written = WriteKeyFile(files, directory, *key, password, limits); !written.ok()) {
    return written;
  }
  context.seal_key = key;
  return RunSeal(context);
}

Status UnsealJournal(StoreContext& context, std::string_view password) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  if (!context.seal_key || password.empty()) {
    return Status::Error("unseal", directory + kKeyFileName, EINVAL);
  }
  if (!IsStorablePassword(password)) {
    return Status::Refusal(
        "unseal", directory + kPasswordFileName, E2BIG,
        "Das Passwort kann nicht das Passwort eines unversiegelten Tagebuchs werden (höchstens " +
            std::to_string(kMaxPasswordLength) +
            " Zeichen): bitte vor dem Entsiegeln ein kürzeres Passwort setzen. Nichts geändert.");
  }
  // The typed password is handed on, so an interrupted unseal that waits for it can be completed
  // here.
  if (Status finished = FinishEverything(context, password); !finished.ok()) return finished;
  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  if (!*key_file) return Status::Error("unseal", directory + kKeyFileName, ENOENT);
  // Checked again because finishing an earlier unseal resets seal_key.
  if (!context.seal_key) return Status::Error("unseal", directory + kKeyFileName, EINVAL);

  SealProgress progress;
  progress.direction = SealDirection::kUnseal;
  if (Status written = WriteProgress(files, directory, progress, *context.seal_key);
      !written.ok()) {
    return written;
  }
  return RunUnseal(context, password);
}

Status FinishSealPass(StoreContext& context, std::string_view typed, std::string* notice) {
  FileSystem& files = *context.files;
  const std::string& directory = context.journal_dir;
  const std::string name = SealProgressName(directory);
  // A seal pass rewrites months under the redo record, so any round left by a crash is settled
  // before the progress record is read.
  if (Status recovered = RecoverStore(files, directory); !recovered.ok()) return recovered;
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::Ok();
  Result<bool> key_file = KeyFileExists(files, directory);
  if (!key_file.ok()) return key_file.status();
  Result<bool> marked = HasSealMark(files, directory);
  if (!marked.ok()) return marked.status();
  if (!*key_file) {
    // A seal mark without a key file is reported as a missing key file rather than resumed.
    if (*marked) return KeyFileMissing(directory);
    // Nothing is sealed: a seal stopped before its key file, an unseal
    // after removing it. Whatever the record says, there is nothing to do.
    return RemoveAndSync(files, name);
  }
  // The key file exists but the key was not opened, so the progress record cannot be checked.
  if (!context.seal_key) return Status::Error("seal", directory + kKeyFileName, EACCES);

  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  const std::optional<SealProgress> progress = DecodeSealProgress(*bytes, *context.seal_key);
  if (progress && progress->direction == SealDirection::kSeal) return RunSeal(context);
  // An authentic unseal is resumed only with a typed password. Without one it fails with EACCES
  // and the progress record stays for a later attempt.
  if (progress && progress->direction == SealDirection::kUnseal && !typed.empty()) {
    return RunUnseal(context, typed);
  }
  if (progress) return Status::Error("unseal", directory + kKeyFileName, EACCES);

  // Not authentic: never followed. The journal's state says what is safe.
  if (*marked) {
    if (Status removed = RemoveAndSync(files, name); !removed.ok()) return removed;
    if (notice) {
      *notice = "Der Fortschrittsvermerk " + name +
                " war beschädigt oder nicht echt und wurde entfernt; das Tagebuch ist "
                "ganz versiegelt, nichts wurde geändert.";
    }
    return Status::Ok();
  }
  // Without a mark, the pass is completed as a seal: sealed blocks stay as they are and the rest
  // are sealed with context.password.
  Status sealed = RunSeal(context);
  if (sealed.ok() && notice) {
    *notice = "Der Fortschrittsvermerk " + name +
              " war beschädigt oder nicht echt; die unterbrochene Arbeit wurde als "
              "Versiegelung abgeschlossen, alle Einträge sind versiegelt. Eine gewollte "
              "Entsiegelung bitte neu beginnen.";
  }
  return sealed;
}

Status ChangeSealedPassword(const StoreContext& context, std::string_view new_password,
                            const KeyDerivationLimits& limits) {
  const std::string name = context.journal_dir + kKeyFileName;
  if (!context.seal_key || !IsSealablePassword(new_password)) {
    return Status::Error("write", name, EINVAL);
  }
  // Only the key file is rewritten under the new password; no block changes, since blocks are
  // sealed with the data key itself.
  return WriteKeyFile(*context.files, context.journal_dir, *context.seal_key, new_password,
                      limits);
}

std::string RepackSealedBlock(IndexRecord& record, std::string_view block, const Date& date,
                              const DataKey* key, bool compress) {
  const bool packed = record.enciphered == kSealedPackedFlag;
  // Nothing to do when the record is not flagged compressed and the sealed packing already matches
  // `compress`, or when there is no key. For example, a block flagged kSealedPackedFlag with
  // compressed 0 is kept when `compress` is true, and opened and resealed unpacked when it is
  // false.
  if ((record.compressed == 0 && packed == compress) || key == nullptr) return std::string(block);
  std::vector<uint8_t> text(kMaxEntryText);
  std::optional<size_t> opened = OpenSealedTextInto(
      *key, reinterpret_cast<const uint8_t*>(block.data()), block.size(), date, record,
      text.data());
  // A block that does not open is kept byte for byte, with its record unchanged.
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
