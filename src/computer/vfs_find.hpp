#pragma once
// File-system helpers of the find command: its numeric test arguments and
// its diagnostic line for a path it could not visit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "computer/fs_errors.hpp"

namespace zl::computer::find {

// N, +N and -N: exactly, more than and less than N units.
struct Exactly {
  uint64_t value = 0;
  bool operator==(const Exactly&) const = default;
};
struct MoreThan {
  uint64_t value = 0;
  bool operator==(const MoreThan&) const = default;
};
struct LessThan {
  uint64_t value = 0;
  bool operator==(const LessThan&) const = default;
};
using NumericArg = std::variant<Exactly, MoreThan, LessThan>;

// The argument of a size or time test; the error is the usage message
// "find: `<test>' expects a number, got `<text>'", which the shell reports
// as a usage error (exit status 2, nothing on standard output).
std::expected<NumericArg, std::string> parse_numeric_arg(std::string_view text,
                                                         std::string_view test);

// Appends "find: '<path>': <standard text of the error kind>".
void error_line(std::vector<std::string>& lines, std::string_view path, VfsError::Kind kind);

}  // namespace zl::computer::find
