// chmod: sets the permission bits of entries, optionally through whole
// trees, and with -v reports every entry it set. The first failure ends the
// command; what was already changed stays changed.

#include <array>
#include <string>
#include <vector>

#include "computer/path.hpp"
#include "computer/shell/search_commands.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tables.hpp"
#include "computer/shell/walk.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 2> k_chmod_long = {{
    {"recursive", U'R'},
    {"verbose", U'v'},
}};

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// Octal, at least four digits: 0644, 4755.
void append_mode(std::string& out, uint32_t mode) {
  char digits[12];
  size_t used = 0;
  do {
    digits[used++] = static_cast<char>('0' + (mode & 7));
    mode >>= 3;
  } while (mode != 0);
  for (size_t i = used; i < 4; ++i) out += '0';
  while (used > 0) out += digits[--used];
}

struct Item {
  std::string path;
  bool is_dir = false;
};

}  // namespace

CommandOutcome chmod_command(const CommandCall& call) {
  auto parsed = parse_command_options("chmod", call.operands, "Rv", "", k_chmod_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.size() < 2) return fail(usage_error_result("chmod: missing operand"));
  auto mode = parse_mode(operands[0]);
  if (!mode) return fail(std::move(mode.error()));
  const bool recursive = parsed->has(U'R');
  const bool verbose = parsed->has(U'v');

  computer::Computer& machine = call.machine;
  std::string out;
  for (size_t k = 1; k < operands.size(); ++k) {
    const std::string& operand = operands[k];
    const std::string path = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(path, false);
    if (!meta) {
      return fail(failure_result("cannot access '" + operand + "': No such file or directory"));
    }
    std::vector<Item> items;
    if (recursive && meta->is_dir) {
      for (TreeEntry& entry : walk_tree(machine, path)) {
        items.push_back(Item{std::move(entry.path), entry.is_dir});
      }
    } else {
      items.push_back(Item{path, meta->is_dir});
    }
    for (const Item& item : items) {
      const auto current = machine.vfs.metadata(item.path, false);
      if (!current) return fail(vfs_error_result(current.error()));
      const uint32_t old_mode = current->mode & 07777u;
      const uint32_t new_mode = apply_mode(*mode, old_mode, item.is_dir) & 07777u;
      if (auto stored =
              machine.vfs.set_mode(item.path, static_cast<uint16_t>(new_mode), machine.user);
          !stored) {
        return fail(vfs_error_result(stored.error()));
      }
      if (verbose) {
        out.append("mode of '").append(item.path).append("' changed from ");
        append_mode(out, old_mode);
        out += " to ";
        append_mode(out, new_mode);
        out += '\n';
      }
    }
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
