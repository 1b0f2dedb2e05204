#pragma once
// The statement executor: print and printf with their output routing, the
// loops, the jump statements that set the pending signal, delete and exit.

#include <optional>
#include <string_view>

#include "computer/awk/state.hpp"
#include "computer/awk/syntax.hpp"

namespace zl::awk {

// Executes one statement. Spends one evaluation step on entry.
AwkResult<void> exec_stmt(AwkInterpreter& in, const AwkStmt& statement);

// Executes statements in order, stopping after the first one that leaves a
// signal pending.
AwkResult<void> exec_statements(AwkInterpreter& in, const StmtList& statements);

// Appends text to standard output, or to the stream the redirection names
// (opened on first use with the redirection's kind; the target is evaluated
// here, after the statement's arguments).
AwkResult<void> write_output(AwkInterpreter& in, const std::optional<AwkRedirect>& redirect,
                             std::string_view text);

}  // namespace zl::awk
