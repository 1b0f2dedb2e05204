#pragma once
// The program's output streams (files, "/dev/stdout", "/dev/stderr" and
// pipes into commands, all written only when closed) and getline's three
// sources (the main input, a file, a command's output).

#include <cstdint>
#include <string_view>

#include "computer/awk/state.hpp"
#include "computer/awk/syntax.hpp"
#include "computer/shell/exec.hpp"

namespace zl::awk {

// Closes the output stream or input source of that name: a file is written
// (or appended to) as the machine's user, a pipe's command runs with the
// buffer as its standard input. The status is 0, the pipe command's exit
// status, or -1 when nothing of that name is open; a file the file system
// refuses fails with status 1.
AwkResult<int32_t> close_stream(AwkInterpreter& in, std::string_view name);

// Closes every output stream: the files in name order, then the pipes in
// name order. The first failure ends the work. Input sources stay open.
AwkResult<void> close_all_streams(AwkInterpreter& in);

// getline from its source into the target (or $0 when there is none):
// 1 for a record, 0 at the end, -1 for a file that cannot be read.
AwkResult<AwkValue> getline(AwkInterpreter& in, const AwkGetlineSource& source,
                            const AwkExpr* target);

// A command line run one nesting level deeper on the run's machine.
shell::ExecResult run_command_text(AwkInterpreter& in, std::string_view line, std::string stdin);

}  // namespace zl::awk
