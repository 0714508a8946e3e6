// The upper-case rule of every comparison that ignores case: a-z and the
// code page 850 letters ä, ö, ü (0x84, 0x94, 0x81 -> 0x8E, 0x99, 0x9A).
// Every other byte, ß and the accented vowels included, stays as it is.
// Part of the code page module; it keeps the store's namespace, whose
// comparisons (index names, search terms, passwords) it defines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::store {

// The rule as a table, for loops that fold byte after byte.
inline constexpr std::array<uint8_t, 256> kNationalUpperCase = [] {
  std::array<uint8_t, 256> upper{};
  for (int byte = 0; byte < 256; ++byte) {
    upper[byte] = static_cast<uint8_t>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
  }
  upper[0x84] = 0x8E;  // ä
  upper[0x94] = 0x99;  // ö
  upper[0x81] = 0x9A;  // ü
  return upper;
}();

inline uint8_t NationalUpperCase(uint8_t byte) { return kNationalUpperCase[byte]; }
std::string NationalUpperCase(std::string_view text);

}  // namespace velmo::store
