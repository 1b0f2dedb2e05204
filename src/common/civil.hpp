#pragma once
// Proleptic Gregorian calendar dates from day counts, for every command and
// record that shows a date of the simulated wall clock.

#include <cstdint>

namespace zl {

struct CivilDate {
  int64_t year = 1970;
  uint32_t month = 1;  // 1-12
  uint32_t day = 1;    // 1-31
  bool operator==(const CivilDate&) const = default;
};

// The date `days` days after 1970-01-01 (negative counts go before it).
CivilDate civil_from_days(int64_t days);

}  // namespace zl
