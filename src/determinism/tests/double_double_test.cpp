#include "determinism/double_double.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "determinism/tests/accuracy.hpp"

namespace zl::determinism::math {
namespace {

// Significant bits between the leading and the trailing set bit.
int significant_bits(double v) {
  if (v == 0) return 0;
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  return 53 - std::countr_zero(mantissa);
}

TEST(DoubleDouble, SplitIsExactWithShortHighHalf) {
  const double cases[] = {
      1.0,
      -1.0 / 3.0,
      0.1,
      123456789.123,
      1e300,
      -1e300,
      0x1p996,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(),
      5e-324,
      0x1.fffffffffffffp995,
      0x1.ffffffp1023,
      0x1.fffffefp1023,
      -0x1.ffffffffffffep1023,
  };
  for (double x : cases) {
    const auto [hi, lo] = split(x);
    EXPECT_EQ(hi + lo, x) << x;
    EXPECT_LE(significant_bits(hi), 26) << x;
    EXPECT_LE(significant_bits(lo), 27) << x;
  }
}

TEST(DoubleDouble, SplitOfNonFiniteValuesReturns) {
  // An infinity cannot be split; what matters is that it comes back at all.
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    const auto [hi, lo] = split(x);
    EXPECT_TRUE(std::isnan(hi) && std::isnan(lo)) << x;
  }
}

#ifdef __SIZEOF_FLOAT128__
using Quad = __float128;

TEST(DoubleDouble, TwoProductRecoversTheExactProduct) {
  testing::Values values(1);
  for (int i = 0; i < 2000; ++i) {
    // Kept where neither the product nor its error leaves the normal range.
    const double a = values.uniform(-1, 1) * values.log_uniform(-250, 250);
    const double b = values.uniform(-1, 1) * values.log_uniform(-250, 250);
    const auto [p, e] = two_product(a, b);
    ASSERT_EQ(p, a * b);
    ASSERT_TRUE(static_cast<Quad>(a) * b == static_cast<Quad>(p) + e) << a << " * " << b;
  }
  // Near the top of the range the split scales down, and in the last binade
  // its high half would round up to 2^1024; the error must stay exact.
  for (double big : {0x1.fffffffffffffp1000, 0x1.ffffffp1023, 0x1.ffffffffffffep1023,
                     -std::numeric_limits<double>::max()}) {
    for (double small : {0x1.0000000000001p-10, 0x1.fffffffffffffp-1, -0x1.5555555555555p-2}) {
      const auto [p, e] = two_product(big, small);
      EXPECT_TRUE(std::isfinite(e));
      EXPECT_TRUE(static_cast<Quad>(big) * small == static_cast<Quad>(p) + e)
          << big << " " << small;
    }
  }
  EXPECT_EQ(two_product(1e300, 1e300).hi, std::numeric_limits<double>::infinity());
  EXPECT_EQ(two_product(1e300, 1e300).lo, 0.0);
}

TEST(DoubleDouble, ProductAndReciprocalCarryAboutDoubleThePrecision) {
  testing::Values values(2);
  for (int i = 0; i < 2000; ++i) {
    const DoubleDouble a = two_product(values.uniform(1, 2), values.log_uniform(-40, 40));
    const DoubleDouble b = two_product(values.uniform(1, 2), values.log_uniform(-40, 40));
    const Quad qa = static_cast<Quad>(a.hi) + a.lo;
    const Quad qb = static_cast<Quad>(b.hi) + b.lo;

    const DoubleDouble m = dd_mul(a, b);
    const Quad exact = qa * qb;
    const Quad m_err = (static_cast<Quad>(m.hi) + m.lo - exact) / exact;
    ASSERT_LT(static_cast<double>(m_err < 0 ? -m_err : m_err), 0x1p-100);
    ASSERT_LE(std::fabs(m.lo), std::ldexp(std::fabs(m.hi), -53));

    const DoubleDouble r = dd_recip(a);
    const Quad r_err = (static_cast<Quad>(r.hi) + r.lo) * qa - 1;
    ASSERT_LT(static_cast<double>(r_err < 0 ? -r_err : r_err), 0x1p-100);
    ASSERT_LE(std::fabs(r.lo), std::ldexp(std::fabs(r.hi), -53));
  }
}
#endif

TEST(DoubleDouble, OverflowingProductStopsAtTheInfinity) {
  const DoubleDouble huge{1e200, 1e183};
  EXPECT_EQ(dd_mul(huge, huge), (DoubleDouble{std::numeric_limits<double>::infinity(), 0.0}));
}

}  // namespace
}  // namespace zl::determinism::math

namespace zl::determinism::math {
namespace {

TEST(DoubleDouble, TopBinadeOperandsGiveNumbers) {
  // The high half of these values would round up past the largest double.
  const double top = 0x1.ffffffffffffep1023;
  const DoubleDouble half = dd_mul({top, 0.0}, {0.5, 0.0});
  EXPECT_EQ(half, (DoubleDouble{0x1.ffffffffffffep1022, 0.0}));
  const DoubleDouble r = dd_recip({top, 0.0});
  EXPECT_EQ(r.hi, 1.0 / top);
  EXPECT_TRUE(std::isfinite(r.lo));
}

}  // namespace
}  // namespace zl::determinism::math
