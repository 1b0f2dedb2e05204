#include "determinism/exponential.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "determinism/double_double.hpp"
#include "determinism/float_bits.hpp"
#include "determinism/logarithm.hpp"

namespace zl::determinism::math {
namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_invln2 = 1.4426950408889634;

// Remez coefficients of the rational approximation of e^r on |r| ≤ ln2/2.
constexpr double k_p1 = 0.16666666666666602;
constexpr double k_p2 = -0.0027777777777015593;
constexpr double k_p3 = 6.613756321437934e-05;
constexpr double k_p4 = -1.6533902205465252e-06;
constexpr double k_p5 = 4.1381367970572385e-08;

// n · 2^52 added to a bit pattern moves its exponent field by n; wrapping
// unsigned arithmetic lets a temporarily negative field borrow and come back.
double add_to_exponent(double x, int64_t n) {
  return from_bits(bits(x) + (static_cast<uint64_t>(n) << 52));
}

// log path of pow: e^(b · ln|a|) with the product kept as a double-double.
double pow_by_logarithm(double magnitude_a, double b) {
  const auto [lh, ll] = log_dd(magnitude_a);
  const auto [p, pe] = two_product(b, lh);
  const double t = ll * b + pe;
  const double s = p + t;
  if (s > 709.8) return k_inf;
  if (s < -745.2) return 0.0;
  const double e = exp(s);
  return (t - (s - p)) * e + e;
}

}  // namespace

double scale2(double x, int n) {
  if (n >= 1024) {
    // 2^n itself is not representable: scale by 2^1023 and double the rest.
    double y = scale2(x, 1023);
    for (int i = 1023; i < n && finite(y); ++i) y = y + y;
    return y;
  }
  const double y = add_to_exponent(x, n);
  if (n < -1021) return add_to_exponent(y, 1000) * 0x1p-1000;
  return y;
}

double exp(double x) {
  if (is_nan(x)) return k_nan;
  if (x > 709.782712893384) return k_inf;
  if (x < -745.1332191019411) return 0.0;

  // Reduce to x = k·ln2 + r with |r| ≤ ln2/2, r = hi - lo kept in two parts.
  int k = 0;
  double hi = 0.0;
  double lo = 0.0;
  double r = x;
  const double ax = magnitude(x);
  if (ax > 0.3465735901845619) {
    if (ax < 1.0397207705536857) {
      if (x > 0.0) {
        k = 1;
        hi = x - k_ln2hi;
        lo = k_ln2lo;
      } else {
        k = -1;
        hi = x + k_ln2hi;
        lo = -k_ln2lo;
      }
    } else {
      const double f = k_invln2 * x + (x < 0.0 ? -0.5 : 0.5);
      double kf = truncate(f);
      if (is_nan(kf)) kf = 0.0;
      if (kf < -2147483648.0) kf = -2147483648.0;
      if (kf > 2147483647.0) kf = 2147483647.0;
      k = static_cast<int>(kf);
      hi = (-k_ln2hi) * k + x;
      lo = k * k_ln2lo;
    }
    r = hi - lo;
  } else if (ax < 0x1p-28) {
    return x + 1.0;
  }

  const double t = r * r;
  const double c = r - ((((k_p5 * t + k_p4) * t + k_p3) * t + k_p2) * t + k_p1) * t;
  if (k != 0) return scale2(hi + ((r * c) / (2.0 - c) - lo) + 1.0, k);
  return (r - (c * r) / (c - 2.0)) + 1.0;
}

double pow(double a, double b) {
  if (a == 1.0 || b == 0.0) return 1.0;
  if (is_nan(a) || is_nan(b)) return k_nan;
  if (b == 1.0) return a;

  const bool b_integer = finite(b) && b == truncate(b);
  // Below 2^53 an integral double converts exactly, and its parity is the
  // parity of that integer.
  const bool b_odd = b_integer && magnitude(b) < 0x1p53 && (static_cast<int64_t>(b) & 1) != 0;
  const bool negate = a < 0.0 && b_odd;
  const double abs_a = magnitude(a);

  if (a == 0.0) {
    const double zero_result = b < 0.0 ? k_inf : 0.0;
    return sign_bit(a) && b_odd ? -zero_result : zero_result;
  }
  if (!finite(b)) {
    if (abs_a == 1.0) return 1.0;
    return (b > 0.0) == (abs_a > 1.0) ? k_inf : 0.0;
  }
  if (!finite(a)) {
    const double inf_result = b < 0.0 ? 0.0 : k_inf;
    return negate ? -inf_result : inf_result;
  }
  if (a < 0.0 && !b_integer) return k_nan;
  if (b == 0.5) return std::sqrt(a);  // IEEE square root, correctly rounded

  double result;
  if (b_integer && magnitude(b) <= 1024.0) {
    unsigned n = static_cast<unsigned>(magnitude(b));
    DoubleDouble acc{1.0, 0.0};
    DoubleDouble base{abs_a, 0.0};
    if (n & 1u) acc = dd_mul(acc, base);
    while (n > 1) {
      base = dd_mul(base, base);
      n /= 2;
      if (n & 1u) acc = dd_mul(acc, base);
    }
    if (b > 0.0) {
      result = acc.lo + acc.hi;
    } else if (!finite(acc.hi)) {
      // |a|^|b| overflowed, yet its reciprocal may still be a subnormal such as
      // 2^-1024; the logarithm path rounds it instead of flushing it to zero.
      result = pow_by_logarithm(abs_a, b);
    } else if (acc.hi == 0.0) {
      result = k_inf;
    } else {
      const auto [qh, ql] = dd_recip(acc);
      result = ql + qh;
    }
  } else {
    result = pow_by_logarithm(abs_a, b);
  }
  return negate ? -result : result;
}

}  // namespace zl::determinism::math
