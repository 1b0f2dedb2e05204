#include "determinism/trigonometry.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "determinism/float_bits.hpp"

namespace zl::determinism::math {
namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

constexpr double k_pi = 3.141592653589793;
constexpr double k_pio2 = 1.5707963267948966;
constexpr double k_pio4 = 0.7853981633974483;
constexpr double k_threepio4 = 2.356194490192345;
constexpr double k_pilo = 1.2246467991473532e-16;
constexpr double k_invpio2 = 0.6366197723675814;

// π/2 in three 33-bit pieces, each with the tail that follows it.
constexpr double k_pio2_1 = 1.5707963267341256;
constexpr double k_pio2_1t = 6.077100506506192e-11;
constexpr double k_pio2_2 = 6.077100506303966e-11;
constexpr double k_pio2_2t = 2.0222662487959506e-21;
constexpr double k_pio2_3 = 2.0222662487111665e-21;
constexpr double k_pio2_3t = 8.4784276603689e-32;

// sin r ≈ r - S1·r³ + r⁵·(S2 + S3·r² + ...) on |r| ≤ π/4.
constexpr double k_s1 = 0.16666666666666632;
constexpr double k_s2 = 0.00833333333332249;
constexpr double k_s3 = -0.0001984126982985795;
constexpr double k_s4 = 2.7557313707070068e-06;
constexpr double k_s5 = -2.5050760253406863e-08;
constexpr double k_s6 = 1.58969099521155e-10;

// cos r ≈ 1 - r²/2 + r⁴·(C1 + C2·r² + ...) on |r| ≤ π/4.
constexpr double k_c1 = 0.0416666666666666;
constexpr double k_c2 = -0.001388888888887411;
constexpr double k_c3 = 2.480158728947673e-05;
constexpr double k_c4 = -2.7557314351390663e-07;
constexpr double k_c5 = 2.087572321298175e-09;
constexpr double k_c6 = -1.1359647557788195e-11;

// atan t ≈ t - t·(T0·t² + T1·t⁴ + ...) on |t| ≤ 7/16.
constexpr std::array<double, 11> k_t = {
    0.3333333333333293,   -0.19999999999876483,  0.14285714272503466,  -0.11111110405462356,
    0.09090887133436507,  -0.0769187620504483,   0.06661073137387531,  -0.058335701337905735,
    0.049768779946159324, -0.036531572744216916, 0.016285820115365782,
};

// atan of the reference points 0.5, 1, 1.5 and infinity, as rounded value + rest.
constexpr std::array<double, 4> k_atanhi = {0.4636476090008061, 0.7853981633974483,
                                            0.982793723247329, 1.5707963267948966};
constexpr std::array<double, 4> k_atanlo = {2.2698777452961687e-17, 3.061616997868383e-17,
                                            1.3903311031230998e-17, 6.123233995736766e-17};

// x = n·π/2 + r + y with |r + y| ≤ about π/4; q is n modulo 4.
struct Reduced {
  double r;
  double y;
  int n;
};

// Cody–Waite reduction in up to three steps; the later steps only run when the
// earlier ones cancelled so many bits that the next 33 bits of π/2 matter.
Reduced reduce(double x) {
  if (magnitude(x) <= k_pio4) return {x, 0.0, 0};
  const double n = round_half_away(k_invpio2 * x);
  const int j = exponent_field(x);
  double hi = (-k_pio2_1) * n + x;
  double w = k_pio2_1t * n;
  double r = hi - w;
  if (j - exponent_field(r) > 16) {
    double t = hi;
    hi = t - k_pio2_2 * n;
    w = k_pio2_2t * n - ((t - hi) - k_pio2_2 * n);
    r = hi - w;
    if (j - exponent_field(r) >= 50) {
      t = hi;
      hi = t - k_pio2_3 * n;
      w = k_pio2_3t * n - ((t - hi) - k_pio2_3 * n);
      r = hi - w;
    }
  }
  return {r, (hi - r) - w, static_cast<int>(n)};
}

double sin_kernel(double r, double y) {
  const double z = r * r;
  const double v = r * z;
  const double ps = (((k_s6 * z + k_s5) * z + k_s4) * z + k_s3) * z + k_s2;
  return r - (v * k_s1 + ((0.5 * y - v * ps) * z - y));
}

double cos_kernel(double r, double y) {
  const double z = r * r;
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  const double poly =
      ((k_c6 * z + k_c5) * z + k_c4) * ((z * z) * (z * z)) + ((k_c3 * z + k_c2) * z + k_c1) * z;
  return (poly * z - y * r + ((1.0 - w) - hz)) + w;
}

bool outside_reduction_range(double x) { return !finite(x) || magnitude(x) >= 0x1p27; }

}  // namespace

