/*
 * Maps one byte to its upper case, and a whole string by mapping each byte of a copy in turn.
 */
#include "store/national_upper_case.h"

namespace velmo::store {

uint8_t NationalUpperCase(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 'a' + 'A');
  switch (byte) {
    case 0x84:  // ä
      return 0x8E;
    case 0x94:  // ö
      return 0x99;
    case 0x81:  // ü
      return 0x9A;
    default:
      return byte;
  }
}

// Each byte maps to exactly one byte, so the result has the input's length and byte positions.
std::string NationalUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(NationalUpperCase(static_cast<uint8_t>(c)));
  return upper;
}

}  // namespace velmo::store
