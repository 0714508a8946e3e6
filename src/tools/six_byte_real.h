// The calculator's number format: six bytes, an exponent byte with bias 129
// (0 means the value 0) and 39 significand bits below an implicit leading 1,
// the top bit of the last byte being the sign. About 12 significant decimal
// digits, magnitudes from 2.9e-39 to 1.7e38. Arithmetic runs in long double
// and every stored value is rounded to this format.
#pragma once

#include <cstdint>
#include <optional>

namespace velmo {

// The value rounded to nearest in the six-byte format; nullopt when it lies
// beyond the format's range (or is not a number). A value too small for the
// format becomes 0.
std::optional<long double> RoundToSixByteReal(long double value);

}  // namespace velmo
