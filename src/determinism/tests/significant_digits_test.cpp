#include "determinism/significant_digits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "determinism/tests/accuracy.hpp"

namespace zl::determinism::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SignificantDigits, FixedTexts) {
  struct Case {
    double x;
    std::size_t digits;
    const char* expected;
  };
  const Case cases[] = {
      {0.0, 6, "0"},
      {-0.0, 6, "0"},
      {std::numeric_limits<double>::quiet_NaN(), 6, "NaN"},
      {kInf, 6, "Inf"},
      {-kInf, 6, "-Inf"},
      {1234.5, 6, "1234.5"},
      {100.0, 6, "100"},
      {123456.0, 6, "123456"},
      {1234567.0, 6, "1.23457e+06"},
      {0.00001, 6, "0.00001"},
      {0.000001, 6, "1e-06"},
      {0.5, 6, "0.5"},
      {-0.000123456789, 6, "-0.000123457"},
      {123456.0, 3, "1.23e+05"},
      {0.001234, 3, "0.00123"},
      {9.99, 2, "10"},
      {99.9, 2, "1e+02"},
      {-2.5, 2, "-2.5"},
      {2.5, 1, "2"},  // halfway: to the even digit
      {3.5, 1, "4"},
      {9.5, 1, "1e+01"},
      {0.125, 2, "0.12"},  // exact binary halfway cases
      {0.375, 2, "0.38"},
      {2.675, 3, "2.67"},  // below halfway in binary despite the text
      {0.1, 17, "0.10000000000000001"},
      {1e21, 17, "1e+21"},
      {1e100, 6, "1e+100"},
      {-1.5e-300, 6, "-1.5e-300"},
      {5e-324, 17, "4.9406564584124654e-324"},
      {5e-324, 1, "5e-324"},
      {std::numeric_limits<double>::max(), 17, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::min(), 17, "2.2250738585072014e-308"},
      {9007199254740993.0, 17, "9007199254740992"},
      {12345678901234567.0, 17, "12345678901234568"},
      {1234.5, 0, "1e+03"},              // 0 digits count as 1
      {0.1, 40, "0.10000000000000001"},  // more than 17 count as 17
      {2.0 / 3.0, 40, "0.66666666666666663"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_significant(c.x, c.digits), c.expected) << c.x << " / " << c.digits;
  }
}

// The layout of a digit string d with decimal exponent x, as format_significant
// lays it out, for comparing digits that come from another exact source.
std::string layout(bool negative, std::string d, int x, int precision) {
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string out = negative ? "-" : "";
  if (x >= precision || x < -5) {
    out += d.substr(0, 1);
    if (d.size() > 1) out += "." + d.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", x < 0 ? '-' : '+', std::abs(x));
    return out + exponent;
  }
  if (x < 0) return out + "0." + std::string(-x - 1, '0') + d;
  const std::size_t n = x + 1;
  if (d.size() <= n) return out + d + std::string(n - d.size(), '0');
  return out + d.substr(0, n) + "." + d.substr(n);
}

TEST(SignificantDigits, RoundsExactlyAcrossTheWholeRange) {
  // The C library's %e conversion rounds exactly from the binary value on this
  // host; it checks the digits and the exponent of arbitrary doubles.
  testing::Values values(41);
  for (int i = 0; i < 20000; ++i) {
    double x = values.any_finite();
    if (i % 4 == 0) x = std::nearbyint(values.uniform(-1e6, 1e6)) / 8;  // exact ties
    if (x == 0.0) continue;
    const int precision = 1 + static_cast<int>(values.next() % 17);
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, x);
    std::string s(text);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const std::size_t e = s.find('e');
    std::string digits = s.substr(0, e);
    if (digits.size() > 1) digits.erase(1, 1);  // the decimal point
    const int exponent = std::atoi(s.c_str() + e + 1);
    ASSERT_EQ(format_significant(x, precision), layout(negative, digits, exponent, precision))
        << text << " / " << precision;
  }
}

}  // namespace
}  // namespace zl::determinism::math