double sin(double x) {
  if (outside_reduction_range(x)) return k_nan;
  const auto [r, y, n] = reduce(x);
  switch (n & 3) {
    case 0:
      return sin_kernel(r, y);
    case 1:
      return cos_kernel(r, y);
    case 2:
      return -sin_kernel(r, y);
    default:
      return -cos_kernel(r, y);
  }
}

double cos(double x) {
  if (outside_reduction_range(x)) return k_nan;
  const auto [r, y, n] = reduce(x);
  switch (n & 3) {
    case 0:
      return cos_kernel(r, y);
    case 1:
      return -sin_kernel(r, y);
    case 2:
      return -cos_kernel(r, y);
    default:
      return sin_kernel(r, y);
  }
}

double tan(double x) {
  if (outside_reduction_range(x)) return k_nan;
  const auto [r, y, n] = reduce(x);
  const double s = sin_kernel(r, y);
  const double c = cos_kernel(r, y);
  return (n & 1) == 0 ? s / c : (-c) / s;
}

double atan(double x) {
  if (is_nan(x)) return k_nan;
  if (magnitude(x) >= 0x1p66) return with_sign_of(k_pio2, x);

  // Move |x| next to one of the reference points, where atan(point) is tabled.
  const double a = magnitude(x);
  int index = -1;
  double t = a;
  if (a < 0.4375) {
    if (a < 0x1p-28) return x;
  } else if (a < 0.6875) {
    index = 0;
    t = ((a + a) - 1.0) / (2.0 + a);
  } else if (a < 1.1875) {
    index = 1;
    t = (a - 1.0) / (a + 1.0);
  } else if (a < 2.4375) {
    index = 2;
    t = (a - 1.5) / (1.5 * a + 1.0);
  } else {
    index = 3;
    t = -1.0 / a;
  }

  // Odd and even coefficients in two interleaved Horner chains over w = t⁴.
  const double z = t * t;
  const double w = z * z;
  const double s1 =
      z * (((((k_t[10] * w + k_t[8]) * w + k_t[6]) * w + k_t[4]) * w + k_t[2]) * w + k_t[0]);
  const double s2 = ((((k_t[9] * w + k_t[7]) * w + k_t[5]) * w + k_t[3]) * w + k_t[1]) * w;
  const double g = (s2 + s1) * t;

  const double result = index < 0 ? t - g : k_atanhi[index] - ((g - k_atanlo[index]) - t);
  return x < 0.0 ? -result : result;
}

double asin(double x) {
  if (is_nan(x) || magnitude(x) > 1.0) return k_nan;
  if (magnitude(x) == 1.0) return with_sign_of(k_pio2, x);
  return atan(x / std::sqrt((1.0 - x) * (x + 1.0)));
}

double acos(double x) {
  if (is_nan(x) || magnitude(x) > 1.0) return k_nan;
  if (x == 1.0) return 0.0;
  if (x == -1.0) return k_pi;
  const double g = atan(std::sqrt((1.0 - x) / (x + 1.0)));
  return g + g;
}

double atan2(double y, double x) {
  if (is_nan(y) || is_nan(x)) return k_nan;
  if (y == 0.0) {
    if (x > 0.0 || (x == 0.0 && !sign_bit(x))) return y;
    return sign_bit(y) ? -k_pi : k_pi;
  }
  if (x == 0.0) return with_sign_of(k_pio2, y);
  if (!finite(y)) {
    if (finite(x)) return with_sign_of(k_pio2, y);
    return with_sign_of(x < 0.0 ? k_threepio4 : k_pio4, y);
  }
  if (!finite(x)) return with_sign_of(x > 0.0 ? 0.0 : k_pi, y);

  const double g = atan(magnitude(y / x));
  if (x > 0.0) return y > 0.0 ? g : -g;
  const double g2 = g + (-k_pilo);
  return y > 0.0 ? k_pi - g2 : g2 - k_pi;
}

}  // namespace zl::determinism::math
