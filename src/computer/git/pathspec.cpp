#include "computer/git/pathspec.hpp"

#include <algorithm>

#include "common/error.hpp"
#include "computer/computer.hpp"
#include "computer/git/revisions.hpp"
#include "computer/git/worktree.hpp"
#include "computer/path.hpp"

namespace zl::git {

namespace {

// Adds every candidate equal to `relative` or below it.
void select_under(const Tree& candidates, const std::string& relative,
                  std::vector<std::string>& out) {
  auto it = candidates.lower_bound(relative);
  if (it != candidates.end() && it->first == relative) out.push_back((it++)->first);
  // Paths below `relative` start with "relative/" and so sort together right
  // after "relative/" itself.
  const std::string below = relative + "/";
  for (it = candidates.lower_bound(below); it != candidates.end() && it->first.starts_with(below);
       ++it) {
    out.push_back(it->first);
  }
}

void add_keys(const Tree& from, Tree& into) {
  for (const auto& [path, content] : from) into.try_emplace(path);
}

}  // namespace

GitResult<PathSelection> select_paths(const std::vector<std::string>& args,
                                      const Repository& repository, std::string_view root,
                                      const computer::Computer& machine,
                                      std::string_view default_revision) {
  PathSelection out;
  out.revision = std::string(default_revision);
  std::vector<std::string_view> path_args;
  bool after_separator = false;
  bool revision_allowed = true;
  for (const std::string& arg : args) {
    if (arg == "--") {
      after_separator = true;
      revision_allowed = false;
    } else if (after_separator) {
      path_args.push_back(arg);
    } else if (arg.starts_with('-')) {
      continue;  // the subcommand reads its own options
    } else if (revision_allowed) {
      revision_allowed = false;
      if (resolve_revision(repository, arg)) {
        out.revision = arg;
      } else {
        path_args.push_back(arg);
      }
    } else {
      path_args.push_back(arg);
    }
  }

  const Tree revision_files = ZL_TRY(revision_tree(repository, out.revision));
  if (path_args.empty()) return out;

  // Only the paths matter: a file may be chosen from wherever it exists.
  Tree candidates;
  add_keys(repository.index, candidates);
  add_keys(revision_files, candidates);
  add_keys(scan_worktree(machine, root), candidates);

  const std::string inside = std::string(root) + "/";
  std::vector<std::string> selected;
  for (const std::string_view arg : path_args) {
    const std::string absolute = computer::normalize_path(machine.cwd, arg);
    if (absolute == root) {
      for (const auto& [path, content] : candidates) selected.push_back(path);
    } else if (absolute.starts_with(inside)) {
      select_under(candidates, absolute.substr(inside.size()), selected);
    } else {
      return std::unexpected(std::string("path outside repository"));
    }
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  out.paths = std::move(selected);
  return out;
}

}  // namespace zl::git
