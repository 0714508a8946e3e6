/*
 * Holds the cryptography of a sealed journal: the key file that keeps the journal id and data key
 * sealed under the owner's password, the sealing of day blocks with XChaCha20-Poly1305 bound to
 * their date and flag, and the keyed BLAKE2b MAC that ties each index record to its block. Opening
 * a journal goes through UnlockKeyFile, which opens the key file, converts a version 1 key file
 * and its index records, then checks the key against a few stamped records. Saves call SealText
 * and AuthenticateRecord; readers call OpenSealedTextInto, which insists on an authentic record
 * first. Three subkeys of the data key (ids 1, 2, 3, each with its own context) keep record MACs,
 * progress MACs and derived journal ids apart.
 */
#include "store/sealing.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "store/index_files.h"
#include "store/lz_codec.h"
#include "store/password_file.h"
#include "store/text_lines.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// Key file layout: this 8-byte tag at 0, version at 8, algorithm at 9, operations and memory as
// little-endian 64-bit values at 10 and 18, salt at 26, nonce at 42, and the sealed journal id
// plus data key at 66.
constexpr std::string_view kKeyFileTag = "VLMKEY\r\n";
constexpr uint8_t kKeyFileVersion = 2;
constexpr uint8_t kArgon2id = 2;
// Each offset is the previous one plus its field's size: 10 + 16 bytes of limits = 26, 26 + 16
// bytes of salt = 42, 42 + 24 bytes of nonce = 66.
constexpr size_t kLimitsAt = 10;
constexpr size_t kSaltAt = 26;
constexpr size_t kNonceAt = 42;
constexpr size_t kSealedKeyAt = 66;
// The journal id and the data key lie next to each other in the key's guarded memory, so they are
// sealed and opened as one run of bytes.
constexpr size_t kSecretSize = kJournalIdSize + kDataKeySize;
constexpr size_t kSealedKeySize = kSecretSize + kSealTagSize;
// A file may ask for no more than the library's "sensitive" limits: a
// changed file must not make the unlock run for minutes.
constexpr uint64_t kMostMemory = crypto_pwhash_MEMLIMIT_SENSITIVE;
constexpr uint64_t kMostOperations = crypto_pwhash_OPSLIMIT_SENSITIVE;
// Each context is exactly crypto_kdf_CONTEXTBYTES characters plus the terminator, as
// crypto_kdf_derive_from_key requires.
constexpr char kRecordContext[crypto_kdf_CONTEXTBYTES + 1] = "VLMRECRD";
constexpr char kProgressContext[crypto_kdf_CONTEXTBYTES + 1] = "VLMSLPRC";
constexpr std::string_view kRecordMacTag = "VLMREC01";
constexpr char kJournalIdContext[crypto_kdf_CONTEXTBYTES + 1] = "VLMJRNID";
// The previous version's key file: the data key alone, sealed under the
// password folded to upper case.
constexpr uint8_t kPreviousKeyFileVersion = 1;
// A version 1 file differs only in its sealed part: the data key alone plus the tag, without the
// journal id.
constexpr size_t kPreviousSealedKeySize = kDataKeySize + kSealTagSize;
constexpr size_t kPreviousKeyFileSize = kSealedKeyAt + kPreviousSealedKeySize;

// A file of any other size is rejected by KeyFileLimits and OpenKeyFile, so the layout has to add
// up to kKeyFileSize exactly.
static_assert(kSealedKeyAt + kSealedKeySize == kKeyFileSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kSealNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kSealTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kDataKeySize);
static_assert(crypto_pwhash_SALTBYTES == kSaltSize);

// Little-endian: 0x0102 is written as 0x02 then 0x01; Get64 reads it back the same way.
void Put64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// The limits have to lie between the library's minimum and its sensitive maximum in both
// dimensions; the same test is used when writing and when reading a key file.
bool LimitsAllowed(const KeyDerivationLimits& limits) {
  return limits.operations >= crypto_pwhash_OPSLIMIT_MIN && limits.operations <= kMostOperations &&
         limits.memory >= crypto_pwhash_MEMLIMIT_MIN && limits.memory <= kMostMemory;
}

