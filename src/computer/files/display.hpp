#pragma once
// Byte counts and world times as the machine's commands show them: short
// human sizes (512, 1.5K, 64G) and the UTC calendar time of the wall clock.

#include <cstdint>
#include <string>
#include <string_view>

namespace zl::files {

// The wall clock reads world time 0 as 2026-09-17 09:00:00 UTC.
inline constexpr int64_t k_epoch_unix_seconds = 1789635600;

// A byte count with at most one decimal and a unit of K, M, G, T or P
// (powers of 1024): 1023, 1.0K, 9.9K, 10K, 1024K, 1.0M.
std::string human_size(uint64_t bytes);

struct CivilTime {
  int64_t year = 0;
  uint32_t month = 1;  // 1-12
  uint32_t day = 1;    // 1-31
  uint32_t hour = 0;
  uint32_t minute = 0;
  uint32_t second = 0;
  uint32_t microsecond = 0;
  uint32_t weekday = 0;  // 0 = Sunday
  int64_t unix_seconds = 0;
  bool operator==(const CivilTime&) const = default;
};

// The UTC calendar date and time of a world time in microseconds.
CivilTime civil_time(uint64_t world_us);

// "Sunday" ... "Saturday", "Sun" ... "Sat"; "January" ... "December",
// "Jan" ... "Dec". Out-of-range numbers give the empty text.
std::string_view weekday_name(uint32_t weekday);
std::string_view weekday_abbrev(uint32_t weekday);
std::string_view month_name(uint32_t month);
std::string_view month_abbrev(uint32_t month);

// "YYYY-MM-DD HH:MM:SS" of a world time (year padded to four digits).
std::string date_time_text(uint64_t world_us);

}  // namespace zl::files
