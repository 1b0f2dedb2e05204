#pragma once
// The git command family: git.

#include <span>

#include "computer/shell/dispatch.hpp"

namespace zl::git {

std::span<const shell::CommandEntry> git_commands();

}  // namespace zl::git
