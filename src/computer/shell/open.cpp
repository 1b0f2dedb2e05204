// The open family hands one file or URL to the desktop: the command only
// checks the target and records it in the line's open list.

#include "computer/path.hpp"
#include "computer/shell/builtins.hpp"

namespace zl::shell {

ExecResult open_target(computer::Computer& machine, std::span<const std::string> args) {
  const std::string& name = args[0];
  std::span<const std::string> targets = args.subspan(1);
  if (name == "gio" && !targets.empty()) {
    if (targets[0] != "open") {
      return builtin_error("gio: unsupported subcommand `" + targets[0] +
                               "`; this world models `gio open` and `gio trash`\n",
                           2);
    }
    targets = targets.subspan(1);
  }
  for (const std::string& target : targets) {
    if (target.size() >= 2 && target[0] == '-') {
      return builtin_error(name + ": unsupported option `" + target + "`; " + name +
                               " takes one target and no options\n",
                           2);
    }
  }
  if (targets.size() != 1) return builtin_error(name + ": expected exactly one file or URL\n", 2);

  const std::string& target = targets[0];
  std::string opened;
  if (target.starts_with("http://") || target.starts_with("https://") ||
      target.starts_with("file://")) {
    opened = target;
  } else {
    opened = computer::normalize_path(machine.cwd, target);
    if (!machine.vfs.resolve(opened, true)) {
      return builtin_error(name + ": no such file or directory: " + target + "\n", 2);
    }
  }
  if (machine.installed_apps.empty()) {
    return builtin_error(name + ": no application is installed on this machine to open it with\n",
                         3);
  }
  ExecResult out;
  out.open.push_back(std::move(opened));
  return out;
}

}  // namespace zl::shell
