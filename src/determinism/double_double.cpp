#include "determinism/double_double.hpp"

#include <cstdint>

#include "determinism/float_bits.hpp"

namespace zl::determinism::math {
namespace {

// Veltkamp's splitter; 2^27 + 1 leaves at most 26 significant bits in hi.
DoubleDouble split_unscaled(double x) {
  const double t = 134217729.0 * x;
  const double hi = t - (t - x);
  return {hi, x - hi};
}

}  // namespace

DoubleDouble split(double x) {
  // Above 2^996 the splitter's product would overflow, so the value is scaled
  // down by 2^28 first. One scaling brings every finite value below 2^996; an
  // infinity cannot be split and comes back as NaN halves rather than looping.
  if (magnitude(x) >= 0x1p996) {
    const DoubleDouble s = split_unscaled(x * 0x1p-28);
    if (magnitude(s.hi) == 0x1p996 && finite(x)) {
      // The high half rounded up to 2^1024, which has no binary64 value: cut
      // the mantissa instead. hi keeps 26 bits and lo gets 27, still exact in
      // a product with the 26-bit half of any operand whose product is finite.
      const double hi = from_bits(bits(x) & ~uint64_t{0x7ffffff});
      return {hi, x - hi};
    }
    return {s.hi * 0x1p28, s.lo * 0x1p28};
  }
  return split_unscaled(x);
}

DoubleDouble two_product(double a, double b) {
  const double p = a * b;
  if (!finite(p)) return {p, 0.0};
  const auto [ah, al] = split(a);
  const auto [bh, bl] = split(b);
  const double e = al * bl + (bh * al + (ah * bl + (ah * bh - p)));
  return {p, e};
}

DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) {
  const double p = a.hi * b.hi;
  if (!finite(p)) return {p, 0.0};
  const auto [ahh, ahl] = split(a.hi);
  const auto [bhh, bhl] = split(b.hi);
  const double t =
      a.lo * b.hi + b.lo * a.hi + (ahl * bhl + (bhh * ahl + (ahh * bhl + (ahh * bhh - p))));
  const double s = p + t;
  return {s, t - (s - p)};
}

DoubleDouble dd_recip(DoubleDouble a) {
  const double c = 1.0 / a.hi;
  double d = 0.0;
  // d is the rounding error of a.hi · c, so 1 - a.hi·c - d is the exact residual.
  if (finite(a.hi * c)) {
    const auto [ch, cl] = split(c);
    const auto [ahh, ahl] = split(a.hi);
    d = cl * ahl + (ahh * cl + (ch * ahl + (ch * ahh - a.hi * c)));
  }
  const double t = (1.0 - a.hi * c - d - a.lo * c) / a.hi;
  const double s = c + t;
  return {s, t - (s - c)};
}

}  // namespace zl::determinism::math
