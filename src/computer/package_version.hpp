#pragma once
// Package version texts read as number lists, and the constraint language
// packages use to name the versions they accept (^1.2, >=2 <3, 1.x || 2.x).

#include <cstdint>
#include <string_view>
#include <vector>

namespace zl::computer::packages {

// Leading lower-case "v"s dropped, split at every ".", each part up to its
// first "-" read as a decimal u64 (one leading "+" allowed; anything else,
// or an overflow, reads as 0). Never empty. Keys compare lexicographically.
std::vector<uint64_t> parse_version(std::string_view text);

// Whether version a is the greater: the number lists compared element by
// element, a longer list greater than its own prefix ("1.2.0" > "1.2",
// "1.10" > "1.9"; "v1.2", "1.2" and "1.2-rc1" are all equal).
bool version_greater(std::string_view a, std::string_view b);

// Whether the version matches a pattern of "."-separated parts: a part "*"
// or "x" matches any part, every other part must be the same text. Only as
// many parts as the shorter side has are compared, so "1.x" matches "1"
// and "1.2.3".
bool wildcard_matches(std::string_view pattern, std::string_view version);

// Whether the version meets the constraint: "||" alternatives, then
// white-space separated conjunctions, then one operator (~ ^ >= <= > = <),
// a wildcard pattern (* or x parts) or an exact key. Empty, "*" and "latest"
// accept everything.
bool version_matches(std::string_view version, std::string_view constraint);

}  // namespace zl::computer::packages
