// touch: creates missing files and sets access and modification times to
// now, to a reference file's times, or to a date (-d) or stamp (-t). The
// wall clock cannot show a time before the world began.

#include <array>
#include <expected>

#include "computer/files/display.hpp"
#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;
using shell::ToolOutput;

constexpr std::array<shell::LongOption, 4> k_long = {{
    {"no-create", U'c'},
    {"date", U'd'},
    {"reference", U'r'},
    {"no-dereference", U'h'},
}};

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

ToolOutput invalid_date() {
  return shell::usage_error_result("touch: timestamp is not a valid date");
}
ToolOutput before_epoch() {
  return shell::usage_error_result(
      "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be "
      "represented");
}
ToolOutput unsupported_date(std::string_view date) {
  return shell::usage_error_result("touch: unsupported -d date `" + std::string(date) +
                                   "`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]");
}
ToolOutput unsupported_stamp(std::string_view stamp) {
  return shell::usage_error_result("touch: unsupported -t stamp `" + std::string(stamp) + "`");
}

bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Unsigned decimal digits that fit in 63 bits.
std::optional<int64_t> read_digits(std::string_view text) {
  if (!all_digits(text)) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    const int64_t digit = c - '0';
    if (value > (INT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A decimal with an optional "+" or "-" sign.
std::optional<int64_t> read_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto value = read_digits(text);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

// The world time of a UTC calendar time; a day past the month's end runs
// into the next month.
std::expected<uint64_t, ToolOutput> touch_time(int64_t year, int64_t month, int64_t day,
                                               int64_t hour, int64_t minute, int64_t second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return std::unexpected(invalid_date());
  }
  if (year < 0) return std::unexpected(before_epoch());
  auto time = shell::timestamp_from_civil(
      static_cast<uint64_t>(year), static_cast<uint64_t>(month), static_cast<uint64_t>(day),
      static_cast<uint64_t>(hour), static_cast<uint64_t>(minute), static_cast<uint64_t>(second));
  if (!time) return std::unexpected(std::move(time.error()));
  return static_cast<uint64_t>(*time);
}

// "@SECONDS" counts seconds since 1970-01-01 00:00:00 UTC, like the
// calendar form; anything before the world's epoch cannot be shown.
std::expected<uint64_t, ToolOutput> epoch_date(std::string_view date) {
  std::string_view rest = date.substr(1);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (!all_digits(rest)) return std::unexpected(unsupported_date(date));
  if (negative) return std::unexpected(before_epoch());
  const auto seconds = read_digits(rest);
  if (!seconds) return std::unexpected(invalid_date());
  if (*seconds < k_epoch_unix_seconds) return std::unexpected(before_epoch());
  const int64_t since = *seconds - k_epoch_unix_seconds;
  if (since > INT64_MAX / 1000000) return std::unexpected(invalid_date());
  return static_cast<uint64_t>(since) * 1000000;
}

std::expected<uint64_t, ToolOutput> parse_date(std::string_view date) {
  if (date.starts_with('@')) return epoch_date(date);
  const size_t cut = date.find_first_of(" T");
  const std::string_view day_part = date.substr(0, cut);
  std::string_view time_part =
      cut == std::string_view::npos ? std::string_view("00:00:00") : date.substr(cut + 1);
  while (!time_part.empty() && time_part.back() == 'Z') time_part.remove_suffix(1);
  const std::vector<std::string_view> ymd = split(day_part, '-');
  const std::vector<std::string_view> hms = split(time_part, ':');
  if (ymd.size() != 3 || hms.size() < 2 || hms.size() > 3) {
    return std::unexpected(unsupported_date(date));
  }
  std::array<int64_t, 6> fields{};
  for (size_t i = 0; i < 3; ++i) {
    const auto value = read_signed(ymd[i]);
    if (!value) return std::unexpected(unsupported_date(date));
    fields[i] = *value;
  }
  for (size_t i = 0; i < hms.size(); ++i) {
    const auto value = read_signed(hms[i]);
    if (!value) return std::unexpected(unsupported_date(date));
    fields[3 + i] = *value;
  }
  return touch_time(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

// [[CC]YY]MMDDhhmm[.ss]; eight digits mean the year 2026.
std::expected<uint64_t, ToolOutput> parse_stamp(std::string_view stamp) {
  const size_t dot = stamp.find('.');
  const std::string_view main = stamp.substr(0, dot);
  int64_t second = 0;
  if (dot != std::string_view::npos) {
    std::string_view seconds = stamp.substr(dot + 1);
    if (seconds.starts_with('+')) seconds.remove_prefix(1);
    const auto value = read_digits(seconds);
    if (!value) return std::unexpected(unsupported_stamp(stamp));
    second = *value;
  }
  if (!all_digits(main) || (main.size() != 8 && main.size() != 10 && main.size() != 12)) {
    return std::unexpected(unsupported_stamp(stamp));
  }
  const auto field = [&](size_t at, size_t length) {
    return *read_digits(main.substr(at, length));
  };
  int64_t year = 2026;
  size_t at = 0;
  if (main.size() == 10) {
    year = 2000 + field(0, 2);
    at = 2;
  } else if (main.size() == 12) {
    year = field(0, 4);
    at = 4;
  }
  return touch_time(year, field(at, 2), field(at + 2, 2), field(at + 4, 2), field(at + 6, 2),
                    second);
}

}  // namespace

CommandOutcome touch_command(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  auto parsed = shell::parse_command_options("touch", call.operands, "acmh", "dtr", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) return fail(shell::usage_error_result("touch: missing operand"));
  const bool no_create = parsed->has(U'c');
  const bool follow = !parsed->has(U'h');
  const bool only_access = parsed->has(U'a') && !parsed->has(U'm');
  const bool only_modify = parsed->has(U'm') && !parsed->has(U'a');

  uint64_t accessed = call.now;
  uint64_t modified = call.now;
  if (const auto reference = parsed->value(U'r')) {
    const auto meta =
        machine.vfs.metadata(computer::normalize_path(machine.cwd, *reference), false);
    if (!meta) {
      return fail(
          shell::failure_result("cannot stat '" + *reference + "': No such file or directory"));
    }
    accessed = meta->accessed;
    modified = meta->modified;
  }
  std::optional<uint64_t> explicit_time;
  if (const auto date = parsed->value(U'd')) {
    auto time = parse_date(*date);
    if (!time) return fail(std::move(time.error()));
    explicit_time = *time;
  } else if (const auto stamp = parsed->value(U't')) {
    auto time = parse_stamp(*stamp);
    if (!time) return fail(std::move(time.error()));
    explicit_time = *time;
  }
  if (explicit_time) accessed = modified = *explicit_time;

  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    if (!machine.vfs.resolve(path, true)) {
      if (no_create) continue;
      if (auto made =
              machine.vfs.write_file(path, {}, machine.user, explicit_time.value_or(call.now));
          !made) {
        return fail(shell::vfs_error_result(made.error()));
      }
    }
    if (auto meta = machine.vfs.metadata(path, false); !meta) {
      return fail(shell::vfs_error_result(meta.error()));
    }
    // A time that is not to change is left alone, so that -a or -m through
    // a link never copies the link's own time onto its target.
    const std::optional<uint64_t> new_access =
        only_modify ? std::nullopt : std::optional<uint64_t>(accessed);
    const std::optional<uint64_t> new_modify =
        only_access ? std::nullopt : std::optional<uint64_t>(modified);
    if (auto set =
            machine.vfs.set_times(path, new_access, new_modify, machine.user, call.now, follow);
        !set) {
      return fail(shell::vfs_error_result(set.error()));
    }
  }
  return CommandOutcome::output({});
}

}  // namespace zl::files
