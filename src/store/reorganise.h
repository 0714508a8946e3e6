// The reorganisation: every month text file rewritten with only the blocks
// its index records refer to, in day order, each packed again as the
// compression setting says now.
#pragma once

#include "store/journal_store.h"
#include "store/status.h"

namespace velmo::store {

// Rewrites every month of every year (month_rewrite.h). Blocks are unpacked
// and packed again according to context.use_compression, which sets each
// record's compressed flag; enciphered blocks are repacked without being
// deciphered and stay enciphered. Enciphered flag, day, last-edit day and
// mood stay as they are. Running it twice gives the same files.
Status Reorganise(const StoreContext& context);

}  // namespace velmo::store
