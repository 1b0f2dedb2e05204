#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "common/arith.hpp"
#include "common/ascii.hpp"
#include "common/error.hpp"

namespace zl {
namespace {

template <class T>
constexpr T k_max = std::numeric_limits<T>::max();
template <class T>
constexpr T k_min = std::numeric_limits<T>::min();

TEST(Arith, SaturatingStopsAtTheEdgeOfTheType) {
  EXPECT_EQ(saturating_add<int32_t>(k_max<int32_t>, 1), k_max<int32_t>);
  EXPECT_EQ(saturating_add<int32_t>(k_min<int32_t>, -1), k_min<int32_t>);
  EXPECT_EQ(saturating_add<int32_t>(k_max<int32_t>, -1), k_max<int32_t> - 1);
  EXPECT_EQ(saturating_add<uint64_t>(k_max<uint64_t>, 1), k_max<uint64_t>);
  EXPECT_EQ(saturating_sub<int64_t>(k_min<int64_t>, 1), k_min<int64_t>);
  EXPECT_EQ(saturating_sub<int64_t>(k_max<int64_t>, -1), k_max<int64_t>);
  EXPECT_EQ(saturating_sub<uint32_t>(3, 5), 0u);
  EXPECT_EQ(saturating_mul<int32_t>(k_min<int32_t>, -1), k_max<int32_t>);
  EXPECT_EQ(saturating_mul<int32_t>(k_max<int32_t>, -2), k_min<int32_t>);
  EXPECT_EQ(saturating_mul<uint64_t>(uint64_t{1} << 33, uint64_t{1} << 33), k_max<uint64_t>);
  EXPECT_EQ(saturating_mul<int64_t>(-4, 5), -20);

  EXPECT_EQ(checked_add<uint8_t>(200, 55), uint8_t{255});
  EXPECT_EQ(checked_add<uint8_t>(200, 56), std::nullopt);
  EXPECT_EQ(checked_mul<int64_t>(k_min<int64_t>, -1), std::nullopt);

  EXPECT_EQ(saturate_to<int32_t>(int64_t{1} << 40), k_max<int32_t>);
  EXPECT_EQ(saturate_to<int32_t>(-(int64_t{1} << 40)), k_min<int32_t>);
  EXPECT_EQ(saturate_to<uint16_t>(-1), 0);
  EXPECT_EQ(saturate_to<uint32_t>(k_max<uint64_t>), k_max<uint32_t>);
  EXPECT_EQ(saturate_to<int8_t>(uint64_t{100}), 100);
}

TEST(Ascii, OnlyAsciiLettersChangeCase) {
  // Bytes of other scripts (here "É" and "é") pass through untouched.
  EXPECT_EQ(ascii_lower("MiXeD 42 \xc3\x89"), "mixed 42 \xc3\x89");
  EXPECT_EQ(ascii_upper("mixed_@[`{ \xc3\xa9"), "MIXED_@[`{ \xc3\xa9");
  EXPECT_TRUE(equal_ignoring_ascii_case("Mail.TEST", "mail.test"));
  EXPECT_FALSE(equal_ignoring_ascii_case("\xc3\x89", "\xc3\xa9"));
  EXPECT_FALSE(equal_ignoring_ascii_case("ab", "abc"));
  EXPECT_FALSE(equal_ignoring_ascii_case("@", "`"));  // 0x40 and 0x60 are no letters
}

TEST(ErrorCodes, EveryCodeHasItsOwnTextAndReadsBack) {
  std::set<std::string_view> texts;
  for (uint8_t i = 0; i <= static_cast<uint8_t>(ErrorCode::timeout); ++i) {
    const auto code = static_cast<ErrorCode>(i);
    const std::string_view text = to_string(code);
    EXPECT_FALSE(text.empty()) << int{i};
    EXPECT_TRUE(texts.insert(text).second) << text;
    EXPECT_EQ(error_code_from_string(text), code) << text;
  }
  EXPECT_EQ(error_code_from_string("Invalid"), std::nullopt);
  EXPECT_EQ(SimError::with_reason(ErrorCode::denied, "no", "why").display(), "denied: no");
}

TEST(ErrorCodes, TryLeavesANamedResultIntact) {
  const auto twice = [](Result<std::string> named) -> Result<std::string> {
    const std::string first = ZL_TRY(named);
    const std::string second = ZL_TRY(named);
    return first + second;
  };
  EXPECT_EQ(twice(std::string(40, 'x')), Result<std::string>(std::string(80, 'x')));
  EXPECT_EQ(twice(fail(ErrorCode::budget, "spent")).error(),
            SimError::make(ErrorCode::budget, "spent"));
}

}  // namespace
}  // namespace zl
