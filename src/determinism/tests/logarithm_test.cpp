#include "determinism/logarithm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "determinism/tests/accuracy.hpp"

namespace zl::determinism::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double log10(double x) { return log_with_base(x, k_ln_base10.hi, k_ln_base10.lo); }

using testing::expect_same;

TEST(Logarithm, SpecialValues) {
  struct Case {
    double x;
    double ln, log2, log10;
  };
  const Case cases[] = {
      {1.0, 0.0, 0.0, 0.0},     {0.0, -kInf, -kInf, -kInf}, {-0.0, -kInf, -kInf, -kInf},
      {-1.0, kNaN, kNaN, kNaN}, {-kInf, kNaN, kNaN, kNaN},  {-5e-324, kNaN, kNaN, kNaN},
      {kInf, kInf, kInf, kInf}, {kNaN, kNaN, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    const std::string x = std::to_string(c.x);
    expect_same(ln(c.x), c.ln, "ln " + x);
    expect_same(log2(c.x), c.log2, "log2 " + x);
    expect_same(log10(c.x), c.log10, "log10 " + x);
  }
}

TEST(Logarithm, PowersOfTheBaseAreExactIntegers) {
  // Fast path for normal powers of two, the general path for the subnormal ones.
  for (int k = -1074; k <= 1023; ++k) {
    ASSERT_EQ(log2(std::ldexp(1.0, k)), k) << k;
  }
  EXPECT_EQ(log2(8.0), 3.0);
  EXPECT_EQ(log2(0.25), -2.0);
  // Powers of ten as read from text, most of them not exact in binary.
  for (int k = -307; k <= 308; ++k) {
    const double x = std::stod("1e" + std::to_string(k));
    ASSERT_EQ(log10(x), k) << x;
  }
  EXPECT_EQ(log10(1000.0), 3.0);
  EXPECT_EQ(log10(0.01), -2.0);
}

TEST(Logarithm, NonPowersAreCorrectlyRoundedOrClose) {
  EXPECT_EQ(log2(10.0), 0x1.a934f0979a371p+1);
  EXPECT_EQ(ln(2.0), 0.6931471805599453);
  EXPECT_EQ(ln(10.0), 2.302585092994046);

  testing::Values values(11);
  long double worst_ln = 0, worst_log2 = 0, worst_log10 = 0;
  for (int i = 0; i < 20000; ++i) {
    // Half the inputs hug 1, where cancellation would show.
    const double x = i % 2 == 0 ? values.any_finite() : 1.0 + values.uniform(-0.25, 0.25);
    const double a = std::fabs(x);
    if (a == 0.0 || a == 1.0) continue;
    worst_ln = std::max(worst_ln, testing::ulps(ln(a), logl(a)));
    worst_log2 = std::max(worst_log2, testing::ulps(log2(a), log2l(a)));
    worst_log10 = std::max(worst_log10, testing::ulps(log10(a), log10l(a)));
  }
  EXPECT_LE(worst_ln, 0.52L);
  EXPECT_LE(worst_log2, 0.52L);
  EXPECT_LE(worst_log10, 0.52L);
}

TEST(Logarithm, DoubleDoubleLogarithmIsNormalisedAndPrecise) {
  testing::Values values(12);
  for (int i = 0; i < 5000; ++i) {
    const double x = std::fabs(values.any_finite());
    if (x == 0.0 || x == 1.0) continue;
    const auto [hi, lo] = log_dd(x);
    const long double reference = logl(x);
    ASSERT_LE(std::fabs(lo), std::ldexp(std::fabs(hi), -53)) << x;
    // Far beyond one double: a slip in any correction term shows at 2^-53.
    const long double error = std::fabs((static_cast<long double>(hi) + lo) - reference);
    ASSERT_LE(error, std::ldexp(std::fabs(reference), -58)) << x;
  }
}

}  // namespace
}  // namespace zl::determinism::math
