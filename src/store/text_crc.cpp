/*
 * Computes CRC-32 with a lookup table built at compile time, holding one entry per byte value, so
 * each text byte costs one table lookup.
 */
#include "store/text_crc.h"

#include <array>

namespace velmo::store {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t TextCrc(const uint8_t* text, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  // The low byte of the running value XORed with the text byte picks the entry, while the other 24
  // bits shift down and are XORed in.
  for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kTable[(crc ^ text[i]) & 0xFF];
  return crc;
}

}  // namespace velmo::store
