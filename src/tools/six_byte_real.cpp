#include "tools/six_byte_real.h"

#include <cmath>

namespace velmo {
namespace {

constexpr int kSignificandBits = 40;  // 39 stored and the implicit 1
constexpr int kExponentBias = 129;
constexpr int kLargestExponent = 255;

// value = fraction * 2^exponent with fraction in [2^39, 2^40), rounded to
// nearest (ties to even); false for 0.
bool Split(long double value, long double& fraction, int& exponent) {
  if (value == 0) return false;
  int binary = 0;
  long double mantissa = std::frexp(std::fabs(value), &binary);  // [0.5, 1)
  fraction = std::nearbyint(std::ldexp(mantissa, kSignificandBits));
  if (fraction >= std::ldexp(1.0L, kSignificandBits)) {
    fraction /= 2;
    ++binary;
  }
  // value = 1.f * 2^(binary - 1); the format keeps binary - 1 + bias.
  exponent = binary - 1 + kExponentBias;
  return true;
}

}  // namespace

std::optional<long double> RoundToSixByteReal(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  long double fraction = 0;
  int exponent = 0;
  if (!Split(value, fraction, exponent)) return 0.0L;
  if (exponent > kLargestExponent) return std::nullopt;
  if (exponent < 1) return 0.0L;
  long double rounded = std::ldexp(fraction, exponent - kExponentBias - (kSignificandBits - 1));
  return std::signbit(value) ? -rounded : rounded;
}

}  // namespace velmo
