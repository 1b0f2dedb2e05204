#pragma once
// Logarithms that give the same bits on every host.

#include "determinism/double_double.hpp"

namespace zl::determinism::math {

// ln 2 in two parts: the high part has its low 32 mantissa bits zero, so k · ln2hi
// is exact for every exponent k a double can have.
inline constexpr double k_ln2hi = 0.6931471803691238;
inline constexpr double k_ln2lo = 1.9082149292705877e-10;

// Natural logarithms of the usual bases as (hi, lo) pairs for log_with_base.
inline constexpr DoubleDouble k_ln_base2{0.6931471805599453, 2.319046812685077e-17};
inline constexpr DoubleDouble k_ln_base10{2.302585092994046, -2.170756223382249e-16};

// ln x as a double-double, for positive finite x.
DoubleDouble log_dd(double x);

// Natural logarithm: NaN below zero, -inf at either zero, exactly 0 at 1.
double ln(double x);
// Base-2 logarithm; exact for positive normal powers of two.
double log2(double x);
// Logarithm of x to the base whose natural logarithm is bh + bl; a result that
// is an integer up to the rounding error of the computation snaps to it.
double log_with_base(double x, double bh, double bl);

}  // namespace zl::determinism::math
