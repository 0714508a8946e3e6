// A sealed journal: the entries under authenticated encryption, with the
// password stored nowhere.
//
// The key file VELMO.KEY (mode 0600) holds a random 256-bit data key, sealed
// under a key derived from the password with Argon2id (crypto_pwhash) and a
// random salt. Every block of a sealed journal is sealed with
// XChaCha20-Poly1305 (crypto_aead_xchacha20poly1305_ietf) under the data key,
// with a fresh random nonce and, as associated data, the day's date and the
// record's flags: a block moved to another day, given other flags or changed
// by one bit does not open. The password change of a sealed journal only
// seals the same data key under a new password, so it rewrites this one file.
//
// Key file layout (little-endian):
//
//   offset  size  field
//   0       8     format tag "VLMKEY\r\n"
//   8       1     version (1)
//   9       1     key derivation: 2 = Argon2id 1.3 (crypto_pwhash_ALG_ARGON2ID13)
//   10      8     u64 operations limit
//   18      8     u64 memory limit in bytes
//   26      16    salt
//   42      24    nonce
//   66      48    the data key sealed (32 bytes and the 16-byte tag)
//
// Bytes 0..65 are the associated data of the data key's seal, so a changed
// limit or salt is refused like a wrong password.
//
// A sealed block is the nonce (24 bytes) followed by the sealed bytes and
// their tag (16 bytes). What is sealed is the text, packed or not. Its record
// carries enciphered = 2 (the text sealed as it is) or 3 (packed, then
// sealed): the rule that an enciphered entry while no password is set is
// locked and never saved over thus protects sealed blocks from every earlier
// form of the program, since a sealed journal's VELMO.BIN holds the empty
// password. The record's compressed flag is written 0 and keeps the meaning
// it has everywhere: the stored block is a compression container (of the
// sealed bytes), as an earlier program's reorganisation may leave it; that
// reorganisation unpacks and packs a block it cannot read without loss as
// long as the block has at most 8191 bytes, so a block is sealed packed
// whenever it would be longer unpacked.
//
// The associated data of a block is its day's date and its enciphered flag
// (year u16, month, day, flag): 5 bytes.
//
// The password is taken by the same rule as the start-up gate: the upper
// case of a-z, ä, ö and ü (code page 850) is what the key derivation sees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/journal_file_names.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

// IndexRecord::enciphered of a sealed block: the text sealed as it is, or
// packed and then sealed.
inline constexpr uint8_t kSealedFlag = 2;
inline constexpr uint8_t kSealedPackedFlag = 3;
inline constexpr size_t kDataKeySize = 32;
inline constexpr size_t kSealNonceSize = 24;
inline constexpr size_t kSealTagSize = 16;
inline constexpr size_t kSealOverhead = kSealNonceSize + kSealTagSize;
inline constexpr size_t kSaltSize = 16;
inline constexpr size_t kKeyFileSize = 114;
// The longest sealed block: the longest block of the seed form and the seal.
inline constexpr size_t kMaxSealedBlock = kTransferBufferSize + kSealOverhead;

inline bool IsSealedRecord(const IndexRecord& record) {
  return record.enciphered == kSealedFlag || record.enciphered == kSealedPackedFlag;
}

// The data key, wiped when the last holder lets it go.
class DataKey {
 public:
  DataKey();
  ~DataKey();
  DataKey(const DataKey&) = delete;
  DataKey& operator=(const DataKey&) = delete;
  uint8_t* bytes() { return bytes_.data(); }
  const uint8_t* bytes() const { return bytes_.data(); }

 private:
  std::array<uint8_t, kDataKeySize> bytes_{};
};
using SealKey = std::shared_ptr<const DataKey>;

// The cost of the key derivation, stored in the key file.
struct KeyDerivationLimits {
  uint64_t operations = 0;
  uint64_t memory = 0;
};
// What a new key file gets: three passes over 128 MiB, the library's
// moderate number of passes over half its moderate memory, which keeps the
// unlock within a second on the machines this runs on (the moderate 256 MiB
// took 1.6 s of processor time on the shared build machine).
KeyDerivationLimits DefaultKeyDerivationLimits();
// The library's smallest limits: for tests and benchmarks that make many key
// files, never for a journal.
KeyDerivationLimits FastKeyDerivationLimits();

// False when the library cannot be set up (no random source): nothing can be
// sealed then.
bool SodiumReady();

// A new random data key; nothing when the library cannot be set up.
SealKey NewDataKey();

// The key file's bytes: `key` sealed under the password with a new salt and
// nonce.
Result<std::string> EncodeKeyFile(const DataKey& key, std::string_view password,
                                  const KeyDerivationLimits& limits);
// The same with the salt and nonce given: for known-answer tests.
Result<std::string> EncodeKeyFileWith(const DataKey& key, std::string_view password,
                                      const KeyDerivationLimits& limits,
                                      const std::array<uint8_t, kSaltSize>& salt,
                                      const std::array<uint8_t, kSealNonceSize>& nonce);
// The data key of the key file's bytes. EBADMSG: not a key file of this form
// (wrong tag, version or size, absurd limits); EACCES: the password does not
// open it (a wrong password, or a file changed after it was written).
Result<SealKey> OpenKeyFile(std::string_view bytes, std::string_view password);

// The limits a key file states; nothing when it is not of this form.
std::optional<KeyDerivationLimits> KeyFileLimits(std::string_view bytes);

// Creates or replaces journal_dir + VELMO.KEY atomically and durably.
Status WriteKeyFile(FileSystem& files, const std::string& journal_dir, const DataKey& key,
                    std::string_view password, const KeyDerivationLimits& limits);
// Reads journal_dir + VELMO.KEY and opens it (errors as OpenKeyFile, naming
// the file).
Result<SealKey> UnlockKeyFile(FileSystem& files, const std::string& journal_dir,
                              std::string_view password);
// Whether journal_dir + VELMO.KEY exists; a failing look-up is reported.
Result<bool> KeyFileExists(FileSystem& files, const std::string& journal_dir);

// The associated data of a block: the day's date and its record's
// enciphered flag.
std::array<uint8_t, 5> BlockAssociatedData(const Date& date, uint8_t flag);

// Seals plain bytes (the text, packed when `flag` is kSealedPackedFlag) of
// the day.
std::string SealBlock(const DataKey& key, std::string_view plain, const Date& date, uint8_t flag);
// The same with the nonce given: for known-answer tests.
std::string SealBlockWithNonce(const DataKey& key, std::string_view plain, const Date& date,
                               uint8_t flag, const std::array<uint8_t, kSealNonceSize>& nonce);

// Opens the sealed bytes of a block into `plain` (room for
// kTransferBufferSize bytes); the number of bytes, or nothing when the tag
// fails.
std::optional<size_t> OpenBlockInto(const DataKey& key, const uint8_t* block, size_t length,
                                    const Date& date, uint8_t flag, uint8_t* plain);

// The text of a stored sealed block (unpacked first when the record's
// compressed flag says so) into `text`, which has room for kMaxEntryText
// bytes: its length, or nothing when the block does not open.
std::optional<size_t> OpenSealedTextInto(const DataKey& key, const uint8_t* block, size_t length,
                                         const Date& date, const IndexRecord& record,
                                         uint8_t* text);

// The stored block of the text sealed for the day; `flag` gets its record's
// enciphered flag (the record's compressed flag is 0). Packed when
// `compress`, or when the block would be longer than 8191 bytes otherwise.
std::string SealText(const DataKey& key, std::string_view text, const Date& date, bool compress,
                     uint8_t& flag);

}  // namespace velmo::store
