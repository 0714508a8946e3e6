// A sealed journal: the entries under authenticated encryption, with the
// password stored nowhere, and every day's record authenticated.
//
// The key file VELMO.KEY (mode 0600) holds a random 256-bit data key and a
// random 128-bit journal id, sealed together under a key derived from the
// password with Argon2id (crypto_pwhash) and a random salt. Every block of
// a sealed journal is sealed with XChaCha20-Poly1305
// (crypto_aead_xchacha20poly1305_ietf) under the data key, with a fresh
// random nonce and, as associated data, the day's date and the record's
// flags: a block moved to another day, given other flags or changed by one
// bit does not open. The password change of a sealed journal only seals the
// same data key and id under a new password, so it rewrites this one file.
//
// Key file layout (little-endian):
//
//   offset  size  field
//   0       8     format tag "VLMKEY\r\n"
//   8       1     version (2; version 1 held no journal id: see UnlockKeyFile)
//   9       1     key derivation: 2 = Argon2id 1.3 (crypto_pwhash_ALG_ARGON2ID13)
//   10      8     u64 operations limit
//   18      8     u64 memory limit in bytes
//   26      16    salt
//   42      24    nonce
//   66      64    the data key and the journal id sealed (32 + 16 bytes and the 16-byte tag)
//
// Bytes 0..65 are the associated data of the key's seal, so a changed
// limit or salt is refused like a wrong password. Limits beyond the
// library's "sensitive" ones (4 passes, 1 GiB) are refused before anything
// is derived: a changed file must not make the unlock run for minutes.
//
// A sealed block is the nonce (24 bytes) followed by the sealed bytes and
// their tag (16 bytes). What is sealed is the text, packed or not. Its record
// carries enciphered = 2 (the text sealed as it is) or 3 (packed, then
// sealed): the rule that an enciphered entry while no password is set is
// locked and never saved over thus protects sealed blocks from every earlier
// form of the program, since a sealed journal's VELMO.BIN holds the empty
// password. The record's compressed flag is always 0 in a sealed journal.
//
// The associated data of a block is its day's date and its enciphered flag
// (year u16, month, day, flag): 5 bytes.
//
// Every record of a sealed journal that holds a day (a text, a mood or a
// last-edit date) carries layout 1 and, in its bytes 19..31, a MAC: the
// first 13 bytes of keyed BLAKE2b (crypto_generichash, 16 bytes) under a
// key derived from the data key (crypto_kdf, id 1, context "VLMRECRD") over
//   "VLMREC01", the journal id (16), the date (year u16, month, day),
//   the record's bytes 0..18 (flags, day, last edit, mood, offset, length,
//   layout, device, time of the save) and BLAKE2b-256 of the stored block.
// So the mood, the dates, the flags, the place and the bytes of the block
// are bound to the day and the journal: a record changed, moved to another
// day, pointed at other bytes or emptied is a damaged day. A record never
// saved (exactly as a new index holds it) is an empty day. In a sealed
// journal every other record, of whatever kind, is a damaged day: nothing
// unauthenticated is shown as a text, and nothing damaged is saved over.
//
// Whether a journal is sealed does not rest on VELMO.KEY alone: once sealed,
// its VELMO.BIN holds the empty password under the table that is no
// permutation at all (every code standing for itself), a line no password
// write produces by chance. An earlier program reads it as "no password".
// With that mark and no VELMO.KEY the journal is sealed and its key is
// missing: nothing is saved until the key file is back.
//
// A sealed journal's password is taken exactly as typed (no case folding),
// up to 256 bytes, no control characters; the gate's case rule is the
// unsealed journal's only.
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
inline constexpr size_t kJournalIdSize = 16;
inline constexpr size_t kKeyFileSize = 130;
// The longest password a sealed journal takes.
inline constexpr size_t kMaxSealedPasswordLength = 256;
// The longest sealed block: the longest block of the seed form and the seal.
inline constexpr size_t kMaxSealedBlock = kTransferBufferSize + kSealOverhead;

inline bool IsSealedRecord(const IndexRecord& record) {
  return record.enciphered == kSealedFlag || record.enciphered == kSealedPackedFlag;
}

// The data key and the journal id, in memory of the library's guarded
// allocator (locked against swapping where the system allows, wiped when
// freed), freed when the last holder lets it go.
class DataKey {
 public:
  DataKey();
  ~DataKey();
  DataKey(const DataKey&) = delete;
  DataKey& operator=(const DataKey&) = delete;
  uint8_t* bytes() { return secret_ + kIdSize; }
  const uint8_t* bytes() const { return secret_ + kIdSize; }
  uint8_t* journal_id() { return secret_; }
  const uint8_t* journal_id() const { return secret_; }