// The key-encryption key of the password, exactly as typed, under the salt
// and limits.
bool DeriveKey(DataKey& derived, std::string_view password, const uint8_t* salt,
               const KeyDerivationLimits& limits) {
  // Argon2id fails when it cannot get the memory, so false means that, not a wrong password; the
  // callers report it as ENOMEM.
  return crypto_pwhash(derived.bytes(), kDataKeySize, password.data(), password.size(), salt,
                       limits.operations, static_cast<size_t>(limits.memory),
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

std::string KeyFileNameOf(const std::string& journal_dir) { return journal_dir + kKeyFileName; }

// A refusal carries a German sentence for the owner; UnlockKeyFile later swaps the bare file name
// in it for the full path.
Status KeyFileDamaged(const std::string& name) {
  return Status::Refusal("read", name, EBADMSG,
                         "Die Schlüsseldatei " + name +
                             " ist beschädigt oder hat nicht die Form einer Schlüsseldatei; "
                             "ohne sie ist kein versiegelter Eintrag lesbar (bitte aus einer "
                             "Sicherung zurückholen).");
}

// The table of the seal's mark in VELMO.BIN: every code stands for itself.
std::string SealMarkLine() {
  // Holds the 224 byte values from 32 to 255 in ascending order; HasSealMark compares the password
  // file's first line with exactly this line.
  std::string line;
  for (int code = 32; code <= 255; ++code) line.push_back(static_cast<char>(code));
  return line;
}

}  // namespace

DataKey::DataKey() {
  // Without the library (no random source) nothing can be sealed; the key
  // is then plain memory that is still wiped.
  if (SodiumReady()) secret_ = static_cast<uint8_t*>(sodium_malloc(kSecretSize));
  // Reached when the library is missing or sodium_malloc returns null; the memory is zeroed in
  // both cases, so a new key starts all zero until it is filled.
  if (secret_ == nullptr) secret_ = new uint8_t[kSecretSize];
  sodium_memzero(secret_, kSecretSize);
}

DataKey::~DataKey() {
  // Memory from sodium_malloc is wiped by sodium_free itself; plain heap memory is wiped by hand
  // before it is freed.
  if (SodiumReady()) {
    sodium_free(secret_);
  } else {
    sodium_memzero(secret_, kSecretSize);
    delete[] secret_;
  }
}

KeyDerivationLimits DefaultKeyDerivationLimits() {
  // Moderate operations with half the moderate memory: well inside the range LimitsAllowed
  // accepts.
  return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE / 2};
}

// The library minimums, the cheapest derivation a key file may ask for.
KeyDerivationLimits FastKeyDerivationLimits() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void WipeString(std::string& text) {
  // Zeroes the characters before clear(), because clear() leaves the old bytes in the string's
  // buffer.
  if (!text.empty()) sodium_memzero(text.data(), text.size());
  text.clear();
}

