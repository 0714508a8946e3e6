// Sealing a journal and returning it to the password's cipher: one pass each
// over the store, in rounds (month_rewrite.h), resumable from a progress
// record, VELMO.SLP, like the password change.
//
// Every block says by its record's flags which key reads it: a sealed block
// (enciphered = 2 or 3) the data key in VELMO.KEY, an enciphered one (1) the
// password in VELMO.BIN, a plain one none. So at every instant each entry
// opens with the keys on disk, whatever a crash interrupted, and the pass is
// told by VELMO.SLP only which way it goes.
//
// Sealing, in this order:
//   1. A waiting pass of any kind is finished.
//   2. VELMO.SLP is written: "seal".
//   3. VELMO.KEY is written: a new data key sealed under the password.
//   4. Every month is rewritten: an enciphered block is deciphered with the
//      password of VELMO.BIN and sealed, a plain one sealed (each packed
//      inside the seal when it was stored packed), a sealed one kept. No text goes to disk in the clear or under the password's
//      cipher from here on: saves seal too.
//   5. VELMO.BIN is replaced by the empty password: the password is then
//      stored nowhere, and an earlier form of the program, which knows no
//      data key, finds every sealed block locked.
//   6. VELMO.SLP is removed; the directory is synced.
// A seal found waiting without VELMO.KEY stopped before step 3: no block was
// sealed, and it is dropped.
//
// Unsealing, in this order:
//   1. A waiting pass of any kind is finished.
//   2. VELMO.SLP is written: "unseal" and the password (shuffled like
//      VELMO.BIN's line).
//   3. VELMO.BIN is replaced by the password.
//   4. Every month is rewritten: a sealed block is opened with the data key
//      and enciphered with the password, a plain one enciphered, an
//      enciphered one kept. A sealed block whose tag fails stays as it is
//      (damaged).
//   5. VELMO.KEY is removed; the directory is synced.
//   6. VELMO.SLP is removed; the directory is synced.
//
// VELMO.SLP (little-endian): magic "VLMSLP01"; 1 byte direction (1 seal,
// 2 unseal); 1 byte n and n bytes: the password's line (password_file.h;
// the empty password for a seal); u32 CRC-32 (TextCrc) of every byte before.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/journal_file_names.h"
#include "store/journal_store.h"
#include "store/sealing.h"
#include "store/status.h"

namespace velmo::store {

enum class SealDirection : uint8_t { kSeal = 1, kUnseal = 2 };

struct SealProgress {
  SealDirection direction = SealDirection::kSeal;
  std::string password;  // unseal: the password the entries are enciphered with
  friend bool operator==(const SealProgress&, const SealProgress&) = default;
};

std::string EncodeSealProgress(const SealProgress& progress, unsigned seed);
// Nothing for bytes that are not a complete, intact progress record.
std::optional<SealProgress> DecodeSealProgress(std::string_view bytes);

// Whether a seal or unseal waits to be finished (VELMO.SLP exists).
bool SealPassInProgress(FileSystem& files, const std::string& journal_dir);
// The waiting pass's record; nothing when none waits, EBADMSG when damaged.
Result<std::optional<SealProgress>> ReadSealProgress(FileSystem& files,
                                                     const std::string& journal_dir);

// Seals the journal under `password`, in the order above.
// context.password is the password of VELMO.BIN (the caller has checked
// that it is the one typed, when there is one); `password` must be one that
// VELMO.BIN could keep (an unseal stores it there), else EINVAL. A journal
// that has a VELMO.KEY already is refused with EEXIST, nothing touched. On
// success context.seal_key holds the data key and context.password is
// empty; on a failure the error names the file, and context holds the keys
// the next start reads the journal with (the data key once VELMO.KEY was
// written).
Status SealJournal(StoreContext& context, std::string_view password,
                   const KeyDerivationLimits& limits);

// Returns a sealed journal to the password's cipher, in the order above.
// context.seal_key is the data key opened with `password` (EINVAL without
// one). On success context.seal_key is null and context.password is
// `password`.
Status UnsealJournal(StoreContext& context, std::string_view password);

// Settles an interrupted month (RecoverStore) and finishes a seal or unseal
// that waits, with context.seal_key opened from VELMO.KEY when it exists and
// context.password the password of VELMO.BIN. On success context holds the
// keys that read the journal afterwards. Without a waiting pass it does
// nothing but the recovery. A damaged progress record is reported (EBADMSG)
// and left in place.
Status FinishSealPass(StoreContext& context);

// A sealed journal's password change: the same data key sealed under the
// new password in VELMO.KEY, replaced atomically and durably; no entry is
// touched. An empty password, or one VELMO.BIN could not keep, is refused
// with EINVAL (the journal is unsealed to drop its password).
Status ChangeSealedPassword(const StoreContext& context, std::string_view new_password,
                            const KeyDerivationLimits& limits);

// The reorganisation's rule for a sealed block: sealed anew, packed as
// `compress` says, when it is not sealed that way yet (or is packed around
// its seal) and the data key opens it; otherwise kept as it is.
std::string RepackSealedBlock(IndexRecord& record, std::string_view block, const Date& date,
                              const DataKey* key, bool compress);

}  // namespace velmo::store
