// init and clone: the two subcommands that make a repository where there was
// none, before any repository search.

#include <string>

#include "computer/computer.hpp"
#include "computer/git/identity.hpp"
#include "computer/git/subcommands.hpp"
#include "computer/git/worktree.hpp"
#include "computer/path.hpp"

namespace zl::git {

GitResult<std::string> run_init(computer::Computer& machine, Args args, uint64_t now) {
  const std::string target =
      args.empty() ? machine.cwd : computer::normalize_path(machine.cwd, args.front());
  if (auto made = machine.vfs.create_dir_all(target, machine.user, now); !made) {
    return std::unexpected(made.error().display());
  }
  // An existing repository is left exactly as it is.
  if (machine.vfs.resolve(state_file(target), true)) {
    return "Reinitialized repository in " + target + "/.git\n";
  }
  if (auto saved = save_repository(machine, target, Repository{}, now); !saved) {
    return std::unexpected(saved.error());
  }
  return "Initialized repository in " + target + "/.git\n";
}

namespace {

// The last "/"-separated piece of the URL without any number of trailing
// ".git" suffixes.
std::string clone_name(const std::string& url) {
  const size_t slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  while (name.ends_with(".git")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

GitResult<std::string> run_clone(computer::Computer& machine, Args args, uint64_t now,
                                 shell::KernelHost& host) {
  if (args.empty()) return std::unexpected("clone requires URL");
  const std::string& url = args[0];
  const std::string name = args.size() > 1 ? args[1] : clone_name(url);
  const std::string destination = computer::normalize_path(machine.cwd, name);
  // Checked before any request, so a clone never writes into something that
  // is already there (an empty directory included).
  if (machine.vfs.metadata(destination, true)) return std::unexpected("destination exists");

  auto repository = fetch_remote(url, host);
  if (!repository) return std::unexpected(repository.error());
  repository->remotes["origin"] = url;
  if (auto made = machine.vfs.create_dir_all(destination, machine.user, now); !made) {
    return std::unexpected(made.error().display());
  }
  Tree tree = ref_tree(*repository, repository->branch);
  if (auto written = write_worktree(machine, destination, Tree{}, tree, now); !written) {
    return std::unexpected(written.error());
  }
  repository->index = std::move(tree);
  if (auto saved = save_repository(machine, destination, *repository, now); !saved) {
    return std::unexpected(saved.error());
  }
  return "Cloned into " + name + "\n";
}

}  // namespace zl::git
