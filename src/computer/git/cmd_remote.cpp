// remote, push, fetch and pull: named remotes and the exchange of commits
// with a hosting service, one HTTP request per subcommand.

#include <set>
#include <string>

#include "computer/git/identity.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/git/wire.hpp"
#include "computer/git/worktree.hpp"
#include "computer/shell/exec.hpp"

namespace zl::git {
namespace {

// The URL of the remote named by the first argument ("origin" without one).
GitResult<std::string> remote_url(const GitContext& git, Args args, std::string& name) {
  name = args.empty() ? "origin" : args.front();
  const auto it = git.repository.remotes.find(name);
  if (it == git.repository.remotes.end()) return std::unexpected("unknown remote");
  return it->second;
}

// Moves the current branch, the index and the files to the remote's commit
// `target`, provided that only adds commits on top of the local branch.
GitResult<void> fast_forward(GitContext& git, const std::string& target) {
  Repository& repo = git.repository;
  if (git.work_tree != git.head_tree || repo.index != git.head_tree) {
    return std::unexpected("local changes would be overwritten");
  }
  const auto local = repo.refs.find(repo.branch);
  const bool has_local = local != repo.refs.end();
  bool reached = !has_local;  // an unborn branch takes any remote commit
  std::set<std::string> seen;
  std::string id = target;
  while (true) {
    if (!seen.insert(id).second) return std::unexpected("cyclic commit ancestry");
    if (has_local && id == local->second) {
      reached = true;
      break;
    }
    const auto it = repo.commits.find(id);
    if (it == repo.commits.end() || it->second.parents.empty()) break;
    id = it->second.parents.front();
  }
  if (!reached) return std::unexpected("non-fast-forward pull requires merge");
  const auto commit = repo.commits.find(target);
  if (commit == repo.commits.end()) return std::unexpected("missing remote commit");
  const Tree& files = commit->second.files;
  if (auto written = write_worktree(git.machine, git.root, git.head_tree, files, git.now);
      !written) {
    return written;
  }
  repo.index = files;
  repo.refs[repo.branch] = target;
  return {};
}

GitResult<void> fetch_into(GitContext& git, Args args, bool pull) {
  std::string name;
  auto url = remote_url(git, args, name);
  if (!url) return std::unexpected(url.error());
  auto fetched = fetch_remote(*url, git.host);
  if (!fetched) return std::unexpected(fetched.error());
  Repository& repo = git.repository;
  for (auto& [id, commit] : fetched->commits) repo.commits.insert_or_assign(id, std::move(commit));
  for (const auto& [branch, id] : fetched->refs) {
    repo.refs[name + "/" + branch] = id;
    if (pull && branch == repo.branch) {
      if (auto moved = fast_forward(git, id); !moved) return moved;
    }
  }
  git.output = "Fetched remote\n";
  return {};
}

}  // namespace

GitResult<void> run_remote(GitContext& git, Args args) {
  auto& remotes = git.repository.remotes;
  if (!args.empty() && args.front() == "add") {
    if (args.size() < 2) return std::unexpected("missing name");
    if (args.size() < 3) return std::unexpected("missing URL");
    remotes.insert_or_assign(args[1], args[2]);
    return {};
  }
  std::string out;
  for (const auto& [name, url] : remotes) out += name + "\t" + url + "\n";
  git.output = std::move(out);
  return {};
}

GitResult<void> run_push(GitContext& git, Args args) {
  std::string name;
  auto url = remote_url(git, args, name);
  if (!url) return std::unexpected(url.error());
  auto api = remote_api_url(*url);
  if (!api) return std::unexpected(api.error());
  auto body = push_body(git.repository);
  if (!body) return std::unexpected(body.error());
  protocol::HttpRequest request;
  request.method = "POST";
  request.url = *api + "/push";
  request.headers["content-type"] = "application/json";
  request.body.assign(body->begin(), body->end());
  auto response = git.host.request_text(request);
  if (!response) return std::unexpected(response.error());
  if (response->status >= 400) {
    return std::unexpected("remote HTTP " + std::to_string(response->status));
  }
  git.output = "Pushed " + git.repository.branch + " to " + name + "\n";
  return {};
}

GitResult<void> run_fetch(GitContext& git, Args args) { return fetch_into(git, args, false); }
GitResult<void> run_pull(GitContext& git, Args args) { return fetch_into(git, args, true); }

}  // namespace zl::git
