/*
 * Folds every byte of a string to upper case through the single-byte rule.
 */
#include "codepage/national_upper_case.h"

namespace velmo::store {

std::string NationalUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(NationalUpperCase(static_cast<uint8_t>(c)));
  return upper;
}

}  // namespace velmo::store
