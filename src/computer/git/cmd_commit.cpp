// add, commit and config: what the next commit will hold and who writes it.

#include <string>
#include <vector>

#include "computer/computer.hpp"
#include "computer/git/identity.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/path.hpp"

namespace zl::git {
namespace {

// Calls `f` for every entry of `tree` that the relative path `r` covers: the
// path itself and everything below it; an empty `r` covers everything. Paths
// below `r` are exactly those in [r + "/", r + "0"), "0" following "/".
template <class F>
void for_each_covered(const Tree& tree, const std::string& r, F&& f) {
  if (r.empty()) {
    for (const auto& entry : tree) f(entry);
    return;
  }
  if (const auto it = tree.find(r); it != tree.end()) f(*it);
  const auto end = tree.lower_bound(r + "0");
  for (auto it = tree.lower_bound(r + "/"); it != end; ++it) f(*it);
}

}  // namespace

GitResult<void> run_add(GitContext& git, Args args) {
  if (args.empty()) return std::unexpected("add requires path");
  const std::string prefix = git.root + "/";
  Tree& index = git.repository.index;
  for (const std::string& arg : args) {
    const std::string target =
        arg == "-A" ? git.root : computer::normalize_path(git.machine.cwd, arg);
    std::string r;
    if (target != git.root) {
      if (!target.starts_with(prefix)) return std::unexpected("path outside repository");
      r = target.substr(prefix.size());
    }
    std::vector<std::string> gone;
    for_each_covered(index, r, [&](const auto& entry) {
      if (!git.work_tree.contains(entry.first)) gone.push_back(entry.first);
    });
    for (const std::string& path : gone) index.erase(path);
    for_each_covered(git.work_tree, r,
                     [&](const auto& entry) { index.insert_or_assign(entry.first, entry.second); });
  }
  return {};
}

GitResult<void> run_commit(GitContext& git, Args args) {
  Repository& repo = git.repository;
  bool all = false;
  for (const std::string& arg : args) all = all || arg == "-a" || arg == "-am";
  if (all) {
    // Only tracked paths follow the work tree; new files stay unstaged.
    for (auto it = repo.index.begin(); it != repo.index.end();) {
      const auto file = git.work_tree.find(it->first);
      if (file == git.work_tree.end()) {
        it = repo.index.erase(it);
      } else {
        it->second = file->second;
        ++it;
      }
    }
  }
  size_t flag = args.size();
  for (size_t i = 0; i < args.size() && flag == args.size(); ++i) {
    if (args[i] == "-m" || args[i] == "-am") flag = i;
  }
  if (flag == args.size()) return std::unexpected("commit requires -m MESSAGE");
  if (flag + 1 == args.size()) return std::unexpected("missing commit message");
  if (repo.index == git.head_tree) return std::unexpected("nothing to commit");

  Commit commit;
  if (const auto head = repo.refs.find(repo.branch); head != repo.refs.end()) {
    commit.parents.push_back(head->second);
  }
  commit.files = repo.index;
  commit.message = args[flag + 1];
  const auto name = repo.config.find("user.name");
  commit.author = name != repo.config.end() ? name->second : git.machine.user;
  commit.tick = git.now;
  auto id = commit_id(commit);
  if (!id) return std::unexpected(id.error());
  repo.commits.insert_or_assign(*id, std::move(commit));
  repo.refs[repo.branch] = *id;
  git.output = "[" + repo.branch + " " + id->substr(0, 8) + "] " + args[flag + 1] + "\n";
  return {};
}

GitResult<void> run_config(GitContext& git, Args args) {
  if (args.empty()) return std::unexpected("config requires key");
  auto& config = git.repository.config;
  if (args.size() == 1) {
    const auto it = config.find(args[0]);
    if (it == config.end()) return std::unexpected("config key not found");
    git.output = it->second + "\n";
    return {};
  }
  config.insert_or_assign(args[0], args[1]);
  return {};
}

}  // namespace zl::git
