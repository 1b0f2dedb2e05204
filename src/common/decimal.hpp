#pragma once
// Unsigned decimal numbers in texts: interaction ids, command operands.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zl {

// A decimal number of at most `max`: an optional "+", then at least one
// digit; nothing else.
std::optional<uint64_t> parse_decimal(std::string_view text,
                                      uint64_t max = std::numeric_limits<uint64_t>::max());

}  // namespace zl
