#include "common/civil.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace zl {
namespace {

TEST(CivilFromDays, DatesAroundLeapDaysErasAndTheEpoch) {
  struct Case {
    int64_t days;
    CivilDate date;
  };
  const Case cases[] = {
      {0, {1970, 1, 1}},       {-1, {1969, 12, 31}},
      {20713, {2026, 9, 17}},                           // the simulated wall clock's first day
      {11016, {2000, 2, 29}},                           // a leap day of a 400-year year
      {11017, {2000, 3, 1}},   {-25508, {1900, 3, 1}},  // 1900 has no leap day
      {-25509, {1900, 2, 28}}, {-719468, {0, 3, 1}},    // the start of an era
      {-719469, {0, 2, 29}},   {2932896, {9999, 12, 31}},
  };
  for (const Case& c : cases) EXPECT_EQ(civil_from_days(c.days), c.date) << c.days;
}

}  // namespace
}  // namespace zl