bool SodiumReady() {
  // sodium_init runs once, on the first call; a function-local static is initialised once even
  // when threads race for it. A negative result counts as no library.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

SealKey NewDataKey() {
  // Without the library there is no random source, so the caller gets a null key instead of a
  // predictable one.
  if (!SodiumReady()) return nullptr;
  auto key = std::make_shared<DataKey>();
  crypto_aead_xchacha20poly1305_ietf_keygen(key->bytes());
  // The journal id is drawn at random, independent of the data key, and goes into every record MAC
  // and every progress MAC.
  randombytes_buf(key->journal_id(), kJournalIdSize);
  return key;
}

Result<std::string> EncodeKeyFile(const DataKey& key, std::string_view password,
                                  const KeyDerivationLimits& limits) {
  if (!SodiumReady()) return Status::Error("seal", kKeyFileName, EINVAL);
  std::array<uint8_t, kSaltSize> salt;
  std::array<uint8_t, kSealNonceSize> nonce;
  randombytes_buf(salt.data(), salt.size());
  randombytes_buf(nonce.data(), nonce.size());
  // Fresh random salt and nonce each time, so writing the same key under the same password twice
  // gives different files.
  return EncodeKeyFileWith(key, password, limits, salt, nonce);
}

Result<std::string> EncodeKeyFileWith(const DataKey& key, std::string_view password,
                                      const KeyDerivationLimits& limits,
                                      const std::array<uint8_t, kSaltSize>& salt,
                                      const std::array<uint8_t, kSealNonceSize>& nonce) {
  // The salt and nonce come from the caller, so identical inputs give identical bytes; the limits
  // are checked here too, so no file is written that OpenKeyFile would reject.
  if (!SodiumReady() || !LimitsAllowed(limits)) {
    return Status::Error("seal", kKeyFileName, EINVAL);
  }
  std::string file(kKeyFileSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  std::memcpy(bytes, kKeyFileTag.data(), kKeyFileTag.size());
  bytes[8] = kKeyFileVersion;
  bytes[9] = kArgon2id;
  Put64(bytes + kLimitsAt, limits.operations);
  Put64(bytes + kLimitsAt + 8, limits.memory);
  std::memcpy(bytes + kSaltAt, salt.data(), kSaltSize);
  std::memcpy(bytes + kNonceAt, nonce.data(), kSealNonceSize);

  DataKey derived;
  // The key-encryption key is derived from the salt just copied into the file, so the stored salt
  // is the one that was used.
  if (!DeriveKey(derived, password, bytes + kSaltAt, limits)) {
    return Status::Error("seal", kKeyFileName, ENOMEM);
  }
  unsigned long long sealed_length = 0;
  // The id comes first in the guarded memory, the key behind it: both are
  // sealed as one.
  crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + kSealedKeyAt, &sealed_length,
                                             key.journal_id(), kSecretSize, bytes, kSealedKeyAt,
                                             nullptr, bytes + kNonceAt, derived.bytes());
  return file;
}

// Reads only the header, with no password, so a caller can learn what derivation a well-formed
// current key file asks for; a wrong size, tag, version, algorithm or disallowed limits give
// nothing.
std::optional<KeyDerivationLimits> KeyFileLimits(std::string_view bytes) {
  if (bytes.size() != kKeyFileSize || bytes.substr(0, kKeyFileTag.size()) != kKeyFileTag) {
    return std::nullopt;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  if (in[8] != kKeyFileVersion || in[9] != kArgon2id) return std::nullopt;
  KeyDerivationLimits limits{Get64(in + kLimitsAt), Get64(in + kLimitsAt + 8)};
  if (!LimitsAllowed(limits)) return std::nullopt;
  return limits;
}

bool IsSealablePassword(std::string_view password) {
  // Non-empty, no longer than kMaxSealedPasswordLength bytes, and no control byte below 32; bytes
  // from 128 up, such as UTF-8 letters, pass.
  if (password.empty() || password.size() > kMaxSealedPasswordLength) return false;
  for (char c : password) {
    if (static_cast<uint8_t>(c) < 32) return false;
  }
  return true;
}

namespace {

// Recognised by size, tag and version byte 1; a file that matches all three is converted at unlock
// instead of being called damaged.
bool IsPreviousKeyFile(std::string_view bytes) {
  return bytes.size() == kPreviousKeyFileSize &&
         bytes.substr(0, kKeyFileTag.size()) == kKeyFileTag &&
         static_cast<uint8_t>(bytes[8]) == kPreviousKeyFileVersion;
}

// Opens a key file of this version or, when `previous`, of the previous one
// (whose journal id is derived from the data key); errors as OpenKeyFile.
Result<SealKey> OpenKeyFileOf(std::string_view bytes, std::string_view password, bool previous) {
  // Expects bytes already checked for size and tag by OpenKeyFile or IsPreviousKeyFile; this
  // function reads fixed offsets without checking the length.
  const std::string name = kKeyFileName;
  const size_t sealed_size = previous ? kPreviousSealedKeySize : kSealedKeySize;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  if (in[9] != kArgon2id) return KeyFileDamaged(name);
  const KeyDerivationLimits limits{Get64(in + kLimitsAt), Get64(in + kLimitsAt + 8)};
  // Limits above the maximum get their own E2BIG sentence with the numbers in MiB, before the
  // range check that would only call the file damaged.
  if (limits.operations > kMostOperations || limits.memory > kMostMemory) {
    return Status::Refusal(
        "read", name, E2BIG,
        "Die Schlüsseldatei " + name + " verlangt eine zu aufwendige Schlüsselableitung (" +
            std::to_string(limits.operations) + " Durchgänge über " +
            std::to_string(limits.memory >> 20) + " MiB, höchstens " +
            std::to_string(kMostOperations) + " über " + std::to_string(kMostMemory >> 20) +
            " MiB) und ist verändert worden; sie wird nicht benutzt.");
  }
  // What is left here is limits below the library minimum, which no writer produces.
  if (!LimitsAllowed(limits)) return KeyFileDamaged(name);
  if (!SodiumReady()) return Status::Error("read", name, EINVAL);
  DataKey derived;
  // The previous version derived the key of the upper-case password.
  std::string folded = previous ? PasswordFolded(password) : std::string();
  const bool derived_ok =
      DeriveKey(derived, previous ? std::string_view(folded) : password, in + kSaltAt, limits);
  // The folded copy of the password is wiped whether the derivation succeeded or not.
  WipeString(folded);
  if (!derived_ok) return Status::Error("read", name, ENOMEM);
  auto key = std::make_shared<DataKey>();
  unsigned long long opened_length = 0;
  // A version 1 file holds only the data key, so it is opened into the key bytes; a current file
  // opens into the id with the key behind it.
  uint8_t* target = previous ? key->bytes() : key->journal_id();
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(target, &opened_length, nullptr,
                                                 in + kSealedKeyAt, sealed_size, in,
                                                 kSealedKeyAt, in + kNonceAt,
                                                 derived.bytes()) != 0 ||
      opened_length != sealed_size - kSealTagSize) {
    return Status::Error("read", name, EACCES);
  }
  if (previous) {
    // A version 1 file has no stored journal id, so one is derived from the data key with subkey
    // id 3; the same key always gives the same id.
    crypto_kdf_derive_from_key(key->journal_id(), kJournalIdSize, 3, kJournalIdContext,
                               key->bytes());
  }
  return SealKey(std::move(key));
}

}  // namespace

Result<SealKey> OpenKeyFile(std::string_view bytes, std::string_view password) {
  const std::string name = kKeyFileName;
  if (bytes.size() != kKeyFileSize || bytes.substr(0, kKeyFileTag.size()) != kKeyFileTag) {
    // A version 1 file is not opened here: the refusal tells the owner that unlocking converts it,
    // and UnlockKeyFile sends such a file to OpenKeyFileOf directly.
    if (IsPreviousKeyFile(bytes)) {
      return Status::Refusal("read", name, EBADMSG,
                             "Die Schlüsseldatei " + name +
                                 " stammt von einer früheren Fassung von VELMO, die Tage nicht "
                                 "beglaubigte; sie wird beim Entsperren umgestellt.");
    }
    return KeyFileDamaged(name);
  }
  // Right size and tag but another version byte is treated as damage.
  if (static_cast<uint8_t>(bytes[8]) != kKeyFileVersion) return KeyFileDamaged(name);
  return OpenKeyFileOf(bytes, password, false);
}

Status WriteKeyFile(FileSystem& files, const std::string& journal_dir, const DataKey& key,
                    std::string_view password, const KeyDerivationLimits& limits) {
  const std::string name = journal_dir + kKeyFileName;
  Result<std::string> bytes = EncodeKeyFile(key, password, limits);
  if (!bytes.ok()) return Status::Error("write", name, bytes.status().error());
  // Goes through ReplaceFileContents, so the old key file is replaced as a whole, never edited in
  // place.
  return ReplaceFileContents(files, name, *bytes);
}

namespace {

// Whether the key belongs to the journal: the first few records that carry
// a MAC (in the order of the year files) are checked, and one that verifies
// is enough. Nothing to check (a journal without a saved day) counts as
// belonging; a file that cannot be read is left to the readers to report.
bool KeyBelongsToJournal(FileSystem& files, const std::string& journal_dir, const DataKey& key) {
  // Checks at most four records that carry the MAC layout. Example: the first fails and the second
  // verifies, so the result is true after two checks; four failures in a row give false. Records
  // of another layout, or whose text cannot be opened or read, are skipped without counting.
  constexpr int kMostChecked = 4;
  int checked = 0;
  Result<std::vector<std::string>> names = FindYearIndexFiles(files, journal_dir, "VLM_????.IDX");
  if (!names.ok()) return true;
  for (const std::string& name : *names) {
    const std::optional<int32_t> year = YearOfIndexName(name);
    if (!year) continue;
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, journal_dir + name);
    if (!records.ok()) continue;
    for (int number = 0; number < static_cast<int>(records->size()); ++number) {
      const IndexRecord& record = (*records)[static_cast<size_t>(number)];
      if (record.layout != kRecordLayout) continue;
      const std::optional<Date> day = DateOfIndexRecord(*year, number);
      // Record 365 of a common year has no date, so it cannot be checked.
      if (!day) continue;  // record 365 of a common year is no day
      const Date date = *day;
      std::vector<uint8_t> block(record.length);
      if (record.length > 0) {
        const std::string text_name = TextFileName(journal_dir, date.month, date.year);
        Result<FileHandle> opened = files.Open(text_name, OpenMode::kRead);
        if (!opened.ok()) continue;
        ScopedFile text(files, *opened);
        Result<size_t> got = files.ReadAt(text.handle(), record.offset, block.data(), block.size());
        if (!got.ok()) continue;
        // A short read shrinks the block to what arrived; the MAC is then taken over those bytes
        // and will normally not verify.
        block.resize(*got);
      }
      if (RecordIsAuthentic(key, date, record, block.data(), block.size())) return true;
      if (++checked == kMostChecked) return false;
    }
  }
  // True only when no record was checked at all, as in a journal with no saved day.
  return checked == 0;
}

}  // namespace

