#include "computer/git/git.hpp"

#include <array>

#include "computer/git/command.hpp"

namespace zl::git {
namespace {

shell::CommandOutcome git_row(const shell::CommandCall& call) {
  return shell::CommandOutcome::finished(command(call.machine, call.operands, call.now, call.host));
}

}  // namespace

std::span<const shell::CommandEntry> git_commands() {
  static constexpr std::array<shell::CommandEntry, 1> k_rows = {{{"git", git_row}}};
  return k_rows;
}

}  // namespace zl::git
