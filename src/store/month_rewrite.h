// The rewrite of every month text file of the store, shared by the
// reorganisation and the re-encipherment. Each month comes out with its live
// blocks in day order and no dead space; the pass decides per block what the
// new block is.
//
// A month's text file and its index records change as one unit, so that a
// failing file operation or a crash at any instant never leaves a record
// pointing into the wrong file. Per month:
//
//   1. The new contents go to VELMO.TMP, which is synced, then the directory:
//      the name VELMO.TMP is durable before a redo record can refer to it.
//   2. The redo record VELMO.RDO (redo_record.h) is written and synced, then
//      the directory: from here on the change is decided, and the names of
//      both VELMO.TMP and VELMO.RDO are durable.
//   3. VELMO.TMP is renamed over the month's text file; directory synced.
//   4. The changed records (only those) are written into the index; synced.
//      In a password change (password_change.h) its progress record is then
//      brought up to the month.
//   5. VELMO.RDO is removed; directory synced.
//
// RecoverStore (store_recovery.h), which start-up runs before anything else
// touches the store, settles whatever a crash left:
//   - an intact VELMO.RDO with VELMO.TMP present: step 3 had not happened,
//     so the month file and index are the old ones; it finishes steps 3 to 5;
//   - an intact VELMO.RDO without VELMO.TMP: the rename is done; it finishes
//     steps 4 and 5 (a password change's month included);
//   - a VELMO.RDO cut off or damaged: it was being written, nothing had
//     changed yet; it is removed, then VELMO.TMP;
//   - VELMO.TMP alone: removed.
// The undo removes VELMO.RDO before VELMO.TMP: the other order could leave an
// intact redo record without its file, which reads as "rename done".
//
// A pass that fails stops at once and settles its month in the same way,
// preferring the undo while VELMO.TMP still exists (the way forward has just
// failed); when even that fails the redo record stays for the next start.
// Because the program may go on saving entries after such a failure, the
// redo record also keeps each changed record's old bytes and the month
// file's old size: a record that no longer holds its old bytes (nor a mix of
// old and new bytes, as a torn write leaves) has been saved since and is
// kept, and a month file that has grown since is not replaced.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/journal_store.h"
#include "store/status.h"
#include "store/store_format.h"

namespace velmo::store {

// Turns one live block into the block to store in its place. `record` is the
// block's index record; the function sets its flags (enciphered, compressed)
// for the new block. `block` holds the stored bytes exactly as LoadEntry
// would read them (at most 8192, fewer when the file ends early). An empty
// result stores no text (length 0).
using BlockRewrite = std::function<std::string(IndexRecord& record, std::string_view block)>;

struct MonthRewriteOptions {
  // Told each month (index file name, 1..12) whose text file exists, before
  // its first block is rewritten.
  std::function<void(const std::string& index_file_name, int month)> begin_month;
  // The pass is a password change: each month's redo record says so, and the
  // change's progress record is brought up to a month before its redo record
  // goes (step 4).
  bool password_change = false;
};

// Rewrites every month of every year: for each file VLM_*.IDX (in name
// order; directories so named are skipped, and so are names other than
// exactly "VLM_" + four characters + ".IDX", which the store never loads
// from) and each month 1..12 whose text
// file MM_YYYY.TXT exists, the blocks of the records of that month (by their
// day field) with a length above 0 are rewritten in record order into a new
// text file. Records with length 0 keep their offset; records of other
// months and every byte beyond the first 13 of a record stay as they are. A
// month that would come out unchanged is not written at all.
//
// Settles an interrupted earlier pass first. Stops at the first failure and
// returns it (file name and errno); the store is then consistent or, at
// worst, is made so by RecoverStore at the next start.
Status RewriteStoreMonths(const StoreContext& context, const BlockRewrite& rewrite,
                          const MonthRewriteOptions& options = {});

}  // namespace velmo::store