 private:
  static constexpr size_t kIdSize = kJournalIdSize;
  uint8_t* secret_ = nullptr;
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

// Overwrites the string's bytes with zeros and empties it: for every copy
// of a password or a plain text that is let go.
void WipeString(std::string& text);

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
// The data key of the key file's bytes. A Refusal naming VELMO.KEY with
// EBADMSG: not a key file of this form (wrong tag, version or size); E2BIG:
// limits beyond the cap, refused before anything is derived; EACCES (no
// sentence): the password does not open it (a wrong password, or a file
// changed after it was written).
Result<SealKey> OpenKeyFile(std::string_view bytes, std::string_view password);

// The limits a key file states; nothing when it is not of this form or its
// limits are beyond the cap.
std::optional<KeyDerivationLimits> KeyFileLimits(std::string_view bytes);
// Whether a sealed journal takes the password: 1..256 bytes, none below 32.
bool IsSealablePassword(std::string_view password);

// Creates or replaces journal_dir + VELMO.KEY atomically and durably.
Status WriteKeyFile(FileSystem& files, const std::string& journal_dir, const DataKey& key,
                    std::string_view password, const KeyDerivationLimits& limits);
// Reads journal_dir + VELMO.KEY and opens it (errors as OpenKeyFile, naming
// the file). A key that opens but under which not one of the first days of
// the journal that hold a record MAC verifies belongs to another journal:
// refused with one sentence (EACCES, with a sentence).
//
// A key file of the previous version (version 1: the data key alone, sealed
// under the password folded to upper case, and records of layout 0 without
// a MAC) that the password opens is upgraded first (UpgradePreviousJournal):
// `upgraded_days`, when given, gets the number of days then authenticated,
// or -1 when there was nothing to upgrade.
Result<SealKey> UnlockKeyFile(FileSystem& files, const std::string& journal_dir,
                              std::string_view password, int* upgraded_days = nullptr);

// The upgrade of a journal sealed by the previous version, whose key file
// (version 1) opened as `key`. Its journal id is derived from the data key
// (crypto_kdf, id 3, context "VLMJRNID"), so it is the same however often
// the upgrade starts over. Then, with VELMO.KEY still the old file:
//   1. each year index in which a record changes is replaced whole
//      (ReplaceFileContents); a record of layout 0 that holds a day is
//      stamped (AuthenticateRecord) when its sealed block opens under the
//      data key for its date and flag, or when it holds no block (a mood or
//      a last-edit date alone); a record whose block does not open stays as
//      it is, a damaged day; no block is rewritten;
//   2. VELMO.KEY is replaced by the version-2 file of the same data key and
//      the id under `password` as typed, with the old file's limits.
// A crash before 2 leaves the old key file, which the next unlock upgrades
// again: the records already stamped verify and are kept, the rest are
// stamped. A crash after it leaves an upgraded journal. When some sealed
// blocks exist and none opens, the key belongs to another journal: nothing
// is written and that is refused (EACCES with a sentence). The number of
// days stamped.
Result<int> UpgradePreviousJournal(FileSystem& files, const std::string& journal_dir,
                                   const DataKey& key, std::string_view password,
                                   const KeyDerivationLimits& limits);
// The one line that tells the owner of the upgrade.
std::string UpgradeNotice(int days);
// Whether journal_dir + VELMO.KEY exists; a failing look-up is reported.
Result<bool> KeyFileExists(FileSystem& files, const std::string& journal_dir);

// Whether the journal is sealed: VELMO.KEY exists, or VELMO.BIN bears the
// seal's mark (see above).
Result<bool> JournalIsSealed(FileSystem& files, const std::string& journal_dir);
// Replaces VELMO.BIN by the empty password with the seal's mark.
Status WriteSealMark(FileSystem& files, const std::string& journal_dir);
// Whether VELMO.BIN bears the seal's mark (a missing file does not).
Result<bool> HasSealMark(FileSystem& files, const std::string& journal_dir);
// The refusal of a sealed journal whose key file is missing: names
// VELMO.KEY and says that nothing is saved until it is back.
Status KeyFileMissing(const std::string& journal_dir);

// The MAC of a record of a sealed journal (see above) over the record's
// bytes 0..18 and the stored block.
std::array<uint8_t, kRecordCheckSize> RecordMac(const DataKey& key, const Date& date,
                                                const IndexRecord& record, const uint8_t* block,
                                                size_t length);
// Gives the record layout 1, device 0 and the MAC of its block.
void AuthenticateRecord(const DataKey& key, const Date& date, IndexRecord& record,
                        std::string_view block);
// Whether the record is a sealed journal's authentic record of the day for
// these block bytes (layout 1 and the MAC verifies).
bool RecordIsAuthentic(const DataKey& key, const Date& date, const IndexRecord& record,
                       const uint8_t* block, size_t length);
// Whether the record is exactly what a new index holds at its place: a day
// never saved.
bool RecordIsUntouched(const IndexRecord& record, int year, int number);

// The key of the progress record's MAC (seal_pass.h), derived from the data
// key (crypto_kdf, id 2, context "VLMSLPRC").
std::array<uint8_t, 32> ProgressMacKey(const DataKey& key);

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
// fails. Checks the block only, not its record: OpenSealedTextInto does both.
std::optional<size_t> OpenBlockInto(const DataKey& key, const uint8_t* block, size_t length,
                                    const Date& date, uint8_t flag, uint8_t* plain);

// The text of a stored sealed block into `text`, which has room for
// kMaxEntryText bytes: its length, or nothing when the day is damaged: the
// record is not a sealed one (plain, enciphered with a password, packed
// around the seal), its MAC does not verify for the date and these block
// bytes, or the block does not open. Every reader of a sealed journal reads
// every record through this, whatever its flags say.
std::optional<size_t> OpenSealedTextInto(const DataKey& key, const uint8_t* block, size_t length,
                                         const Date& date, const IndexRecord& record,
                                         uint8_t* text);

// The stored block of the text sealed for the day; `flag` gets its record's
// enciphered flag (the record's compressed flag is 0). Packed when
// `compress`, or when the block would be longer than 8191 bytes otherwise.
// The record is then authenticated with AuthenticateRecord, once its offset
// is known.
std::string SealText(const DataKey& key, std::string_view text, const Date& date, bool compress,
                     uint8_t& flag);

}  // namespace velmo::store
