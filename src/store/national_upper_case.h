// The upper-case rule of every comparison that ignores case: a-z and the
// code page 850 letters ä, ö, ü (0x84, 0x94, 0x81 -> 0x8E, 0x99, 0x9A).
// Every other byte, ß and the accented vowels included, stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::store {

uint8_t NationalUpperCase(uint8_t byte);
std::string NationalUpperCase(std::string_view text);

}  // namespace velmo::store
