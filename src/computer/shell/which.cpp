// which: where each command name would be found on the search path, with
// the shell's own command words counting as /usr/bin entries.

#include <array>

#include "common/ascii.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 1> k_which_options = {{{"all", U'a'}}};

}  // namespace

CommandOutcome which_command(const CommandCall& call) {
  auto parsed = parse_command_options("which", call.operands, "a", "", k_which_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  if (parsed->operands.empty()) {
    return CommandOutcome::finished(usage_error_result("which: missing operand"));
  }
  const computer::Computer& machine = call.machine;
  const bool all = parsed->has(U'a');
  const std::vector<std::string> path = search_path(machine);
  std::string out;
  bool any_found = false;
  for (const std::string& name : parsed->operands) {
    std::vector<std::string> found;
    for (std::string& candidate : path_candidates(path, name, machine.cwd)) {
      if (machine.vfs.resolve(candidate, true)) found.push_back(std::move(candidate));
    }
    if (found.empty() && is_known_command(ascii_lower(name))) found.push_back("/usr/bin/" + name);
    if (found.empty()) continue;
    any_found = true;
    for (const std::string& hit : found) {
      out.append(hit).append("\n");
      if (!all) break;
    }
  }
  if (!any_found) return CommandOutcome::finished(error_output({}, 1));
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
