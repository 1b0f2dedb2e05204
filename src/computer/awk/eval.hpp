#pragma once
// The expression evaluator: one AwkExpr to one AwkValue against the state of
// a run, with the stores into variables, fields and elements, the arithmetic
// of two numbers and the call of a user-defined function.

#include <cmath>

#include "computer/awk/regex.hpp"
#include "computer/awk/state.hpp"
#include "computer/awk/syntax.hpp"
#include "computer/awk/values.hpp"

namespace zl::awk {

// Evaluates an expression. Spends one evaluation step on entry.
AwkResult<AwkValue> eval_expr(AwkInterpreter& in, const AwkExpr& e);

// Stores a value into a variable, a field or an array element; any other
// target fails. Evaluates the target's subscripts or field index (once more
// for compound assignments and increments).
AwkResult<void> assign(AwkInterpreter& in, const AwkExpr& target, AwkValue value);

// + - * / % ^ on two numbers; division by zero and unknown operators fail.
AwkResult<double> arith(char op, double left, double right);

// The truth of a value: Uninit false, numbers (and numeric strings) when
// not 0 (NaN is true), texts when not empty.
bool truth(const AwkValue& value);

// A regular-expression operand: a literal's own text, or any expression's
// value as text under CONVFMT, translated and taken from the run's cache.
AwkResult<AwkRegex> regex_operand(AwkInterpreter& in, const AwkExpr& e);
// The compiled expression for a translated pattern, as a runtime error when
// the engine refuses it.
AwkResult<AwkRegex> compiled_regex(AwkInterpreter& in, std::string_view pattern);

// A number as a field index: truncated toward zero, saturated, NaN as 0.
// Inline, as every field reference goes through it.
inline double integer_index(double number) {
  if (std::isnan(number)) return 0;
  return std::trunc(number);
}

}  // namespace zl::awk
