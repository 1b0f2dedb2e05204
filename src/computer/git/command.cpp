#include "computer/git/command.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/computer.hpp"
#include "computer/git/ignore.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/git/worktree.hpp"
#include "computer/path.hpp"
#include "computer/shell/exec.hpp"

namespace zl::git {
namespace {

constexpr std::string_view k_usage = "usage: git [-C <path>] <command> [<args>]";

shell::ToolOutput failed(std::string stderr, uint32_t status) {
  shell::ToolOutput out;
  out.stderr = std::move(stderr);
  out.exit_code = status;
  out.stderr_final = true;  // the text already begins with "git: "
  return out;
}

using Subcommand = GitResult<void> (*)(GitContext&, Args);
struct Row {
  std::string_view name;
  Subcommand run;
};
// Looked up by exact, case-sensitive name; init and clone run before the
// repository search and are not here.
constexpr std::array<Row, 15> k_subcommands = {{
    {"add", run_add},
    {"branch", run_branch},
    {"checkout", run_checkout},
    {"commit", run_commit},
    {"config", run_config},
    {"diff", run_diff},
    {"fetch", run_fetch},
    {"log", run_log},
    {"pull", run_pull},
    {"push", run_push},
    {"remote", run_remote},
    {"reset", run_reset},
    {"restore", run_restore},
    {"status", run_status},
    {"switch", run_switch},
}};

Subcommand find_subcommand(std::string_view name) {
  for (const Row& row : k_subcommands) {
    if (row.name == name) return row.run;
  }
  return nullptr;
}

// Every stored path must be one a checkout could write safely; a state file
// edited by hand (or by another tool) must not steer writes outside the root.
bool stored_paths_safe(const Repository& repository) {
  for (const auto& [path, content] : repository.index) {
    if (!is_safe_tree_path(path)) return false;
  }
  for (const auto& [id, commit] : repository.commits) {
    for (const auto& [path, content] : commit.files) {
      if (!is_safe_tree_path(path)) return false;
    }
  }
  return true;
}

GitResult<GitContext> open_repository(computer::Computer& machine, uint64_t now,
                                      shell::KernelHost& host) {
  auto root = find_repository(machine, machine.cwd);
  if (!root) return std::unexpected(root.error());
  const std::string path = state_file(*root);
  if (auto access = machine.vfs.check_access(path, machine.user, true, false, false); !access) {
    return std::unexpected(access.error().display());
  }
  auto bytes = machine.vfs.read_file(path);
  if (!bytes) return std::unexpected(bytes.error().display());
  auto repository = load_repository(std::span<const uint8_t>(*bytes));
  if (!repository) return std::unexpected(repository.error());
  if (!stored_paths_safe(*repository)) return std::unexpected("unsafe repository tree path");

  GitContext git{machine, host, now, std::move(*root), std::move(*repository), {}, {}, {}};
  git.head_tree = ref_tree(git.repository, git.repository.branch);
  git.work_tree =
      ignore_filter(scan_worktree(machine, git.root), git.repository.index, git.head_tree);
  return git;
}

}  // namespace

Tree ref_tree(const Repository& repository, std::string_view ref) {
  const auto id = repository.refs.find(std::string(ref));
  if (id == repository.refs.end()) return {};
  const auto commit = repository.commits.find(id->second);
  if (commit == repository.commits.end()) return {};
  return commit->second.files;
}

Tree restrict_tree(const Tree& tree, std::span<const std::string> paths) {
  Tree out;
  for (const std::string& path : paths) {
    if (const auto it = tree.find(path); it != tree.end()) out.emplace_hint(out.end(), *it);
  }
  return out;
}

GitResult<std::string> run_subcommand(computer::Computer& machine,
                                      std::span<const std::string> args, uint64_t now,
                                      shell::KernelHost& host) {
  static const std::string k_default = "status";
  const std::string& name = args.empty() ? k_default : args.front();
  const Args rest = args.empty() ? Args{} : args.subspan(1);
  if (!name.empty() && name.front() == '-') {
    return std::unexpected("unknown option: " + name + "\n" + std::string(k_usage));
  }
  if (name == "init") return run_init(machine, rest, now);
  if (name == "clone") return run_clone(machine, rest, now, host);

  auto git = open_repository(machine, now, host);
  if (!git) return std::unexpected(git.error());
  const Subcommand run = find_subcommand(name);
  if (run == nullptr) return std::unexpected("unsupported command: " + name);
  // A failed subcommand returns before the save, so whatever it changed in
  // the record is dropped.
  if (auto done = run(*git, rest); !done) return std::unexpected(done.error());
  if (auto saved = save_repository(machine, git->root, git->repository, now); !saved) {
    return std::unexpected(saved.error());
  }
  return std::move(git->output);
}

shell::ToolOutput command(computer::Computer& machine, std::span<const std::string> args,
                          uint64_t now, shell::KernelHost& host) {
  // Each leading "-C dir" moves the working directory for the rest of the
  // command, relative to the previous one; the shell's own working directory
  // comes back on every path out.
  struct RestoreCwd {
    computer::Computer& machine;
    std::string saved;
    ~RestoreCwd() { machine.cwd = std::move(saved); }
  } restore{machine, machine.cwd};

  while (!args.empty() && args.front() == "-C") {
    if (args.size() < 2) return failed("git: -C requires path", 1);
    std::string dir = computer::normalize_path(machine.cwd, args[1]);
    const bool usable = machine.vfs.check_access(dir, machine.user, true, false, true) &&
                        machine.vfs.read_dir(dir).has_value();
    if (!usable) return failed("git: invalid -C directory", 1);
    machine.cwd = std::move(dir);
    args = args.subspan(2);
  }

  auto result = run_subcommand(machine, args, now, host);
  if (result) {
    shell::ToolOutput out;
    out.stdout = std::move(*result);
    return out;
  }
  const std::string& message = result.error();
  const bool usage =
      message.starts_with("unknown option") || message.starts_with("unsupported command");
  return failed("git: " + message + "\n", usage ? 2 : 1);
}

}  // namespace zl::git