Result<SealKey> UnlockKeyFile(FileSystem& files, const std::string& journal_dir,
                              std::string_view password, int* upgraded_days) {
  const std::string name = KeyFileNameOf(journal_dir);
  // -1 tells the caller that no conversion took place; otherwise it gets the number of records
  // that were stamped.
  if (upgraded_days != nullptr) *upgraded_days = -1;
  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  const bool previous = IsPreviousKeyFile(*bytes);
  Result<SealKey> key =
      previous ? OpenKeyFileOf(*bytes, password, true) : OpenKeyFile(*bytes, password);
  if (!key.ok()) {
    const Status& status = key.status();
    // Errors without a sentence are passed on with the full path instead of the bare file name.
    if (status.sentence().empty()) return Status::Error("read", name, status.error());
    // The same sentence, naming the file with its folder.
    std::string sentence = status.sentence();
    // The sentence names kKeyFileName, and the path is put in its place so the owner sees which
    // folder is meant.
    sentence.replace(sentence.find(kKeyFileName), std::string_view(kKeyFileName).size(), name);
    return Status::Refusal("read", name, status.error(), sentence);
  }
  if (previous) {
    const auto* in = reinterpret_cast<const uint8_t*>(bytes->data());
    const KeyDerivationLimits limits{Get64(in + kLimitsAt), Get64(in + kLimitsAt + 8)};
    // The limits of the version 1 file are kept for the current key file that the conversion
    // writes.
    Result<int> days = UpgradePreviousJournal(files, journal_dir, **key, password, limits);
    if (!days.ok()) return days.status();
    if (upgraded_days != nullptr) *upgraded_days = *days;
  }
  // Runs after any conversion, so a version 1 journal is checked with the MACs just stamped.
  if (!KeyBelongsToJournal(files, journal_dir, **key)) {
    return Status::Refusal("read", name, EACCES,
                           "Die Schlüsseldatei " + name +
                               " gehört zu einem anderen Tagebuch: das Passwort öffnet sie, "
                               "aber kein Tag dieses Tagebuchs ist mit ihrem Schlüssel "
                               "beglaubigt.");
  }
  return key;
}

