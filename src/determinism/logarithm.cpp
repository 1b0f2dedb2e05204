#include "determinism/logarithm.hpp"

#include <array>
#include <limits>

#include "determinism/float_bits.hpp"

namespace zl::determinism::math {
namespace {

constexpr double k_sqrt2 = 1.4142135623730951;
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// L(k) = 2/(2k+1) rounded once, k = 1..12: the coefficients of
// ln m = 2·atanh(s) = 2s + s³·(2/3 + 2/5·s² + ...), with s = (m-1)/(m+1).
constexpr std::array<double, 12> k_series = [] {
  std::array<double, 12> l{};
  for (int k = 1; k <= 12; ++k) l[k - 1] = 2.0 / (2.0 * k + 1.0);
  return l;
}();

}  // namespace

DoubleDouble log_dd(double x) {
  // Subnormals are scaled into the normal range; the exponent bias absorbs it.
  const bool sub = exponent_field(x) == 0;
  const double u = sub ? x * 0x1p54 : x;

  const double m = from_bits((bits(u) & k_mantissa_mask) | 0x3ff0000000000000ull);
  const bool big = m > k_sqrt2;
  const double b = (big ? 0.5 * m : m) - 1.0;

  // d = b / c with e + f the exact product c · d.
  const double c = 2.0 + b;
  const double d = b / c;
  const double e = c * d;
  double f = 0.0;
  if (finite(e)) {
    const auto [dh, dl] = split(d);
    const auto [ch, cl] = split(c);
    f = dl * cl + (ch * dl + (dh * cl + (dh * ch - e)));
  }

  const int k = (exponent_field(u) - (sub ? 1077 : 1023)) + (big ? 1 : 0);
  const double l = k_ln2hi * k;

  // E is the rounding error of c = 2 + b; b1 corrects d towards b / (2 + b).
  const double E = (((c - 2.0) - c) + 2.0) + (b - (c - 2.0));
  const double b1 = ((b - e) - f - E * d) / c;

  const double s = d + b1;
  const double o = s * s;
  double P = k_series[11];
  for (int i = 10; i >= 0; --i) P = P * o + k_series[i];

  const double b2 = (b1 - (s - d)) * 2.0 + (o * s) * P;
  const double r = s * 2.0 + b2;
  const double t = l + r;
  const double h = k * k_ln2lo + ((r - (t - l)) + (l - (t - (t - l))) + (b2 - (r - s * 2.0)));
  return {t + h, h - ((t + h) - t)};
}

double ln(double x) {
  if (is_nan(x) || x < 0.0) return k_nan;
  if (x == 0.0) return -k_inf;
  if (x == k_inf) return k_inf;
  if (x == 1.0) return 0.0;
  const auto [hi, lo] = log_dd(x);
  return lo + hi;
}

double log_with_base(double x, double bh, double bl) {
  if (is_nan(x) || x < 0.0) return k_nan;
  if (x == 0.0) return -k_inf;
  if (x == k_inf) return k_inf;

  const auto [h, l] = log_dd(x);
  // q = h / bh with f the rounding error of bh · q.
  const double q = h / bh;
  double f = 0.0;
  if (finite(bh * q)) {
    const auto [qh, ql] = split(q);
    const auto [bhh, bhl] = split(bh);
    f = ql * bhl + (bhh * ql + (qh * bhl + (qh * bhh - bh * q)));
  }
  const double c = (l + ((h - bh * q) - f) - bl * q) / bh;
  const double g = q + c;
  const double c2 = c - (g - q);

  // log10(1000) must be 3, not 2.9999999999999996: snap to an integer that the
  // double-double result matches far below one rounding.
  const double n = round_half_away(g + c2);
  const double scale = magnitude(n) > 1.0 ? magnitude(n) : 1.0;
  if (scale * 1e-28 >= magnitude((g - n) + c2)) return n;
  return g + c2;
}

double log2(double x) {
  const uint64_t b = bits(x);
  const int e = exponent_field(x);
  if ((b & k_sign_mask) == 0 && e >= 1 && e <= 2046 && (b & k_mantissa_mask) == 0) {
    return static_cast<double>(e - 1023);
  }
  return log_with_base(x, k_ln_base2.hi, k_ln_base2.lo);
}

}  // namespace zl::determinism::math
