// mv and move-item: every move is one rename, so a directory goes with
// everything below it and nothing is copied.

#include <array>

#include "computer/files/copy_commands.hpp"
#include "computer/files/plan.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::LongOption, 6> k_mv_long = {{
    {"interactive", U'i'},
    {"force", U'f'},
    {"no-clobber", U'n'},
    {"verbose", U'v'},
    {"target-directory", U't'},
    {"no-target-directory", U'T'},
}};

shell::CommandOutcome fail(std::string message) {
  return shell::CommandOutcome::finished(shell::failure_result(std::move(message)));
}

}  // namespace

shell::CommandOutcome run_mv(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  const std::vector<std::string> args = shell::map_winshell_switches(call.operands);
  auto parsed = shell::parse_command_options("mv", args, "ifnvT", "t", k_mv_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));
  const bool no_clobber = parsed->has(U'n');
  // -f only cancels -i; an existing destination under -n always stays.
  const bool keep_existing = no_clobber || (parsed->has(U'i') && !parsed->has(U'f'));
  const bool verbose = parsed->has(U'v');

  auto plan = plan_destination(machine, "mv", *parsed, parsed->operands);
  if (!plan) return shell::CommandOutcome::finished(std::move(plan.error()));

  OutputLines out;
  for (const std::string& operand : plan->sources) {
    const std::string source = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(source, false);
    if (!meta) return fail("cannot stat '" + operand + "': No such file or directory");
    const std::string destination = destination_for(*plan, source);
    if (source == destination) {
      return fail("'" + operand + "' and '" + destination + "' are the same file");
    }
    if (const auto existing = machine.vfs.metadata(destination, false)) {
      if (keep_existing) continue;
      if (existing->is_dir && !meta->is_dir) {
        return fail("cannot overwrite directory '" + destination + "' with non-directory");
      }
      if (!existing->is_dir && meta->is_dir) {
        return fail("cannot overwrite non-directory '" + destination + "' with directory");
      }
      if (existing->is_dir) {
        const auto entries = machine.vfs.read_dir(destination);
        if (entries && !entries->empty()) {
          return fail("cannot move '" + operand + "' to '" + destination +
                      "': Directory not empty");
        }
      }
    }
    if (auto moved = machine.vfs.rename(source, destination, machine.user); !moved) {
      return shell::CommandOutcome::finished(shell::vfs_error_result(moved.error()));
    }
    if (verbose) out.add({"renamed '", operand, "' -> '", destination, "'"});
  }
  return shell::CommandOutcome::output(out.take());
}

}  // namespace zl::files
