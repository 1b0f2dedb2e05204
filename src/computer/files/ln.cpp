// ln: hard links and symbolic links, the latter optionally relative to the
// link's own directory.

#include <array>

#include "computer/files/copy_commands.hpp"
#include "computer/files/plan.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::LongOption, 8> k_ln_long = {{
    {"symbolic", U's'},
    {"force", U'f'},
    {"no-dereference", U'n'},
    {"verbose", U'v'},
    {"relative", U'r'},
    {"target-directory", U't'},
    {"no-target-directory", U'T'},
    {"physical", U'P'},
}};

shell::CommandOutcome fail(std::string message) {
  return shell::CommandOutcome::finished(shell::failure_result(std::move(message)));
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The path from the link's directory to the source, "." when they are one.
std::string relative_link_target(std::string_view link_path, std::string_view source_path) {
  const std::string parent = parent_path(link_path);
  const std::vector<std::string_view> from = components(parent);
  const std::vector<std::string_view> to = components(source_path);
  size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string out;
  for (size_t i = common; i < from.size(); ++i) out.append(out.empty() ? ".." : "/..");
  for (size_t i = common; i < to.size(); ++i) {
    if (!out.empty()) out += '/';
    out.append(to[i]);
  }
  return out.empty() ? std::string(".") : out;
}

}  // namespace

shell::CommandOutcome run_ln(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  computer::Vfs& vfs = machine.vfs;
  auto parsed = shell::parse_command_options("ln", call.operands, "sfnvrTP", "t", k_ln_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));
  const bool symbolic = parsed->has(U's');
  const bool force = parsed->has(U'f');
  const bool relative = parsed->has(U'r');
  const bool verbose = parsed->has(U'v');

  std::vector<std::string> operands = parsed->operands;
  // A lone operand links into the working directory under its own name.
  if (operands.size() == 1 && !parsed->has(U't')) {
    const std::string source = computer::normalize_path(machine.cwd, operands[0]);
    operands.emplace_back(last_component(source));
  }
  auto plan = plan_destination(machine, "ln", *parsed, operands);
  if (!plan) return shell::CommandOutcome::finished(std::move(plan.error()));
  if (plan->target_is_dir && parsed->has(U'n')) {
    if (const auto meta = vfs.metadata(plan->target, false); meta && meta->is_symlink) {
      plan->target_is_dir = false;
    }
  }

  OutputLines out;
  for (const std::string& operand : plan->sources) {
    const std::string source = computer::normalize_path(machine.cwd, operand);
    const std::string link = destination_for(*plan, source);
    if (const auto existing = vfs.metadata(link, false)) {
      if (!force) return fail("failed to create link '" + link + "': File exists");
      // Replacing a file by a hard link to itself would first remove its
      // only name.
      if (!symbolic) {
        if (const auto read = vfs.resolve(source, true); read && *read == existing->inode) {
          return fail("'" + operand + "' and '" + link + "' are the same file");
        }
      }
      if (auto removed = vfs.remove(link, false, machine.user); !removed) {
        return fail("cannot remove '" + link + "': " + removed.error().display());
      }
    }
    if (!symbolic) {
      if (const auto meta = vfs.metadata(source, false); meta && meta->is_dir) {
        return fail(operand + ": hard link not allowed for directory");
      }
      auto linked = vfs.check_access(source, machine.user, true, false, false);
      if (linked) linked = vfs.check_parent_writable(link, machine.user);
      if (linked) linked = vfs.hard_link(source, link);
      if (!linked) {
        return fail("failed to create hard link '" + link + "': " + linked.error().display());
      }
    } else {
      const std::string target = relative ? relative_link_target(link, source) : operand;
      if (auto made = computer::create_symlink(vfs, target, link, machine.user, call.now); !made) {
        return shell::CommandOutcome::finished(shell::vfs_error_result(made.error()));
      }
    }
    if (verbose) out.add({"'", link, "' -> '", operand, "'"});
  }
  return shell::CommandOutcome::output(out.take());
}

}  // namespace zl::files
