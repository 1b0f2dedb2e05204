#pragma once
// Terminal command lines on a machine: the kernel hands the line to the
// machine's open interpreter session, or else to its shell, with a kernel
// host lent for that one command, and journals what went in and what came
// out around whatever the command did.

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "computer/shell/exec.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// The result of a line run in a chosen folder, and the working directory the
// command left behind.
struct TerminalRun {
  shell::ExecResult result;
  std::string cwd;
};

// An unknown machine fails before anything is journalled; otherwise the
// command's own failures come back inside the result.
Result<shell::ExecResult> run_terminal(Kernel& kernel, std::string_view machine,
                                       std::string_view actor, std::string_view command);
// Runs the line in `directory` (which the machine's user must be able to
// read and enter) and puts the machine's working directory back afterwards.
Result<TerminalRun> run_terminal_in(Kernel& kernel, std::string_view machine,
                                    std::string_view actor, std::string_view directory,
                                    std::string_view command);
// Runs the line with the machine's interactive flag set, so that an
// interpreter started by it may stay open as the machine's session.
Result<shell::ExecResult> run_terminal_interactive(Kernel& kernel, std::string_view machine,
                                                   std::string_view actor,
                                                   std::string_view command);

// The data of a "terminal.output" record.
Json exec_result_to_value(const shell::ExecResult& result);

}  // namespace zl::kernel
