// status, log and diff: the subcommands that only report.

#include <set>
#include <string>
#include <string_view>

#include "common/utf8.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/git/worktree.hpp"

namespace zl::git {
namespace {

char letter_of(const ChangeMap& changes, const std::string& path) {
  const auto it = changes.find(path);
  return it == changes.end() ? ' ' : it->second;
}

// Appends `mark` + line + "\n" for each line of the content read as text:
// split at line feeds, a carriage return before a line feed dropped, a last
// line without a line feed kept, no empty line after a final line feed.
void append_lines(std::string& out, char mark, const std::vector<uint8_t>& content) {
  const std::string text = utf8_lossy(std::span<const uint8_t>(content));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool terminated = end != std::string::npos;
    if (!terminated) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (terminated && line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(mark);
    out.append(line).push_back('\n');
    start = end + 1;
  }
}

}  // namespace

GitResult<void> run_status(GitContext& git, Args) {
  const ChangeMap staged = tree_changes(git.head_tree, git.repository.index);
  const ChangeMap unstaged = tree_changes(git.repository.index, git.work_tree);
  std::set<std::string> paths;
  for (const auto& [path, letter] : staged) paths.insert(path);
  for (const auto& [path, letter] : unstaged) paths.insert(path);
  std::string out = "On branch " + git.repository.branch + "\n";
  for (const std::string& path : paths) {
    out.push_back(letter_of(staged, path));
    out.push_back(letter_of(unstaged, path));
    out.push_back(' ');
    out.append(path).push_back('\n');
  }
  git.output = std::move(out);
  return {};
}

GitResult<void> run_log(GitContext& git, Args) {
  const Repository& repo = git.repository;
  const auto head = repo.refs.find(repo.branch);
  if (head == repo.refs.end()) return {};
  std::string out;
  std::set<std::string> seen;
  std::string id = head->second;
  while (true) {
    if (!seen.insert(id).second) return std::unexpected("cyclic commit ancestry");
    const auto it = repo.commits.find(id);
    if (it == repo.commits.end()) return std::unexpected("missing commit object");
    const Commit& commit = it->second;
    out += "commit " + id + "\nAuthor: " + commit.author +
           "\nTick: " + std::to_string(commit.tick) + "\n\n    " + commit.message + "\n\n";
    if (commit.parents.empty()) break;
    id = commit.parents.front();
  }
  git.output = std::move(out);
  return {};
}

GitResult<void> run_diff(GitContext& git, Args args) {
  bool staged = false;
  for (const std::string& arg : args) staged = staged || arg == "--cached" || arg == "--staged";
  const Tree& base = staged ? git.head_tree : git.repository.index;
  const Tree& other = staged ? git.repository.index : git.work_tree;
  std::string out;
  for (const auto& [path, letter] : tree_changes(base, other)) {
    out += "--- a/" + path + "\n+++ b/" + path + "\n";
    if (const auto it = base.find(path); it != base.end()) append_lines(out, '-', it->second);
    if (const auto it = other.find(path); it != other.end()) append_lines(out, '+', it->second);
  }
  git.output = std::move(out);
  return {};
}

}  // namespace zl::git
