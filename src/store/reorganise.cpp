/*
 * Rewrites every month of the store through RewriteStoreMonths with one callback per block. Sealed
 * blocks are repacked under the seal key; other blocks are unpacked without being deciphered and
 * packed again as the compression setting now says.
 */
#include "store/reorganise.h"

#include <string>

#include "store/month_rewrite.h"
#include "store/seal_pass.h"

namespace velmo::store {

Status Reorganise(const StoreContext& context) {
  const bool compress = context.use_compression;
  const SealKey key = context.seal_key;
  return RewriteStoreMonths(context, [compress, &key](IndexRecord& record, std::string_view block,
                                                      const Date& date) {
    if (IsSealedRecord(record)) return RepackSealedBlock(record, block, date, key.get(), compress);
    // Unpacking leaves the text as stored, enciphered or not.
    std::string text = DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()),
                                         block.size(), false, record.compressed != 0, {});
    // Set before encoding, so the record's flag matches how the returned block is packed.
    record.compressed = compress ? 1 : 0;
    return EncodeStoredBlock(text, false, compress, {});
  });
}

}  // namespace velmo::store
