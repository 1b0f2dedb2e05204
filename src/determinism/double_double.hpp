#pragma once
// Double-double helpers: a pair (hi, lo) stands for the unrounded sum hi + lo.
// They carry the extra precision of the logarithm and of integer powers.

namespace zl::determinism::math {

struct DoubleDouble {
  double hi = 0;
  double lo = 0;
  bool operator==(const DoubleDouble&) const = default;
};

// Exact split of x into a high half of at most 26 significant bits and the rest.
DoubleDouble split(double x);
// a · b rounded, and the exact rounding error of that product.
DoubleDouble two_product(double a, double b);
// Product of two double-doubles, normalised.
DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b);
// 1 / (a.hi + a.lo), normalised.
DoubleDouble dd_recip(DoubleDouble a);

}  // namespace zl::determinism::math
