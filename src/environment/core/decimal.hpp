#pragma once
// Decimal numbers inside interaction ids and similar texts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zl::environment::inline core {

// A decimal number of at most `max`: an optional "+", then at least one
// digit; nothing else.
std::optional<uint64_t> parse_decimal(std::string_view text, uint64_t max);

}  // namespace zl::environment::inline core
