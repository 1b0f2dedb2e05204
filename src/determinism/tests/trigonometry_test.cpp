#include "determinism/trigonometry.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "determinism/tests/accuracy.hpp"

namespace zl::determinism::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kPio2 = 1.5707963267948966;
constexpr double kPio4 = 0.7853981633974483;
constexpr double kThreePio4 = 2.356194490192345;

using testing::expect_same;
using testing::show;

TEST(Trigonometry, OutsideTheReductionRangeIsNaN) {
  for (double x : {kNaN, kInf, -kInf, 134217728.0, -134217728.0, 1e300}) {
    expect_same(sin(x), kNaN, "sin " + show(x));
    expect_same(cos(x), kNaN, "cos " + show(x));
    expect_same(tan(x), kNaN, "tan " + show(x));
  }
  // The largest integer below the limit is still reduced.
  for (double x : {134217727.0, -134217727.0}) {
    EXPECT_LE(std::fabs(sin(x)), 1.0) << x;
    EXPECT_LE(std::fabs(cos(x)), 1.0) << x;
    EXPECT_NEAR(sin(x), sinl(x), 1e-7) << x;
    EXPECT_NEAR(cos(x), cosl(x), 1e-7) << x;
  }
}

TEST(Trigonometry, FixedValues) {
  struct Case {
    const char* name;
    double (*f)(double);
    double x;
    double expected;
  };
  const Case cases[] = {
      {"sin", sin, 0.0, 0.0},          {"sin", sin, -0.0, -0.0},
      {"cos", cos, 0.0, 1.0},          {"cos", cos, -0.0, 1.0},
      {"tan", tan, -0.0, -0.0},        {"sin", sin, 1e-300, 1e-300},
      {"asin", asin, 1.0, kPio2},      {"asin", asin, -1.0, -kPio2},
      {"asin", asin, -0.0, -0.0},      {"asin", asin, 1.0000000000000002, kNaN},
      {"asin", asin, kNaN, kNaN},      {"acos", acos, 1.0, 0.0},
      {"acos", acos, -1.0, kPi},       {"acos", acos, 2.0, kNaN},
      {"acos", acos, -kInf, kNaN},     {"atan", atan, 0x1p-30, 0x1p-30},
      {"atan", atan, -0.0, -0.0},      {"atan", atan, kInf, kPio2},
      {"atan", atan, -0x1p66, -kPio2}, {"atan", atan, 1.0, kPio4},
      {"atan", atan, kNaN, kNaN},
  };
  for (const Case& c : cases)
    expect_same(c.f(c.x), c.expected, std::string(c.name) + " " + show(c.x));
}

TEST(Trigonometry, Atan2Quadrants) {
  struct Case {
    double y, x, expected;
  };
  const Case cases[] = {
      {0.0, -0.0, kPi},      {-0.0, -0.0, -kPi},        {0.0, 0.0, 0.0},
      {-0.0, 0.0, -0.0},     {-0.0, 5.0, -0.0},         {0.0, -5.0, kPi},
      {1.0, 0.0, kPio2},     {-1.0, -0.0, -kPio2},      {kInf, 3.0, kPio2},
      {-kInf, -3.0, -kPio2}, {kInf, -kInf, kThreePio4}, {-kInf, kInf, -kPio4},
      {-1.0, -kInf, -kPi},   {1.0, -kInf, kPi},         {-1.0, kInf, -0.0},
      {1.0, 1.0, kPio4},     {-1.0, -1.0, -kThreePio4}, {kNaN, 1.0, kNaN},
      {1.0, kNaN, kNaN},     {1e300, 1e-300, kPio2},    {1e-300, -1e300, kPi},
  };
  for (const Case& c : cases) {
    expect_same(atan2(c.y, c.x), c.expected, "atan2(" + show(c.y) + ", " + show(c.x) + ")");
  }
}

TEST(Trigonometry, OddFunctionsAreSymmetricBitForBit) {
  testing::Values values(31);
  for (int i = 0; i < 20000; ++i) {
    const double x = values.log_uniform(-40, 26.9);
    ASSERT_EQ(sin(-x), -sin(x)) << show(x);
    ASSERT_EQ(cos(-x), cos(x)) << show(x);
    ASSERT_EQ(tan(-x), -tan(x)) << show(x);
    ASSERT_EQ(atan(-x), -atan(x)) << show(x);
    const double u = std::fmod(x, 1.0);
    ASSERT_EQ(asin(-u), -asin(u)) << show(u);
  }
}

TEST(Trigonometry, WithinOneUlpOverTheAccurateRange) {
  // Up to 2^20·π/2 the reduction multiplies n by the 33-bit pieces of π/2
  // exactly; beyond that the first product rounds and only absolute accuracy
  // remains (see OutsideTheReductionRangeIsNaN).
  testing::Values values(32);
  long double worst_sin = 0, worst_cos = 0, worst_tan = 0;
  for (int i = 0; i < 30000; ++i) {
    const double x = i % 2 == 0 ? values.uniform(-7, 7) : values.log_uniform(-30, 20.6);
    worst_sin = std::max(worst_sin, testing::ulps(sin(x), sinl(x)));
    worst_cos = std::max(worst_cos, testing::ulps(cos(x), cosl(x)));
    worst_tan = std::max(worst_tan, testing::ulps(tan(x), tanl(x)));
  }
  EXPECT_LT(worst_sin, 1.0L);
  EXPECT_LT(worst_cos, 1.0L);
  EXPECT_LT(worst_tan, 2.0L);
}

TEST(Trigonometry, InversesWithinOneUlp) {
  testing::Values values(33);
  long double worst_atan = 0, worst_asin = 0, worst_acos = 0, worst_atan2 = 0;
  for (int i = 0; i < 30000; ++i) {
    // Each reference point of the arctangent table, and beyond 2^66.
    const double x =
        (i % 2 == 0 ? values.uniform(-3, 3) : values.log_uniform(-30, 70)) * (i % 3 == 0 ? -1 : 1);
    worst_atan = std::max(worst_atan, testing::ulps(atan(x), atanl(x)));
    const double u = values.uniform(-1, 1);
    worst_asin = std::max(worst_asin, testing::ulps(asin(u), asinl(u)));
    worst_acos = std::max(worst_acos, testing::ulps(acos(u), acosl(u)));
    const double y = values.uniform(-1, 1) * values.log_uniform(-20, 20);
    worst_atan2 = std::max(worst_atan2, testing::ulps(atan2(y, x), atan2l(y, x)));
  }
  EXPECT_LT(worst_atan, 1.0L);
  // Both go through a quotient and a square root before the arctangent.
  EXPECT_LT(worst_asin, 2.0L);
  EXPECT_LT(worst_acos, 2.0L);
  EXPECT_LT(worst_atan2, 2.0L);
}

}  // namespace
}  // namespace zl::determinism::math
