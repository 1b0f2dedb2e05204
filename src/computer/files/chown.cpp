// chown and chgrp: owners and groups are plain names on the nodes; there is
// no user database to check them against.

#include <array>

#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;

constexpr std::array<shell::LongOption, 3> k_long = {{
    {"recursive", U'R'},
    {"verbose", U'v'},
    {"no-dereference", U'h'},
}};

CommandOutcome fail(shell::ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

struct Ownership {
  std::optional<std::string> owner;
  std::optional<std::string> group;
};

// "user" sets the owner, "user:group" both, ":group" the group only, and
// "user:" the owner and a group of the same name.
Ownership parse_owner(std::string_view command, const std::string& owner_text) {
  if (command == "chgrp") return {std::nullopt, owner_text};
  const size_t colon = owner_text.find(':');
  if (colon == std::string::npos) return {owner_text, std::nullopt};
  std::string before = owner_text.substr(0, colon);
  std::string after = owner_text.substr(colon + 1);
  if (after.empty()) return {before, before};
  if (before.empty()) return {std::nullopt, std::move(after)};
  return {std::move(before), std::move(after)};
}

}  // namespace

CommandOutcome chown_command(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  const std::string_view command = call.lname;
  auto parsed = shell::parse_command_options(command, call.operands, "Rvh", "", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.empty()) {
    return fail(shell::usage_error_result(std::string(command) + ": missing operand"));
  }
  if (operands.size() == 1) {
    return fail(shell::usage_error_result(std::string(command) + ": missing operand after '" +
                                          operands[0] + "'"));
  }
  const bool recursive = parsed->has(U'R');
  const bool verbose = parsed->has(U'v');
  const bool follow = !parsed->has(U'h');
  const Ownership change = parse_owner(command, operands[0]);

  std::string out;
  for (size_t i = 1; i < operands.size(); ++i) {
    std::string path = computer::normalize_path(machine.cwd, operands[i]);
    const auto meta = machine.vfs.metadata(path, false);
    if (!meta) {
      return fail(
          shell::failure_result("cannot access '" + operands[i] + "': No such file or directory"));
    }
    std::vector<std::string> targets;
    if (recursive && meta->is_dir) {
      for (shell::TreeEntry& node : shell::walk_tree(machine, path))
        targets.push_back(std::move(node.path));
    } else {
      targets.push_back(std::move(path));
    }
    for (const std::string& target : targets) {
      if (auto changed = machine.vfs.set_owner(target, change.owner, change.group, machine.user,
                                               call.now, follow);
          !changed) {
        return fail(shell::failure_result("changing ownership of '" + target +
                                          "': " + changed.error().display()));
      }
      if (!verbose) continue;
      const auto now_meta = machine.vfs.metadata(target, false);
      if (!now_meta) return fail(shell::vfs_error_result(now_meta.error()));
      out.append("ownership of '")
          .append(target)
          .append("' retained as ")
          .append(now_meta->owner)
          .append(":")
          .append(now_meta->group)
          .append("\n");
    }
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::files