Result<int> UpgradePreviousJournal(FileSystem& files, const std::string& journal_dir,
                                   const DataKey& key, std::string_view password,
                                   const KeyDerivationLimits& limits) {
  struct ChangedIndex {
    std::string name;
    std::string bytes;
  };
  std::vector<ChangedIndex> changed;
  int stamped = 0;
  bool some_block_opens = false;
  bool some_block_fails = false;
  // The index files the store loads from: exactly "VLM_" + the year + ".IDX",
  // no directory.
  Result<std::vector<std::string>> names = FindIndexFiles(files, journal_dir, "VLM_????.IDX");
  if (!names.ok()) return names.status();
  // Each sealed block is read into block and opened into plain only to learn whether it opens.
  std::vector<uint8_t> block(kMaxSealedBlock);
  std::vector<uint8_t> plain(kTransferBufferSize);
  for (const std::string& index_file : *names) {
    const std::optional<int32_t> year = YearOfIndexName(index_file);
    if (!year || index_file != IndexFileName("", *year)) continue;
    const std::string index_name = journal_dir + index_file;
    Result<std::string> raw = ReadWholeFile(files, index_name);
    if (!raw.ok()) return raw.status();
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, index_name);
    if (!records.ok()) return records.status();
    bool index_changed = false;
    for (int number = 0; number < static_cast<int>(records->size()); ++number) {
      IndexRecord record = (*records)[static_cast<size_t>(number)];
      const size_t at = static_cast<size_t>(number) * kIndexRecordSize;
      // A raw file shorter than the records ends this year's pass, so no record is patched past
      // the end of the bytes.
      if (at + kIndexRecordSize > raw->size()) break;
      const std::optional<Date> day = DateOfIndexRecord(*year, number);
      if (!day) continue;  // record 365 of a common year is no day
      const Date date = *day;
      // Untouched records stay without a MAC, as a fresh record of that day.
      if (RecordIsUntouched(record, *year, number)) continue;
      bool stamp = false;
      size_t got = 0;
      // A record that already has a layout is left alone; a sealed one with text counts as
      // evidence that the key fits, so a conversion repeated after a crash does not refuse the
      // key.
      if (record.layout != 0) {
        // Stamped by an upgrade that a crash cut short, or damaged: as it is.
        if (record.length > 0 && IsSealedRecord(record)) some_block_opens = true;
        continue;
      }
      if (record.length == 0) {
        // A record without text is stamped with the MAC over an empty block.
        stamp = true;
      } else if (IsSealedRecord(record) && record.compressed == 0 &&
                 record.length >= kSealOverhead && record.length <= kMaxSealedBlock) {
        const std::string text_name = TextFileName(journal_dir, date.month, date.year);
        Result<bool> exists = FileExistsChecked(files, text_name);
        if (!exists.ok()) return exists.status();
        if (*exists) {
          Result<FileHandle> opened = files.Open(text_name, OpenMode::kRead);
          if (!opened.ok()) return opened.status();
          ScopedFile text(files, *opened);
          Result<size_t> read = files.ReadAt(text.handle(), record.offset, block.data(),
                                             record.length);
          if (!read.ok()) return read.status();
          if (Status closed = text.Close(); !closed.ok()) return closed;
          got = *read;
          std::optional<size_t> plain_length = OpenBlockInto(
              key, block.data(), got, date, record.enciphered, plain.data());
          if (plain_length) {
            // The opened text is only a test that the key fits; it is wiped at once, and the
            // record is stamped only when the whole stored length was read.
            sodium_memzero(plain.data(), *plain_length);
            stamp = got == record.length;
          }
        }
        (stamp ? some_block_opens : some_block_fails) = true;
      }
      if (!stamp) continue;
      // The MAC covers the block's bytes as read, so the stamped record verifies against the text
      // file as it stands.
      AuthenticateRecord(key, date, record,
                         std::string_view(reinterpret_cast<const char*>(block.data()), got));
      const EncodedIndexRecord encoded = EncodeIndexRecord(record);
      // Only this record's bytes change in the raw index; the other records keep their bytes as
      // they are.
      std::memcpy(raw->data() + at, encoded.data(), encoded.size());
      index_changed = true;
      ++stamped;
    }
    if (index_changed) changed.push_back({index_name, std::move(*raw)});
  }
  // Refused only when some sealed block failed and none opened; a journal with no sealed block at
  // all is converted.
  if (some_block_fails && !some_block_opens) {
    const std::string name = KeyFileNameOf(journal_dir);
    return Status::Refusal("read", name, EACCES,
                           "Die Schlüsseldatei " + name +
                               " gehört zu einem anderen Tagebuch: das Passwort öffnet sie, "
                               "aber kein Tag dieses Tagebuchs ist mit ihrem Schlüssel "
                               "versiegelt.");
  }
  // Every index first, the key file last: until it is replaced, the next
  // unlock starts the upgrade over.
  for (const ChangedIndex& index : changed) {
    // Nothing is written before every year has been examined, so a refusal leaves all files
    // untouched.
    if (Status written = ReplaceFileContents(files, index.name, index.bytes); !written.ok()) {
      return written;
    }
  }
  // The current key file is sealed under the password as typed, no longer folded, with the version
  // 1 file's limits.
  if (Status written = WriteKeyFile(files, journal_dir, key, password, limits); !written.ok()) {
    return written;
  }
  return stamped;
}

