// Enciphering and deciphering the whole store, and the password change built
// on them.
#pragma once

#include <string_view>

#include "store/journal_store.h"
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

// Changes the journal password from context.password to `new_password`:
// deciphers the store with the old password when one was set, writes the new
// password file, and enciphers the store with the new password when it is
// not empty. The password file is written between the two passes, so that at
// every instant it holds the key of every enciphered entry. context.password
// follows the password file: it becomes the new password once the file
// holds it. A password the file cannot keep (password_file.h) is refused
// with EINVAL before anything changes. On a failure the change stops there
// and the error names the file.
Status ChangePassword(StoreContext& context, std::string_view new_password);

}  // namespace velmo::store
