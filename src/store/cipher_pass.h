// Enciphering or deciphering the whole store with one key. The password
// change itself re-keys in one pass (password_change.h).
#pragma once

#include <string_view>

#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/status.h"

namespace velmo::store {

// The state a cipher pass brings every entry to.
enum class CipherTarget { kPlain, kEnciphered };

// Brings every stored entry to the target by its own enciphered flag: a pass
// to kPlain deciphers with `key` exactly the entries that are enciphered, a
// pass to kEnciphered enciphers with `key` exactly the plain ones; the others
// are copied as they are. So a store that holds both kinds side by side
// (after a crash, or after the password file was lost) comes out whole, and
// a pass that is run again changes nothing. Every month is rewritten
// (month_rewrite.h): blocks in day order, no dead space, each packed as its
// record's compressed flag says. An empty key is refused with EINVAL
// (there is nothing to encipher with), the store untouched.
Status CipherPass(const StoreContext& context, std::string_view key, CipherTarget target);

}  // namespace velmo::store