std::string UpgradeNotice(int days) {
  // Example: 1 gives "… 1 Tag.", 2 gives "… 2 Tage."
  return "Das versiegelte Tagebuch wurde auf das neue Format gebracht: " +
         std::to_string(days) + (days == 1 ? " Tag." : " Tage.");
}

Result<bool> KeyFileExists(FileSystem& files, const std::string& journal_dir) {
  return FileExistsChecked(files, KeyFileNameOf(journal_dir));
}

Result<bool> HasSealMark(FileSystem& files, const std::string& journal_dir) {
  const std::string name = journal_dir + kPasswordFileName;
  Result<bool> exists = FileExistsChecked(files, name);
  // A missing password file is reported as no mark, not as an error.
  if (!exists.ok() || !*exists) return exists;
  Result<std::string> content = ReadWholeFile(files, name);
  if (!content.ok()) return content.status();
  std::vector<std::string> lines = SplitTextLines(*content);
  return !lines.empty() && lines.front() == SealMarkLine();
}

Result<bool> JournalIsSealed(FileSystem& files, const std::string& journal_dir) {
  Result<bool> key_file = KeyFileExists(files, journal_dir);
  // An existing key file is enough; the password file is read only when the key file is absent.
  if (!key_file.ok() || *key_file) return key_file;
  return HasSealMark(files, journal_dir);
}

Status WriteSealMark(FileSystem& files, const std::string& journal_dir) {
  // The mark line alone, ended with CR LF, replaces whatever password the file held.
  return ReplaceFileContents(files, journal_dir + kPasswordFileName, SealMarkLine() + "\r\n");
}

