/*
 * Works on the text in place, and running it twice with the same key restores the text.
 */
#include "store/entry_cipher.h"

namespace velmo::store {

void EntryCipher(uint8_t* text, size_t length, std::string_view key) {
  if (key.empty()) return;
  size_t k = 0;
  for (size_t i = 0; i < length; ++i) {
    text[i] ^= static_cast<uint8_t>(key[k]);
    if (++k == key.size()) k = 0;
  }
}

}  // namespace velmo::store
