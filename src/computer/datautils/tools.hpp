#pragma once
// The data tools behind the entry, and the rules they share: one input
// operand, counts and offsets as option values, and the output bound.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "computer/shell/context.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/support.hpp"

namespace zl::datautils {

using shell::CommandCall;
using shell::ToolOutput;

ToolOutput run_digest(const CommandCall& call);  // md5sum, sha1sum, sha256sum
ToolOutput run_od(const CommandCall& call);
ToolOutput run_xxd(const CommandCall& call);
ToolOutput run_hexdump(const CommandCall& call);
ToolOutput run_file(const CommandCall& call);
ToolOutput run_cmp(const CommandCall& call);
ToolOutput run_base64(const CommandCall& call);
ToolOutput run_diff(const CommandCall& call);

// A successful run: the text on standard output, status 0.
ToolOutput output(std::string text);

// A count or offset given to an option: one optional "+" and one or more
// ASCII digits, at most 2^64 - 1.
std::optional<uint64_t> data_number(std::string_view value);

// The single input of od, xxd, hexdump and base64: the first operand, or
// standard input without one.
std::string_view single_operand(const shell::ParsedOptions& parsed);

// Text as bytes and back, without copying.
inline std::string_view as_text(const computer::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// ceil(n / d) for d > 0, without the overflow of (n + d - 1) / d.
inline uint64_t ceil_div(uint64_t n, uint64_t d) { return n / d + (n % d != 0); }

// Output beyond the shell's bound is refused whole rather than cut, so a
// caller never mistakes a partial dump for the complete one.
inline bool too_large(size_t size) { return size > shell::k_max_command_output; }
ToolOutput output_too_large(std::string_view tool, uint32_t status);

}  // namespace zl::datautils
