#include "determinism/exponential.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "determinism/tests/accuracy.hpp"

namespace zl::determinism::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

using testing::expect_same;
using testing::show;

TEST(Exponential, Scale2CoversOverflowAndSubnormals) {
  struct Case {
    double x;
    int n;
    double expected;
  };
  const Case cases[] = {
      {1.5, 10, 1536.0},
      {1.5, -3, 0.1875},
      {1.0, 1023, 0x1p1023},
      {1.0, 1024, kInf},  // 2^1024 is one doubling past the largest double
      {0.75, 1024, 0x1.8p1023},
      {1.0, -1022, 0x1p-1022},
      {1.0, -1074, 5e-324},
      {1.5, -1074, 1e-323},  // 1.5 · 2^-1074 halfway: rounds to even
      {1.0, -1075, 0.0},     // halfway to zero: rounds to even
      {-1.25, -1060, -0x1.4p-1060},
  };
  for (const Case& c : cases) {
    expect_same(scale2(c.x, c.n), c.expected, show(c.x) + " · 2^" + std::to_string(c.n));
  }
}

TEST(Exponential, ExpSpecialValuesAndThresholds) {
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {0.0, 1.0},          {-0.0, 1.0},       {1e-9, 1.0 + 1e-9},  // the tiny path
      {-1e-9, 1.0 - 1e-9}, {709.79, kInf},    {kInf, kInf},       {-745.2, 0.0},
      {-kInf, 0.0},        {-745.13, 5e-324}, {kNaN, kNaN},
  };
  for (const Case& c : cases) expect_same(exp(c.x), c.expected, "exp " + show(c.x));
  EXPECT_TRUE(std::isfinite(exp(709.782712893384)));
  EXPECT_GT(exp(709.782712893384), 1.79e308);
}

TEST(Exponential, ExpIsWithinOneUlp) {
  testing::Values values(21);
  long double worst = 0;
  for (int i = 0; i < 30000; ++i) {
    // Every reduction branch: tiny, unreduced, k = ±1, general, subnormal results.
    const double ranges[] = {1e-8, 0.34, 1.04, 20, 709.78};
    const double limit = ranges[i % 5];
    double x = values.uniform(-limit, limit);
    if (i % 7 == 0) x = values.uniform(-745.13, -708.4);
    worst = std::max(worst, testing::ulps(exp(x), expl(x)));
  }
  EXPECT_LT(worst, 1.0L);
}

TEST(Exponential, PowSpecialValues) {
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {
      {1.0, kNaN, 1.0},       {kNaN, 0.0, 1.0},
      {kNaN, -0.0, 1.0},      {1.0, kInf, 1.0},
      {kNaN, 1.0, kNaN},      {2.0, kNaN, kNaN},
      {-3.5, 1.0, -3.5},      {-8.0, 1.0 / 3.0, kNaN},
      {-2.0, 3.0, -8.0},      {-2.0, -3.0, -0.125},
      {-2.0, 4.0, 16.0},      {0.0, -2.0, kInf},
      {-0.0, -1.0, -kInf},    {-0.0, -2.0, kInf},
      {-0.0, 3.0, -0.0},      {-0.0, 2.0, 0.0},
      {-0.0, 0.5, 0.0},       {-1.0, kInf, 1.0},
      {-1.0, -kInf, 1.0},     {0.5, kInf, 0.0},
      {0.5, -kInf, kInf},     {2.0, kInf, kInf},
      {-2.0, -kInf, 0.0},     {kInf, -1.0, 0.0},
      {kInf, 0.5, kInf},      {-kInf, 3.0, -kInf},
      {-kInf, -3.0, -0.0},    {-kInf, 2.0, kInf},
      {-kInf, 0.5, kInf},     {2.0, 0.5, 1.4142135623730951},
      {10.0, 2.0, 100.0},     {10.0, 22.0, 1e22},
      {10.0, -3.0, 0.001},    {2.0, 1024.0, kInf},
      {2.0, -1074.0, 5e-324}, {-2.0, 1e300, kInf},               // even, beyond the integer path
      {-2.0, 0x1p60, kInf},   {-0.5, 9007199254740991.0, -0.0},  // odd near 2^53 keeps the sign
  };
  for (const Case& c : cases) {
    expect_same(pow(c.a, c.b), c.expected, "pow(" + show(c.a) + ", " + show(c.b) + ")");
  }
}

TEST(Exponential, PowNearTheEndsOfTheRange) {
  // |a|^|b| overflows while its reciprocal is still a subnormal: no flush to 0.
  EXPECT_EQ(pow(2.0, -1024.0), 0x1p-1024);
  EXPECT_EQ(pow(-2.0, -1023.0), -0x1p-1023);
  EXPECT_NEAR(pow(10.0, -310.0), 1e-310, 1e-323);
  EXPECT_EQ(pow(10.0, -330.0), 0.0);
  // Operands in the last binade: the answers are numbers, not NaN.
  EXPECT_NEAR(pow(1.3407807929942596e154, -2.0), 5.562684646268003e-309, 1e-323);
  EXPECT_EQ(pow(1.0000000000000002, kMax), kInf);
  EXPECT_EQ(pow(0.9999999999999999, kMax), 0.0);
  EXPECT_EQ(pow(0.9999999999999999, -kMax), kInf);
}

TEST(Exponential, PowIsAccurate) {
  testing::Values values(22);
  long double worst_integer = 0, worst_general = 0;
  for (int i = 0; i < 30000; ++i) {
    const double a = values.log_uniform(-20, 20) * (i % 3 == 0 ? -1 : 1);
    double b = std::trunc(values.uniform(-60, 60));
    const bool integer = i % 2 == 0;
    if (!integer) b = a < 0 ? b : values.uniform(-40, 40);
    const long double reference = powl(a, b);
    // Away from the subnormals, on either side of the reciprocal of a negative
    // power, where precision is lost by design.
    if (std::fabs(reference) < 0x1p-1022L || std::fabs(reference) > 0x1p1022L) continue;
    long double& worst = integer ? worst_integer : worst_general;
    worst = std::max(worst, testing::ulps(pow(a, b), reference));
  }
  // The double-double product is rounded once at the end (nearly correct
  // rounding); the general path adds the error of the exponential.
  EXPECT_LT(worst_integer, 0.75L);
  EXPECT_LT(worst_general, 2.0L);
}

}  // namespace
}  // namespace zl::determinism::math
