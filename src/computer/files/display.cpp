#include "computer/files/display.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "common/civil.hpp"

namespace zl::files {

namespace {

constexpr std::array<std::string_view, 7> k_weekdays = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> k_months = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

void append_padded(std::string& out, uint64_t value, size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string human_size(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes);
  constexpr std::string_view k_units = "KMGTP";
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < k_units.size()) {
    value /= 1024.0;
    ++unit;
  }
  std::string out;
  if (value < 9.95) {
    // to_chars rounds correctly and ignores the C locale.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    out.assign(buffer.data(), result.ptr);
  } else {
    out = std::to_string(static_cast<uint64_t>(std::ceil(value)));
  }
  out += k_units[unit];
  return out;
}

CivilTime civil_time(uint64_t world_us) {
  CivilTime t;
  // Unix seconds of any u64 world time fit in i64: at most 1.9e13 + 1.8e9.
  const int64_t s = static_cast<int64_t>(world_us / 1000000) + k_epoch_unix_seconds;
  t.unix_seconds = s;
  t.microsecond = static_cast<uint32_t>(world_us % 1000000);
  const int64_t d = s / 86400;
  const int64_t r = s % 86400;
  t.hour = static_cast<uint32_t>(r / 3600);
  t.minute = static_cast<uint32_t>(r % 3600 / 60);
  t.second = static_cast<uint32_t>(r % 60);
  t.weekday = static_cast<uint32_t>((d + 4) % 7);
  const CivilDate date = civil_from_days(d);
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  return t;
}

std::string_view weekday_name(uint32_t weekday) {
  return weekday < k_weekdays.size() ? k_weekdays[weekday] : std::string_view();
}
std::string_view weekday_abbrev(uint32_t weekday) { return weekday_name(weekday).substr(0, 3); }
std::string_view month_name(uint32_t month) {
  return month >= 1 && month <= k_months.size() ? k_months[month - 1] : std::string_view();
}
std::string_view month_abbrev(uint32_t month) { return month_name(month).substr(0, 3); }

std::string date_time_text(uint64_t world_us) {
  const CivilTime t = civil_time(world_us);
  std::string out;
  out.reserve(19);
  append_padded(out, static_cast<uint64_t>(t.year), 4);
  out += '-';
  append_padded(out, t.month, 2);
  out += '-';
  append_padded(out, t.day, 2);
  out += ' ';
  append_padded(out, t.hour, 2);
  out += ':';
  append_padded(out, t.minute, 2);
  out += ':';
  append_padded(out, t.second, 2);
  return out;
}

}  // namespace zl::files
