#pragma once
// The record loop and the rule runner: where the main input's records come
// from (operands in order, standard input, NAME=VALUE operands applied when
// the loop reaches them), how the rules of one phase run against the
// current record, and one whole run from BEGIN to the closing of streams.

#include <map>
#include <optional>
#include <string>

#include "computer/awk/state.hpp"

namespace zl::awk {

enum class AwkPhase : uint8_t { Begin, Main, End };

// The next record of the main input, updating NR, FNR and FILENAME; none
// when every operand is used up.
AwkResult<std::optional<std::string>> next_main_record(AwkInterpreter& in);

// Runs the rules of one phase in program order. Next, NextFile and Exit
// stay pending for the caller; Break, Continue and Return end one action.
AwkResult<void> run_rules(AwkInterpreter& in, AwkPhase phase);

// FS, OFS, ORS, RS, SUBSEP, CONVFMT, OFMT, FILENAME, NR, FNR, RSTART and
// RLENGTH at their starting values, and ENVIRON from the environment.
void define_special_variables(AwkInterpreter& in, const std::map<std::string, std::string>& env);

// BEGIN, the record loop (skipped after an exit, and when only BEGIN rules
// exist and no operand is left), END, and the closing of every stream.
AwkResult<void> run_program(AwkInterpreter& in);

// NAME=VALUE as an assignment: the name must start with a letter or "_"
// and go on with letters, digits and "_"; the value is the rest.
struct AwkAssignment {
  std::string name;
  std::string value;
};
std::optional<AwkAssignment> split_assignment(std::string_view text);

// Backslash escapes of a -v, -F or operand value, decoded as in a string
// literal; a final lone backslash stays.
std::string unescape_text(std::string_view text);

}  // namespace zl::awk
