#include "store/sealing.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "store/lz_codec.h"
#include "store/password_file.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

constexpr std::string_view kKeyFileTag = "VLMKEY\r\n";
constexpr uint8_t kKeyFileVersion = 1;
constexpr uint8_t kArgon2id = 2;
constexpr size_t kLimitsAt = 10;
constexpr size_t kSaltAt = 26;
constexpr size_t kNonceAt = 42;
constexpr size_t kSealedKeyAt = 66;
constexpr size_t kSealedKeySize = kDataKeySize + kSealTagSize;
// A file may ask for no more than this: 4 GiB and 64 passes are far beyond
// anything written here, and a changed file must not make the unlock run
// for hours.
constexpr uint64_t kMostMemory = uint64_t{4} << 30;
constexpr uint64_t kMostOperations = 64;

static_assert(kSealedKeyAt + kSealedKeySize == kKeyFileSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kSealNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kSealTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kDataKeySize);
static_assert(crypto_pwhash_SALTBYTES == kSaltSize);

void Put64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

bool LimitsAllowed(const KeyDerivationLimits& limits) {
  return limits.operations >= crypto_pwhash_OPSLIMIT_MIN && limits.operations <= kMostOperations &&
         limits.memory >= crypto_pwhash_MEMLIMIT_MIN && limits.memory <= kMostMemory;
}

// The key-encryption key of the password under the salt and limits.
bool DeriveKey(DataKey& derived, std::string_view password, const uint8_t* salt,
               const KeyDerivationLimits& limits) {
  std::string folded = PasswordFolded(password);
  const int failed = crypto_pwhash(derived.bytes(), kDataKeySize, folded.data(), folded.size(),
                                   salt, limits.operations, static_cast<size_t>(limits.memory),
                                   crypto_pwhash_ALG_ARGON2ID13);
  sodium_memzero(folded.data(), folded.size());
  return failed == 0;
}

}  // namespace

DataKey::DataKey() = default;
DataKey::~DataKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

KeyDerivationLimits DefaultKeyDerivationLimits() {
  return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE / 2};
}

KeyDerivationLimits FastKeyDerivationLimits() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

SealKey NewDataKey() {
  if (!SodiumReady()) return nullptr;
  auto key = std::make_shared<DataKey>();
  crypto_aead_xchacha20poly1305_ietf_keygen(key->bytes());
  return key;
}

Result<std::string> EncodeKeyFile(const DataKey& key, std::string_view password,
                                  const KeyDerivationLimits& limits) {
  if (!SodiumReady()) return Status::Error("seal", kKeyFileName, EINVAL);
  std::array<uint8_t, kSaltSize> salt;
  std::array<uint8_t, kSealNonceSize> nonce;
  randombytes_buf(salt.data(), salt.size());
  randombytes_buf(nonce.data(), nonce.size());
  return EncodeKeyFileWith(key, password, limits, salt, nonce);
}

Result<std::string> EncodeKeyFileWith(const DataKey& key, std::string_view password,
                                      const KeyDerivationLimits& limits,
                                      const std::array<uint8_t, kSaltSize>& salt,
                                      const std::array<uint8_t, kSealNonceSize>& nonce) {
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
  if (!DeriveKey(derived, password, bytes + kSaltAt, limits)) {
    return Status::Error("seal", kKeyFileName, ENOMEM);
  }
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + kSealedKeyAt, &sealed_length, key.bytes(),
                                             kDataKeySize, bytes, kSealedKeyAt, nullptr,
                                             bytes + kNonceAt, derived.bytes());
  return file;
}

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

