#include "computer/files/display.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zl::files {
namespace {

TEST(Display, HumanSizeUnitsAndRounding) {
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "0"},
      {512, "512"},
      {1023, "1023"},
      {1024, "1.0K"},
      {1536, "1.5K"},
      {10188, "9.9K"},
      {10189, "10K"},
      {10240, "10K"},
      {10241, "11K"},
      {1048575, "1024K"},
      {1048576, "1.0M"},
      {uint64_t{8} << 30, "8.0G"},
      {uint64_t{64} << 30, "64G"},
      {uint64_t{1} << 50, "1.0P"},
      // Past P the unit stays P however large the number gets.
      {UINT64_MAX, "16384P"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(human_size(bytes), text) << bytes;
}

TEST(Display, CivilTimeOfWorldTimes) {
  const CivilTime start = civil_time(0);
  EXPECT_EQ(start, (CivilTime{2026, 9, 17, 9, 0, 0, 0, 4, 1789635600}));
  EXPECT_EQ(weekday_name(start.weekday), "Thursday");

  const CivilTime later = civil_time(90'000'000'000);
  EXPECT_EQ(later, (CivilTime{2026, 9, 18, 10, 0, 0, 0, 5, 1789725600}));
  EXPECT_EQ(weekday_abbrev(later.weekday), "Fri");

  const CivilTime fraction = civil_time(1'500'000);
  EXPECT_EQ(fraction.second, 1u);
  EXPECT_EQ(fraction.microsecond, 500'000u);

  // Across a year end and a leap day.
  EXPECT_EQ(date_time_text(uint64_t{105} * 86400 * 1000000 - 1), "2026-12-31 08:59:59");
  EXPECT_EQ(date_time_text(uint64_t{530} * 86400 * 1000000), "2028-02-29 09:00:00");
  EXPECT_EQ(month_name(9), "September");
  EXPECT_EQ(month_abbrev(12), "Dec");
  EXPECT_EQ(month_abbrev(13), "");
}

}  // namespace
}  // namespace zl::files
