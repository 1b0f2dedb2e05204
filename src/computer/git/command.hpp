#pragma once
// The git command: the leading "-C" directory option, the subcommand frame
// (find, load and check the repository, snapshot the working tree, run the
// subcommand, save the whole record when it succeeded) and the wrapping of
// its answer into a command result.

#include <cstdint>
#include <span>
#include <string>

#include "computer/git/repository.hpp"
#include "computer/shell/context.hpp"

namespace zl::computer {
struct Computer;
}
namespace zl::shell {
class KernelHost;
}

namespace zl::git {

// `args` are the words after "git". On failure stderr is "git: <message>\n"
// (status 2 for "unknown option..." and "unsupported command...", else 1);
// the "-C" refusals are written without the final newline.
shell::ToolOutput command(computer::Computer& machine, std::span<const std::string> args,
                          uint64_t now, shell::KernelHost& host);

// The output text of one subcommand, or its error message.
GitResult<std::string> run_subcommand(computer::Computer& machine,
                                      std::span<const std::string> args, uint64_t now,
                                      shell::KernelHost& host);

}  // namespace zl::git
