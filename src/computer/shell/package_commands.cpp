// apt, apt-get, pip, npm, brew and winpkg: six names for the machine's one
// package store. Which one installed a package makes no difference.

#include <string>

#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

CommandOutcome package_command(const CommandCall& call) {
  const auto ops = call.operands;
  if (ops.empty()) return CommandOutcome::finished(failure_result("missing operand"));
  const std::string& operation = ops[0];
  computer::Computer& machine = call.machine;
  computer::PackageManager& packages = machine.packages;
  if (operation == "list") return CommandOutcome::output(package_lines(packages.installed));
  const bool install = operation == "install";
  if (!install && operation != "remove" && operation != "uninstall") {
    return CommandOutcome::finished(failure_result("unsupported package operation"));
  }
  if (ops.size() < 2) return CommandOutcome::finished(failure_result("missing operand"));
  const std::string& name = ops[1];
  if (install) {
    auto installed = packages.install(name, machine.vfs, machine.user, call.now);
    if (!installed) return CommandOutcome::finished(failure_result(installed.error().message));
    return CommandOutcome::output(join_lines(*installed));
  }
  if (auto removed = packages.uninstall(name, machine.vfs); !removed) {
    return CommandOutcome::finished(failure_result(removed.error().message));
  }
  return CommandOutcome::output("Removed " + name + "\n");
}

constexpr CommandEntry k_rows[] = {
    {"apt", package_command}, {"apt-get", package_command}, {"brew", package_command},
    {"npm", package_command}, {"pip", package_command},     {"winpkg", package_command},
};

}  // namespace

std::span<const CommandEntry> package_commands() { return k_rows; }

}  // namespace zl::shell