Result<SealKey> OpenKeyFile(std::string_view bytes, std::string_view password) {
  std::optional<KeyDerivationLimits> limits = KeyFileLimits(bytes);
  if (!limits) return Status::Error("read", kKeyFileName, EBADMSG);
  if (!SodiumReady()) return Status::Error("read", kKeyFileName, EINVAL);
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  DataKey derived;
  if (!DeriveKey(derived, password, in + kSaltAt, *limits)) {
    return Status::Error("read", kKeyFileName, ENOMEM);
  }
  auto key = std::make_shared<DataKey>();
  unsigned long long opened_length = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(key->bytes(), &opened_length, nullptr,
                                                 in + kSealedKeyAt, kSealedKeySize, in,
                                                 kSealedKeyAt, in + kNonceAt,
                                                 derived.bytes()) != 0 ||
      opened_length != kDataKeySize) {
    return Status::Error("read", kKeyFileName, EACCES);
  }
  return SealKey(std::move(key));
}

Status WriteKeyFile(FileSystem& files, const std::string& journal_dir, const DataKey& key,
                    std::string_view password, const KeyDerivationLimits& limits) {
  const std::string name = journal_dir + kKeyFileName;
  Result<std::string> bytes = EncodeKeyFile(key, password, limits);
  if (!bytes.ok()) return Status::Error("write", name, bytes.status().error());
  return ReplaceFileContents(files, name, *bytes);
}

Result<SealKey> UnlockKeyFile(FileSystem& files, const std::string& journal_dir,
                              std::string_view password) {
  const std::string name = journal_dir + kKeyFileName;
  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  Result<SealKey> key = OpenKeyFile(*bytes, password);
  if (!key.ok()) return Status::Error("read", name, key.status().error());
  return key;
}

Result<bool> KeyFileExists(FileSystem& files, const std::string& journal_dir) {
  return FileExistsChecked(files, journal_dir + kKeyFileName);
}

std::array<uint8_t, 5> BlockAssociatedData(const Date& date, uint8_t flag) {
  const auto year = static_cast<uint16_t>(date.year);
  return {static_cast<uint8_t>(year), static_cast<uint8_t>(year >> 8),
          static_cast<uint8_t>(date.month), static_cast<uint8_t>(date.day), flag};
}

std::string SealBlock(const DataKey& key, std::string_view plain, const Date& date,
                      uint8_t flag) {
  (void)SodiumReady();
  std::array<uint8_t, kSealNonceSize> nonce;
  randombytes_buf(nonce.data(), nonce.size());
  return SealBlockWithNonce(key, plain, date, flag, nonce);
}

std::string SealBlockWithNonce(const DataKey& key, std::string_view plain, const Date& date,
                               uint8_t flag, const std::array<uint8_t, kSealNonceSize>& nonce) {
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
  // Packed around the seal by an earlier program's reorganisation.
  std::vector<uint8_t> unpacked;
  if (record.compressed != 0) {
    unpacked.resize(kMaxEntryText);
    const uint16_t got = Decompress(block, static_cast<uint16_t>(std::min(length, kTransferBufferSize)),
                                    unpacked.data(), kMaxEntryText);
    block = unpacked.data();
    length = got;
  }
  if (record.enciphered != kSealedPackedFlag) {
    // The text itself was sealed: opened straight into its place, which
    // holds a whole text (a block opens to at most 8191 bytes when whole).
    if (length > kMaxEntryText + kSealOverhead) return std::nullopt;
    return OpenBlockInto(key, block, length, date, record.enciphered, text);
  }
  uint8_t plain[kTransferBufferSize];
  std::optional<size_t> opened = OpenBlockInto(key, block, length, date, record.enciphered, plain);
  if (!opened) return std::nullopt;
  const size_t got = Decompress(plain, static_cast<uint16_t>(*opened), text, kMaxEntryText);
  sodium_memzero(plain, *opened);
  return got;
}

std::string SealText(const DataKey& key, std::string_view text, const Date& date, bool compress,
                     uint8_t& flag) {
  std::string plain(text.substr(0, kMaxEntryText));
  flag = kSealedFlag;
  if (plain.empty()) return plain;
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
    sodium_memzero(container.data(), container.size());
  }
  std::string sealed = SealBlock(key, plain, date, flag);
  sodium_memzero(plain.data(), plain.size());
  return sealed;
}

}  // namespace velmo::store
