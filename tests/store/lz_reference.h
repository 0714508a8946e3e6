// The entry compressor in its plainest form, one step of the algorithm per
// line, kept for the tests only: the fast coder in store/lz_codec.cpp must
// produce the same containers byte for byte and decode damaged containers to
// the same text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmo::store::reference {

uint16_t ReferenceCompress(const uint8_t* text, uint16_t length, uint8_t* container);
uint16_t ReferenceDecompress(const uint8_t* container, uint16_t length, uint8_t* text, size_t capacity);

}  // namespace velmo::store::reference
