// The rewrite of every month text file of the store, shared by the
// reorganisation and the re-encipherment. Each month comes out with its live
// blocks in day order and no dead space; the pass decides per block what the
// new block is.
//
// A month's text file and its index records change as one unit, so that a
// failing file operation or a crash at any instant never leaves a record
// pointing into the wrong file. The work is made durable in rounds, one per
// year, because every sync costs a disk flush and a month alone would need
// six of them. Per round:
//
//   1. Each changed month's new contents go to its own temporary file
//      (TemporaryNameOf, redo_record.h), which is synced; then the
//      directory, so that their names are durable before a redo record can
//      refer to them.
//   2. The redo record VELMO.RDO lists every month of the round with its
//      changed records; it is written and synced, then the directory: from
//      here on the round is decided.
//   3. Each temporary file is renamed over its month's text file; directory
//      synced.
//   4. The changed records (only those) are written into the year's index,
//      which is synced once. In a password change (password_change.h) its
//      progress record is then brought up to the round's last month.
//   5. VELMO.RDO is removed. The directory sync of the next round's step 1
//      (or, after the last round, the pass's own) makes the removal
//      durable. A redo record that comes back after a power loss before then
//      names temporary files that step 3 has durably renamed and records
//      that step 4 has durably written, so settling it changes nothing; the
//      temporary files of the next round that come back with it have names
//      of their own and are removed.
//
// So a round costs one sync per month file, three directory syncs and the
// syncs of the redo record and the index, where a month alone cost six.
//
// RecoverStore (store_recovery.h), which start-up runs before anything else
// touches the store, settles whatever a crash left:
//   - an intact VELMO.RDO: for each month whose temporary file is present,
//     step 3 had not happened, so its text file and records are the old ones;
//     it renames the file. For a month whose temporary file is gone the
//     rename is done. It then finishes step 4 (a password change's progress
//     included) and removes VELMO.RDO;
//   - a VELMO.RDO cut off or damaged: it was being written, nothing had
//     changed yet; it is removed;
//   - then every temporary file left is removed.
// The undo removes VELMO.RDO before the temporary files: the other order
// could leave an intact redo record without its file, which reads as
// "rename done".
//
// The months of a round are renamed in the pass's order, and once one month
// is undone so is every later one whose temporary file still exists: the
// months done are always a leading part of the pass, as a password change's
// progress record counts them.
//
// A pass that fails stops at once and settles its round in the same way,
// undoing each month whose temporary file still exists (the way forward has
// just failed) and finishing those already renamed; when even that fails the
// redo record stays for the next start. Because the program may go on saving
// entries after such a failure, the redo record also keeps each changed
// record's old bytes and each month file's old size: a record that no longer
// holds its old bytes (nor a mix of old and new bytes, as a torn write
// leaves) has been saved since and is kept, and a month file that has grown
// since is not replaced (that month is undone).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/journal_store.h"
#include "store/redo_record.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

// Turns one live block into the block to store in its place. `record` is the
// block's index record; the function sets its flags (enciphered, compressed)
// for the new block. `block` holds the stored bytes exactly as LoadEntry
// would read them (at most 8192, a sealed block 8232; fewer when the file
// ends early); `date` is the day of the record's place, which a sealed
// block is bound to. An empty result stores no text (length 0).
using BlockRewrite =
    std::function<std::string(IndexRecord& record, std::string_view block, const Date& date)>;

struct MonthRewriteOptions {
  // Told each month (index file name, 1..12) whose text file exists, before
  // its first block is rewritten.
  std::function<void(const std::string& index_file_name, int month)> begin_month;
  // The pass is a password change: each round's redo record says so, and the
  // change's progress record is brought up to the round's last month before
  // its redo record goes (step 4).
  bool password_change = false;
};

// Rewrites every month of every year: for each file VLM_*.IDX (in name
// order; directories so named are skipped, and so are names other than
// exactly "VLM_" + four characters + ".IDX", which the store never loads
// from) and each month 1..12 whose text file MM_YYYY.TXT exists, the blocks
// of the records of that month (by their place in the year index) with a
// length above 0 are rewritten in record order into a new text file.
// Records with length 0 keep their offset; records of other
// months and every byte beyond the first 13 of a record stay as they are,
// except in a sealed journal (context.seal_key): there a rewritten record
// that is sealed afterwards gets the MAC of its new place when it was
// authentic before or the pass sealed its block anew, and a record that was
// sealed and is no longer carries none (sealing.h). A
// block that loading reads as damaged (BlockIsWhole, journal_store.h) is not
// rewritten: its own bytes (up to the end of the file or the start of a
// later block inside it) follow the whole blocks unchanged, and its record
// changes only in its offset, so the day still loads as damaged. A month
// that would come out unchanged is not written at all.
//
// Settles an interrupted earlier pass first. Stops at the first failure and
// returns it (file name and errno); the store is then consistent or, at
// worst, is made so by RecoverStore at the next start.
Status RewriteStoreMonths(const StoreContext& context, const BlockRewrite& rewrite,
                          const MonthRewriteOptions& options = {});

// The parts of a round for a pass that plans its months itself (the import,
// save_days.h). WriteSyncedFile writes a file whole and syncs it (step 1
// for a month's temporary file). CommitRound does steps 2 to 5 once every
// month of `round` waits, synced, under TemporaryNameOf its text file; the
// months all belong to the index `index_file_name`.
Status WriteSyncedFile(FileSystem& files, const std::string& name, std::string_view content);
Status CommitRound(FileSystem& files, const std::string& journal_dir,
                   const std::string& index_file_name, const RedoRecord& round);

}  // namespace velmo::store
