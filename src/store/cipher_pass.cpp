/*
 * Rewrites every month of the store so that each unsealed entry's block ends up plain or
 * enciphered with one key, as the target asks.
 */
#include "store/cipher_pass.h"

#include <cerrno>
#include <string>

#include "store/entry_cipher.h"
#include "store/month_rewrite.h"

namespace velmo::store {

Status CipherPass(const StoreContext& context, std::string_view key, CipherTarget target) {
  if (key.empty()) return Status::Error("encipher", context.journal_dir, EINVAL);
  const bool encipher = target == CipherTarget::kEnciphered;
  return RewriteStoreMonths(context, [&](IndexRecord& record, std::string_view block,
                                         const Date&) {
    // A sealed block is never run through the password's cipher.
    if (IsSealedRecord(record) || (record.enciphered != 0) == encipher) {
      return std::string(block);
    }
    const bool compressed = record.compressed != 0;
    // Decodes without cipher and keeps the record's compression. Because the exclusive-or undoes
    // itself, the one EntryCipher call serves both directions.
    std::string text = DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()),
                                         block.size(), false, compressed, {});
    EntryCipher(reinterpret_cast<uint8_t*>(text.data()), text.size(), key);
    record.enciphered = encipher ? 1 : 0;
    return EncodeStoredBlock(text, false, compressed, {});
  });
}

}  // namespace velmo::store
