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
//   2. VELMO.SLP is written: "seal", authenticated with the new data key.
//   3. VELMO.KEY is written: the new data key and journal id sealed under
//      the password.
//   4. Every month is rewritten: an enciphered block is deciphered with the
//      password of VELMO.BIN and sealed, a plain one sealed (each packed
//      inside the seal when it was stored packed), an authentic sealed one
//      kept; each gets the MAC of its record (sealing.h). Then every record
//      without text that holds a mood or a date gets its MAC. No text goes
//      to disk in the clear or under the password's cipher from here on:
//      saves seal too.
//   5. VELMO.BIN is replaced by the empty password with the seal's mark: the
//      password is then stored nowhere, and an earlier form of the program,
//      which knows no data key, finds every sealed block locked.
//   6. VELMO.SLP is removed; the directory is synced.
// A seal found waiting without VELMO.KEY stopped before step 3: no block was
// sealed, and it is dropped.
//
// Unsealing, in this order:
//   1. A waiting pass of any kind is finished.
//   2. VELMO.SLP is written: "unseal", authenticated with the data key. It
//      holds no password: a pass that waits is finished with the password
//      the owner types (which opens VELMO.KEY), never with one from a file.
//   3. VELMO.BIN is replaced by the password.
//   4. Every month is rewritten: an authentic sealed block is opened with
//      the data key and enciphered with the password, a plain one
//      enciphered, an enciphered one kept. A damaged one stays as it is.
//      Then every record without text loses its MAC.
//   5. VELMO.KEY is removed; the directory is synced.
//   6. VELMO.SLP is removed; the directory is synced.
//
// VELMO.SLP: magic "VLMSLP02"; 1 byte direction (1 seal, 2 unseal); 16
// bytes keyed BLAKE2b (key: ProgressMacKey of the data key) over the magic,
// the direction and the journal id. Nothing in it is taken unless the MAC
// verifies under the key the owner's password opened.
//
// A progress record that is not authentic (damaged, cut short, empty, or
// put in from outside) is never followed; the journal's own state says what
// is safe, and the outcome is told (FinishSealPass):
//   - no VELMO.KEY and no seal's mark: nothing is sealed (a seal stopped
//     before step 3, an unseal after step 5): the record is removed;
//   - VELMO.KEY and the seal's mark: the journal is sealed whole (a seal
//     after step 5, an unseal before step 3): the record is removed;
//   - VELMO.KEY and no mark (either pass in step 3 or 4): every enciphered
//     block is under the password of VELMO.BIN (an unseal wrote it in step
//     3, a seal has not yet replaced it), so the pass is finished as a seal
//     with the data key the owner's password opened; an unseal that was
//     meant must be started again.
//   - the seal's mark without VELMO.KEY: the key file is missing; nothing
//     is done (KeyFileMissing).
// An authentic record can be played back: a copy of this journal's own
// progress record from an earlier unseal makes the next start finish an
// unseal with the owner's password (see README, "The sealed journal").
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
  friend bool operator==(const SealProgress&, const SealProgress&) = default;
};

// The record's bytes, authenticated with `key`.
std::string EncodeSealProgress(const SealProgress& progress, const DataKey& key);
// Nothing for bytes that are not a complete progress record whose MAC
// verifies under `key`.
std::optional<SealProgress> DecodeSealProgress(std::string_view bytes, const DataKey& key);

// Whether a seal or unseal waits to be finished (VELMO.SLP exists).
bool SealPassInProgress(FileSystem& files, const std::string& journal_dir);

// Seals the journal under `password`, in the order above.
// context.password is the password of VELMO.BIN (the caller has checked
// that it is the one typed, when there is one); `password` must be one a
// sealed journal takes (IsSealablePassword), else EINVAL. A journal
// that has a VELMO.KEY already is refused with EEXIST, nothing touched. On
// success context.seal_key holds the data key and context.password is
// empty; on a failure the error names the file, and context holds the keys
// the next start reads the journal with (the data key once VELMO.KEY was
// written).
Status SealJournal(StoreContext& context, std::string_view password,
                   const KeyDerivationLimits& limits);

// Returns a sealed journal to the password's cipher, in the order above.
// context.seal_key is the data key opened with `password` (EINVAL without
// one). A password VELMO.BIN cannot keep (over 31 characters) is refused
// with a sentence (E2BIG), nothing touched. On success context.seal_key is
// null and context.password is `password`.
Status UnsealJournal(StoreContext& context, std::string_view password);

// Settles an interrupted month (RecoverStore) and finishes a seal or unseal
// that waits, with context.seal_key opened from VELMO.KEY by `typed` (the
// password the owner typed; an unseal is finished with it) when the key
// file exists, and context.password the password of VELMO.BIN. On success
// context holds the keys that read the journal afterwards, and `notice`
// (when given) a German sentence when a progress record that was not
// authentic was settled by the journal's state (see above). Without a
// waiting pass it does nothing but the recovery.
Status FinishSealPass(StoreContext& context, std::string_view typed = {},
                      std::string* notice = nullptr);

// A sealed journal's password change: the same data key sealed under the
// new password in VELMO.KEY, replaced atomically and durably; no entry is
// touched. A password a sealed journal does not take (IsSealablePassword)
// is refused with EINVAL.
Status ChangeSealedPassword(const StoreContext& context, std::string_view new_password,
                            const KeyDerivationLimits& limits);

// The reorganisation's rule for a sealed block: sealed anew, packed as
// `compress` says, when it is not sealed that way yet (or is packed around
// its seal) and the data key opens it; otherwise kept as it is.
std::string RepackSealedBlock(IndexRecord& record, std::string_view block, const Date& date,
                              const DataKey* key, bool compress);

}  // namespace velmo::store
