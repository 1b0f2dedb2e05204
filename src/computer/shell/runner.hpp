#pragma once
// The one entry through which a line of shell text runs on a machine.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "computer/computer.hpp"
#include "computer/shell/exec.hpp"

namespace zl::shell {

inline constexpr size_t k_max_line_bytes = 65536;

// Never fails: every refusal comes back inside the result. Lines run from
// inside this one (through the host it lends on) share its nest budget.
ExecResult run_command_line(computer::Computer& machine, std::string_view line, uint64_t now,
                            KernelHost& host, uint32_t depth, std::optional<std::string> stdin);

// "1.5" -> 1500000 microseconds; at most six decimal places, no units.
std::expected<uint64_t, std::string> parse_duration(std::string_view text);

}  // namespace zl::shell
