// Change detection for entry texts: CRC-32 of the reflected polynomial
// 0xEDB88320, start value 0xFFFFFFFF and no final inversion, so the empty
// text yields 0xFFFFFFFF. Kept in memory only, never written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo::store {

uint32_t TextCrc(const uint8_t* text, size_t length);
inline uint32_t TextCrc(std::string_view text) {
  return TextCrc(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace velmo::store
