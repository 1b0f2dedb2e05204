#pragma once
// Exact binary64 operations done on the bit pattern, so that no result of this
// library depends on how a host's C library implements them.

#include <bit>
#include <cstdint>

namespace zl::determinism::math {

inline constexpr uint64_t k_sign_mask = 0x8000000000000000ull;
inline constexpr uint64_t k_mantissa_mask = 0x000fffffffffffffull;

inline uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

// The biased exponent field, 0 to 2047.
inline int exponent_field(double v) { return static_cast<int>((bits(v) >> 52) & 0x7ff); }

// Neither infinite nor NaN.
inline bool finite(double v) { return exponent_field(v) != 0x7ff; }
inline bool is_nan(double v) { return !finite(v) && (bits(v) & k_mantissa_mask) != 0; }
inline bool sign_bit(double v) { return (bits(v) & k_sign_mask) != 0; }

inline double magnitude(double v) { return from_bits(bits(v) & ~k_sign_mask); }
// |mag| carrying the sign of `sign`.
inline double with_sign_of(double mag, double sign) {
  return from_bits((bits(mag) & ~k_sign_mask) | (bits(sign) & k_sign_mask));
}

// Truncation towards zero; keeps the sign of a zero result, passes NaN and the
// infinities through.
inline double truncate(double v) {
  const int e = exponent_field(v) - 1023;
  if (e >= 52) return v;  // already integral, or not finite
  if (e < 0) return from_bits(bits(v) & k_sign_mask);
  const uint64_t fraction = k_mantissa_mask >> e;
  return from_bits(bits(v) & ~fraction);
}

// Rounding to an integer, halfway cases away from zero. v - truncate(v) is
// exact and so is the step of one, since a value with a fraction is below 2^52.
inline double round_half_away(double v) {
  const double t = truncate(v);
  const double fraction = v - t;
  if (fraction >= 0.5) return t + 1.0;
  if (fraction <= -0.5) return t - 1.0;
  return t;
}

}  // namespace zl::determinism::math
