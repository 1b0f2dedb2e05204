// rm and remove-item. Nothing prompts: -i answers "no" to everything.

#include <array>

#include "computer/files/copy_commands.hpp"
#include "computer/files/plan.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::LongOption, 5> k_rm_long = {{
    {"recursive", U'r'},
    {"force", U'f'},
    {"dir", U'd'},
    {"interactive", U'i'},
    {"verbose", U'v'},
}};

shell::CommandOutcome cannot_remove(std::string_view operand, std::string_view why) {
  return shell::CommandOutcome::finished(
      shell::failure_result("cannot remove '" + std::string(operand) + "': " + std::string(why)));
}

}  // namespace

shell::CommandOutcome run_rm(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  const std::vector<std::string> args = shell::map_winshell_switches(call.operands);
  auto parsed = shell::parse_command_options("rm", args, "rRfdiv", "", k_rm_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));
  const bool recursive = parsed->has(U'r') || parsed->has(U'R');
  const bool force = parsed->has(U'f');
  const bool empty_dirs = parsed->has(U'd');
  const bool verbose = parsed->has(U'v');

  if (parsed->operands.empty()) {
    if (force) return shell::CommandOutcome::output({});
    return shell::CommandOutcome::finished(shell::usage_error_result("rm: missing operand"));
  }
  if (parsed->has(U'i')) return shell::CommandOutcome::output({});

  OutputLines out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(path, false);
    if (!meta) {
      if (force) continue;
      return cannot_remove(operand, "No such file or directory");
    }
    if (meta->is_dir && !recursive) {
      if (!empty_dirs) return cannot_remove(operand, "Is a directory");
      const auto entries = machine.vfs.read_dir(path);
      if (entries && !entries->empty()) return cannot_remove(operand, "Directory not empty");
    }
    if (auto removed = machine.vfs.remove(path, recursive, machine.user); !removed) {
      if (force) continue;
      return cannot_remove(operand, removed.error().display());
    }
    if (verbose) out.add({"removed '", operand, "'"});
  }
  return shell::CommandOutcome::output(out.take());
}

}  // namespace zl::files