Status KeyFileMissing(const std::string& journal_dir) {
  const std::string name = KeyFileNameOf(journal_dir);
  return Status::Refusal("read", name, ENOENT,
                         "Das Tagebuch ist versiegelt, aber die Schlüsseldatei " + name +
                             " fehlt: ohne sie ist kein Eintrag lesbar und nichts wird "
                             "gespeichert, bis sie wieder da ist.");
}

// The MAC is a keyed BLAKE2b under subkey 1 of the data key, cut to kRecordCheckSize bytes. It
// covers a fixed tag, the journal id, the date, the encoded record up to its check field and a
// hash of the block. Moving a block to another day, changing any covered field or swapping the
// text changes it.
std::array<uint8_t, kRecordCheckSize> RecordMac(const DataKey& key, const Date& date,
                                                const IndexRecord& record, const uint8_t* block,
                                                size_t length) {
  (void)SodiumReady();
  std::array<uint8_t, 32> mac_key;
  crypto_kdf_derive_from_key(mac_key.data(), mac_key.size(), 1, kRecordContext, key.bytes());
  std::array<uint8_t, 32> block_hash;
  crypto_generichash(block_hash.data(), block_hash.size(), block, length, nullptr, 0);
  const EncodedIndexRecord bytes = EncodeIndexRecord(record);
  // Only the first four bytes (year, month, day) are hashed below; the flag byte built here is
  // left out.
  const std::array<uint8_t, 5> date_bytes = BlockAssociatedData(date, 0);

  crypto_generichash_state state;
  // crypto_generichash_BYTES_MIN is 16 bytes, and the first kRecordCheckSize of them are kept.
  crypto_generichash_init(&state, mac_key.data(), mac_key.size(), crypto_generichash_BYTES_MIN);
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(kRecordMacTag.data()),
                            kRecordMacTag.size());
  crypto_generichash_update(&state, key.journal_id(), kJournalIdSize);
  crypto_generichash_update(&state, date_bytes.data(), 4);
  crypto_generichash_update(&state, bytes.data(), index_field::kCheck);
  crypto_generichash_update(&state, block_hash.data(), block_hash.size());
  std::array<uint8_t, crypto_generichash_BYTES_MIN> full;
  crypto_generichash_final(&state, full.data(), full.size());
  // The subkey is wiped once the hash is done; the result depends on it and cannot be recomputed
  // without the data key.
  sodium_memzero(mac_key.data(), mac_key.size());
  std::array<uint8_t, kRecordCheckSize> mac;
  std::copy(full.begin(), full.begin() + kRecordCheckSize, mac.begin());
  return mac;
}

void AuthenticateRecord(const DataKey& key, const Date& date, IndexRecord& record,
                        std::string_view block) {
  // Layout and device are set before the MAC is taken, so the MAC is computed over the record in
  // the form it is stored in.
  record.layout = kRecordLayout;
  record.device = 0;
  record.check = RecordMac(key, date, record, reinterpret_cast<const uint8_t*>(block.data()),
                           block.size());
}

bool RecordIsAuthentic(const DataKey& key, const Date& date, const IndexRecord& record,
                       const uint8_t* block, size_t length) {
  // A record without the MAC layout is never authentic, whatever its check bytes hold.
  if (record.layout != kRecordLayout) return false;
  const std::array<uint8_t, kRecordCheckSize> mac = RecordMac(key, date, record, block, length);
  // sodium_memcmp takes the same time whatever position the first difference is at.
  return sodium_memcmp(mac.data(), record.check.data(), mac.size()) == 0;
}

bool RecordIsUntouched(const IndexRecord& record, int year, int number) {
  return record == FreshIndexRecord(year, number);
}

// Subkey 2 under its own context, so a progress MAC can never equal a record MAC made with the
// same data key.
std::array<uint8_t, 32> ProgressMacKey(const DataKey& key) {
  (void)SodiumReady();
  std::array<uint8_t, 32> mac_key;
  crypto_kdf_derive_from_key(mac_key.data(), mac_key.size(), 2, kProgressContext, key.bytes());
  return mac_key;
}

std::array<uint8_t, 5> BlockAssociatedData(const Date& date, uint8_t flag) {
  // The year is stored as 16 bits, low byte first: year 0x0102 gives 0x02, 0x01, then month, day
  // and flag.
  const auto year = static_cast<uint16_t>(date.year);
  return {static_cast<uint8_t>(year), static_cast<uint8_t>(year >> 8),
          static_cast<uint8_t>(date.month), static_cast<uint8_t>(date.day), flag};
}

