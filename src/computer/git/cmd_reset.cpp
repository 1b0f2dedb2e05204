// checkout with "--", restore and reset: copying contents back from the
// index or a revision into the working tree and the index, and moving the
// current branch.

#include <optional>
#include <string>
#include <vector>

#include "computer/computer.hpp"
#include "computer/git/pathspec.hpp"
#include "computer/git/revisions.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/git/worktree.hpp"

namespace zl::git {
namespace {

bool has_arg(Args args, std::string_view a, std::string_view b = {}) {
  for (const std::string& arg : args) {
    if (arg == a || (!b.empty() && arg == b)) return true;
  }
  return false;
}

GitResult<PathSelection> select(const GitContext& git, Args args, std::string_view fallback) {
  return select_paths(std::vector<std::string>(args.begin(), args.end()), git.repository, git.root,
                      git.machine, fallback);
}

// The index for an empty revision text, else the revision's files.
GitResult<Tree> source_tree(const GitContext& git, const std::string& revision) {
  if (revision.empty()) return git.repository.index;
  return revision_tree(git.repository, revision);
}

// Index entries of the selected paths take the source's content, or go when
// the source lacks the path.
void set_index_entries(Tree& index, const Tree& source, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (const auto it = source.find(path); it != source.end()) {
      index.insert_or_assign(path, it->second);
    } else {
      index.erase(path);
    }
  }
}

GitResult<void> write_selected(GitContext& git, const Tree& source,
                               const std::vector<std::string>& paths) {
  return write_worktree(git.machine, git.root, restrict_tree(git.work_tree, paths),
                        restrict_tree(source, paths), git.now);
}

GitResult<void> checkout_paths(GitContext& git, Args args) {
  auto selection = select(git, args, "");
  if (!selection) return std::unexpected(selection.error());
  if (selection->paths.empty()) return std::unexpected("you must specify path(s) to check out");
  auto source = source_tree(git, selection->revision);
  if (!source) return std::unexpected(source.error());
  return write_selected(git, *source, selection->paths);
}

}  // namespace

GitResult<void> run_checkout(GitContext& git, Args args) {
  if (has_arg(args, "--")) return checkout_paths(git, args);
  return run_switch(git, args);
}

GitResult<void> run_restore(GitContext& git, Args args) {
  const bool staged = has_arg(args, "-S", "--staged");
  const bool worktree = has_arg(args, "-W", "--worktree");
  std::optional<std::string> source_option;
  for (const std::string& arg : args) {
    if (arg.starts_with("--source=")) {
      source_option = arg.substr(9);
      break;
    }
  }
  auto selection = select(git, args, staged ? "HEAD" : "");
  if (!selection) return std::unexpected(selection.error());
  if (source_option) selection->revision = *source_option;
  if (selection->paths.empty()) return std::unexpected("you must specify path(s) to restore");
  auto source = source_tree(git, selection->revision);
  if (!source) return std::unexpected(source.error());
  if (staged) set_index_entries(git.repository.index, *source, selection->paths);
  if (worktree || !staged) {
    // With no revision the files come from the index as staged just above.
    const Tree& files = selection->revision.empty() ? git.repository.index : *source;
    if (auto written = write_selected(git, files, selection->paths); !written) return written;
  }
  return {};
}

GitResult<void> run_reset(GitContext& git, Args args) {
  std::string mode = "mixed";
  for (const std::string& arg : args) {
    if (arg == "--soft" || arg == "--mixed" || arg == "--hard") {
      mode = arg.substr(2);
      break;
    }
  }
  auto selection = select(git, args, "HEAD");
  if (!selection) return std::unexpected(selection.error());
  auto tree = revision_tree(git.repository, selection->revision);
  if (!tree) return std::unexpected(tree.error());
  Repository& repo = git.repository;

  if (!selection->paths.empty()) {
    if (mode != "mixed") return std::unexpected("cannot do a " + mode + " reset with paths");
    set_index_entries(repo.index, *tree, selection->paths);
    git.output = reset_report(repo.index, git.work_tree);
    return {};
  }

  auto target = resolve_revision(repo, selection->revision);
  if (!target) return std::unexpected(target.error());
  if (*target) {
    repo.refs[repo.branch] = **target;
  } else {
    repo.refs.erase(repo.branch);  // back before the first commit
  }
  if (mode == "soft") return {};
  repo.index = *tree;
  if (mode == "mixed") {
    git.output = reset_report(*tree, git.work_tree);
    return {};
  }
  return write_worktree(git.machine, git.root, git.work_tree, *tree, git.now);
}

}  // namespace zl::git
