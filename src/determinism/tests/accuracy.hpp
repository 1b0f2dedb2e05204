#pragma once
// Shared helpers of the deterministic-arithmetic tests: a reproducible source of
// doubles and the distance of a result from a long double reference, in units
// in the last place of the reference's binade; a bit-exact comparison.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace zl::determinism::math::testing {

class Values {
 public:
  explicit Values(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }
  // Spread over many binades: 2^uniform(lo_exp, hi_exp).
  double log_uniform(double lo_exp, double hi_exp) { return std::exp2(uniform(lo_exp, hi_exp)); }
  // Any finite double, by bit pattern.
  double any_finite() {
    for (;;) {
      const double v = std::bit_cast<double>(next());
      if (std::isfinite(v)) return v;
    }
  }

 private:
  uint64_t state_;
};

inline long double ulps(double result, long double reference) {
  if (std::isnan(reference)) return std::isnan(result) ? 0 : INFINITY;
  if (std::isinf(reference) || std::isinf(result)) return result == reference ? 0 : INFINITY;
  int e = 0;
  std::frexp(static_cast<double>(std::fabs(reference)), &e);
  const int ulp_exp = e - 53 < -1074 ? -1074 : e - 53;
  return std::fabs(static_cast<long double>(result) - reference) / std::ldexp(1.0L, ulp_exp);
}

// The exact bits, for messages.
inline std::string show(double v) {
  std::ostringstream out;
  out << std::hexfloat << v;
  return out.str();
}

// Same bits (so the same sign of zero), or both NaN.
inline void expect_same(double actual, double expected, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << show(actual);
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected))
        << what << " gave " << show(actual) << ", expected " << show(expected);
  }
}

}  // namespace zl::determinism::math::testing
