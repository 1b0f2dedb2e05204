#include "computer/datautils/datautils.hpp"

#include <algorithm>
#include <array>

#include "computer/datautils/tools.hpp"

namespace zl::datautils {

namespace {

struct DataTool {
  std::string_view name;
  ToolOutput (*run)(const CommandCall& call);
};

// Sorted by name for the lookup below.
constexpr std::array<DataTool, 10> k_tools{{
    {"base64", run_base64},
    {"cmp", run_cmp},
    {"diff", run_diff},
    {"file", run_file},
    {"hexdump", run_hexdump},
    {"md5sum", run_digest},
    {"od", run_od},
    {"sha1sum", run_digest},
    {"sha256sum", run_digest},
    {"xxd", run_xxd},
}};
static_assert(std::ranges::is_sorted(k_tools, {}, &DataTool::name));

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<ToolOutput> dispatch(const CommandCall& call) {
  const auto it = std::ranges::lower_bound(k_tools, call.name, {}, &DataTool::name);
  if (it == k_tools.end() || it->name != call.name) return std::nullopt;
  return it->run(call);
}

void hex_pairs(std::string_view digits, size_t chunk, std::string& out) {
  if (chunk == 0) return;
  for (size_t pos = 0; pos < digits.size(); pos += chunk) {
    std::string_view piece = digits.substr(pos, chunk);
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) continue;
    unsigned value = 0;
    bool valid = true;
    for (const char c : piece) {
      const int v = hex_value(c);
      if (v < 0 || value > 255) {
        valid = false;
        break;
      }
      value = value * 16 + static_cast<unsigned>(v);
    }
    if (valid && value <= 255) out.push_back(static_cast<char>(value));
  }
}

ToolOutput invalid_skip_error(std::string_view value) {
  return shell::usage_error_result("od: invalid skip '" + std::string(value) + "'");
}

ToolOutput output(std::string text) {
  ToolOutput out;
  out.stdout = std::move(text);
  return out;
}

std::optional<uint64_t> data_number(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  uint64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Checked: a value above 2^64 - 1 is refused, never wrapped.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

std::string_view single_operand(const shell::ParsedOptions& parsed) {
  return parsed.operands.empty() ? shell::k_stdin_operand
                                 : std::string_view(parsed.operands.front());
}

ToolOutput output_too_large(std::string_view tool, uint32_t status) {
  return shell::error_output(std::string(tool) + ": output too large", status);
}

}  // namespace zl::datautils
