// umask: shows or sets the permission bits that new files and directories
// of the machine do not get.

#include <array>

#include "computer/files/listing_tools.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tables.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;

constexpr std::array<shell::LongOption, 2> k_long = {{
    {"symbolic", U'S'},
    {"portable", U'p'},
}};

CommandOutcome fail(shell::ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// What each class keeps: u=rwx,g=rx,o=rx for a umask of 022.
std::string symbolic_umask(uint32_t umask) {
  const uint32_t kept = ~umask & 0777;
  std::string out;
  constexpr std::array<char, 3> k_classes = {'u', 'g', 'o'};
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) out += ',';
    const uint32_t bits = kept >> (6 - 3 * i) & 7;
    out += k_classes[i];
    out += '=';
    if ((bits & 4) != 0) out += 'r';
    if ((bits & 2) != 0) out += 'w';
    if ((bits & 1) != 0) out += 'x';
  }
  return out;
}

}  // namespace

CommandOutcome umask_command(const shell::CommandCall& call) {
  computer::Vfs& vfs = call.machine.vfs;
  auto parsed = shell::parse_command_options("umask", call.operands, "Sp", "", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) {
    std::string value;
    if (parsed->has(U'S')) {
      value = symbolic_umask(vfs.umask);
    } else {
      value = "0000";
      uint32_t bits = vfs.umask & 0777;
      for (size_t i = 4; i-- > 0; bits >>= 3) value[i] = static_cast<char>('0' + (bits & 7));
    }
    return CommandOutcome::output((parsed->has(U'p') ? "umask " : "") + value + "\n");
  }
  // Only the first operand counts.
  const std::string& operand = parsed->operands[0];
  const bool numeric = operand.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    uint32_t value = 0;
    bool valid = !operand.empty();
    for (const char c : operand) {
      // Checked: refused as soon as it passes 0o777, long before overflow.
      value = value * 8 + static_cast<uint32_t>(c - '0');
      if (c > '7' || value > 0777) {
        valid = false;
        break;
      }
    }
    if (!valid) {
      return fail(shell::usage_error_result("umask: '" + operand + "': invalid octal number"));
    }
    vfs.umask = static_cast<uint16_t>(value);
    return CommandOutcome::output({});
  }
  const auto mode = shell::parse_mode(operand);
  if (!mode) {
    return fail(shell::usage_error_result("umask: '" + operand + "': invalid symbolic mode"));
  }
  const uint32_t kept = shell::apply_mode(*mode, ~uint32_t{vfs.umask} & 0777, false);
  vfs.umask = static_cast<uint16_t>(~kept & 0777);
  return CommandOutcome::output({});
}

}  // namespace zl::files
