#pragma once
// The built-in function dispatcher: arity first, then the arguments left to
// right, each converted as its function needs, then the function itself
// (the value-level ones of builtins.hpp, sub/gsub with their store, and
// close, fflush and system on the run's streams and machine).

#include <string_view>

#include "computer/awk/state.hpp"
#include "computer/awk/syntax.hpp"

namespace zl::awk {

AwkResult<AwkValue> call_builtin(AwkInterpreter& in, std::string_view name, const ExprList& args);

}  // namespace zl::awk
