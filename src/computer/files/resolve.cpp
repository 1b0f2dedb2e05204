// realpath and readlink as file commands: the canonical path of a name
// (links resolved component by component), or a link's stored target.

#include <array>
#include <expected>

#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;

constexpr std::array<shell::LongOption, 5> k_long = {{
    {"canonicalize", U'f'},
    {"canonicalize-existing", U'e'},
    {"canonicalize-missing", U'm'},
    {"silent", U's'},
    {"quiet", U's'},
}};

// Links followed at one component before the chain counts as a loop.
constexpr int k_max_link_steps = 40;

CommandOutcome fail(shell::ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// "." and ".." are already gone from the absolute path, so a link never
// changes what ".." means; each component's links are followed to their end.
std::expected<std::string, shell::ToolOutput> canonical_path(const computer::Vfs& vfs,
                                                             std::string_view absolute) {
  std::string current = "/";
  for (const std::string& component : computer::split_path(absolute)) {
    current = computer::normalize_path(current, component);
    int steps = 0;
    while (const auto target = vfs.read_link(current)) {
      if (++steps > k_max_link_steps) {
        return std::unexpected(shell::failure_result("Too many levels of symbolic links"));
      }
      current = computer::normalize_path(computer::parent_path(current), *target);
    }
  }
  return current;
}

}  // namespace

CommandOutcome realpath_command(const shell::CommandCall& call) {
  const computer::Computer& machine = call.machine;
  const std::string_view command = call.lname;
  auto parsed = shell::parse_command_options(command, call.operands, "fems", "", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) {
    return fail(shell::usage_error_result(std::string(command) + ": missing operand"));
  }
  const bool missing_ok = parsed->has(U'm');
  const bool canonical =
      command == "realpath" || parsed->has(U'f') || parsed->has(U'e') || missing_ok;

  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    if (!canonical) {
      // Not a link (or nothing there): status 1 and no message at all.
      auto target = machine.vfs.read_link(path);
      if (!target) return fail(shell::failure_result(""));
      out.append(*target).append("\n");
      continue;
    }
    auto resolved = canonical_path(machine.vfs, path);
    if (!resolved) return fail(std::move(resolved.error()));
    if (!missing_ok && !machine.vfs.metadata(*resolved, false)) {
      return fail(shell::failure_result(operand + ": No such file or directory"));
    }
    out.append(*resolved).append("\n");
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::files
