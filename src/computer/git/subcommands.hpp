#pragma once
// What the subcommands of git share while one of them runs, and their entry
// points. Internal to the git command.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "computer/git/repository.hpp"

namespace zl::computer {
struct Computer;
}
namespace zl::shell {
class KernelHost;
}

namespace zl::git {

// One subcommand's view of the repository it runs in. Lives for one call.
struct GitContext {
  computer::Computer& machine;
  shell::KernelHost& host;
  uint64_t now = 0;
  std::string root;       // the directory that holds ".git"
  Repository repository;  // changed in place; saved whole after success
  Tree head_tree;         // the current branch's files (empty without a commit)
  Tree work_tree;         // the snapshot without ignored untracked files
  std::string output;     // printed on success
};

// The words after the subcommand's own word.
using Args = std::span<const std::string>;

// init and clone make their repository themselves and save it themselves.
GitResult<std::string> run_init(computer::Computer& machine, Args args, uint64_t now);
GitResult<std::string> run_clone(computer::Computer& machine, Args args, uint64_t now,
                                 shell::KernelHost& host);

GitResult<void> run_add(GitContext& git, Args args);
GitResult<void> run_commit(GitContext& git, Args args);
GitResult<void> run_config(GitContext& git, Args args);
GitResult<void> run_status(GitContext& git, Args args);
GitResult<void> run_log(GitContext& git, Args args);
GitResult<void> run_diff(GitContext& git, Args args);
GitResult<void> run_branch(GitContext& git, Args args);
GitResult<void> run_switch(GitContext& git, Args args);
GitResult<void> run_checkout(GitContext& git, Args args);  // switch, or paths with "--"
GitResult<void> run_restore(GitContext& git, Args args);
GitResult<void> run_reset(GitContext& git, Args args);
GitResult<void> run_remote(GitContext& git, Args args);
GitResult<void> run_push(GitContext& git, Args args);
GitResult<void> run_fetch(GitContext& git, Args args);
GitResult<void> run_pull(GitContext& git, Args args);

// The files of the commit a ref names; empty when the ref is missing or names
// no stored commit.
Tree ref_tree(const Repository& repository, std::string_view ref);

// The entries of `tree` whose path is one of `paths` (sorted, unique).
Tree restrict_tree(const Tree& tree, std::span<const std::string> paths);

}  // namespace zl::git
