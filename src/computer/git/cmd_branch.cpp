// branch, switch and checkout without "--": listing and creating refs and
// moving the working tree, the index and HEAD to another branch.

#include <string>

#include "computer/git/subcommands.hpp"
#include "computer/git/worktree.hpp"

namespace zl::git {

GitResult<void> run_branch(GitContext& git, Args args) {
  Repository& repo = git.repository;
  if (args.empty()) {
    std::string out;
    for (const auto& [name, id] : repo.refs) {
      out += (name == repo.branch ? "* " : "  ") + name + "\n";
    }
    git.output = std::move(out);
    return {};
  }
  const std::string& name = args.front();
  if (repo.refs.contains(name)) return std::unexpected("branch already exists");
  const auto head = repo.refs.find(repo.branch);
  if (head == repo.refs.end()) return std::unexpected("no commits");
  const std::string id = head->second;
  repo.refs[name] = id;
  return {};
}

GitResult<void> run_switch(GitContext& git, Args args) {
  Repository& repo = git.repository;
  const bool create = !args.empty() && (args[0] == "-c" || args[0] == "-b");
  const size_t at = create ? 1 : 0;
  if (args.size() <= at) return std::unexpected("missing branch");
  const std::string& name = args[at];
  // Local changes are never carried over: anything that differs from the
  // current commit, an untracked file included, blocks the switch.
  if (git.work_tree != repo.index || repo.index != git.head_tree) {
    return std::unexpected("commit or discard local changes before checkout");
  }
  if (create) {
    if (repo.refs.contains(name)) return std::unexpected("branch exists");
    if (const auto head = repo.refs.find(repo.branch); head != repo.refs.end()) {
      const std::string id = head->second;
      repo.refs[name] = id;
    }
  } else if (!repo.refs.contains(name)) {
    return std::unexpected("unknown branch");
  }
  repo.branch = name;
  Tree tree = ref_tree(repo, name);
  if (auto written = write_worktree(git.machine, git.root, git.head_tree, tree, git.now);
      !written) {
    return std::unexpected(written.error());
  }
  repo.index = std::move(tree);
  git.output = "Switched to branch " + name + "\n";
  return {};
}

}  // namespace zl::git