std::string SealBlock(const DataKey& key, std::string_view plain, const Date& date,
                      uint8_t flag) {
  (void)SodiumReady();
  std::array<uint8_t, kSealNonceSize> nonce;
  // A fresh random 24-byte nonce for each block; with XChaCha20 random nonces do not need a
  // counter.
  randombytes_buf(nonce.data(), nonce.size());
  return SealBlockWithNonce(key, plain, date, flag, nonce);
}

std::string SealBlockWithNonce(const DataKey& key, std::string_view plain, const Date& date,
                               uint8_t flag, const std::array<uint8_t, kSealNonceSize>& nonce) {
  // The block is the nonce, the ciphertext and the tag, so it is kSealNonceSize + kSealTagSize
  // bytes longer than the text.
  std::string sealed(kSealNonceSize + plain.size() + kSealTagSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(sealed.data());
  std::memcpy(out, nonce.data(), kSealNonceSize);
  const std::array<uint8_t, 5> associated = BlockAssociatedData(date, flag);
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      out + kSealNonceSize, &sealed_length, reinterpret_cast<const uint8_t*>(plain.data()),
      plain.size(), associated.data(), associated.size(), nullptr, out, key.bytes());
  return sealed;
}

std::optional<size_t> OpenBlockInto(const DataKey& key, const uint8_t* block, size_t length,
                                    const Date& date, uint8_t flag, uint8_t* plain) {
  // Blocks outside the range are refused before decryption; plain must have room for length minus
  // the overhead.
  if (length < kSealOverhead || length > kMaxSealedBlock) return std::nullopt;
  const std::array<uint8_t, 5> associated = BlockAssociatedData(date, flag);
  unsigned long long opened = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &opened, nullptr, block + kSealNonceSize,
                                                 length - kSealNonceSize, associated.data(),
                                                 associated.size(), block, key.bytes()) != 0) {
    return std::nullopt;
  }
  return static_cast<size_t>(opened);
}

std::optional<size_t> OpenSealedTextInto(const DataKey& key, const uint8_t* block, size_t length,
                                         const Date& date, const IndexRecord& record,
                                         uint8_t* text) {
  // Anything but a sealed block under its own authentic record is a damaged
  // day: a plain or password-enciphered one, one packed around its seal by
  // an earlier program, one whose record was changed.
  if (!IsSealedRecord(record) || record.compressed != 0 ||
      !RecordIsAuthentic(key, date, record, block, length)) {
    return std::nullopt;
  }
  if (record.enciphered != kSealedPackedFlag) {
    // The text itself was sealed: opened straight into its place, which
    // holds a whole text (a block opens to at most 8191 bytes when whole).
    if (length > kMaxEntryText + kSealOverhead) return std::nullopt;
    return OpenBlockInto(key, block, length, date, record.enciphered, text);
  }
  // A packed block opens into this stack buffer, is unpacked into text up to kMaxEntryText, and
  // the buffer is then wiped.
  uint8_t plain[kTransferBufferSize];
  std::optional<size_t> opened = OpenBlockInto(key, block, length, date, record.enciphered, plain);
  if (!opened) return std::nullopt;
  const size_t got = Decompress(plain, static_cast<uint16_t>(*opened), text, kMaxEntryText);
  sodium_memzero(plain, *opened);
  return got;
}

std::string SealText(const DataKey& key, std::string_view text, const Date& date, bool compress,
                     uint8_t& flag) {
  // A longer text is cut to kMaxEntryText; an empty one returns an empty block with kSealedFlag,
  // and nothing is sealed.
  std::string plain(text.substr(0, kMaxEntryText));
  flag = kSealedFlag;
  if (plain.empty()) return plain;
  // Packed when asked for, or when the sealed text would exceed kMaxEntryText.
  if (compress || plain.size() + kSealOverhead > kMaxEntryText) {
    std::string container(plain.size() + 1, '\0');
    const uint16_t length =
        Compress(reinterpret_cast<const uint8_t*>(plain.data()),
                 static_cast<uint16_t>(plain.size()), reinterpret_cast<uint8_t*>(container.data()));
    container.resize(length);
    // A text the coder cannot shorten stays as it is when packing was not
    // asked for.
    if (compress || container.size() < plain.size()) {
      sodium_memzero(plain.data(), plain.size());
      plain.swap(container);
      flag = kSealedPackedFlag;
    }
    // Wipes the form that was not kept: after the swap the container holds the already zeroed
    // original, otherwise the unused packed bytes.
    sodium_memzero(container.data(), container.size());
  }
  // The flag chosen above is sealed into the block's associated data, so the caller has to store
  // the same flag in the record or the block will not open.
  std::string sealed = SealBlock(key, plain, date, flag);
  sodium_memzero(plain.data(), plain.size());
  return sealed;
}

}  // namespace velmo::store
