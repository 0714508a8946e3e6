// The entry cipher: every text byte is combined by exclusive or with the key,
// the key repeated from its first byte. The same call enciphers and
// deciphers. An empty key leaves the text as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo::store {

void EntryCipher(uint8_t* text, size_t length, std::string_view key);

}  // namespace velmo::store
