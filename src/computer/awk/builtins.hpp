#pragma once
// awk's built-in functions at the level of values: each takes arguments that
// are already evaluated and converted (texts, numbers, a compiled expression)
// and gives the result value or a runtime error. Character positions and
// counts are in UTF-8 characters; a stray byte counts as one character.
//
// Not here: sub/gsub (their assignment back to the target needs the
// evaluator), and close, fflush, system and getline, which need the output
// streams and the nested shell. The evaluator's dispatcher calls these after
// checking the arity and evaluating the arguments left to right.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/awk/regex.hpp"
#include "computer/awk/state.hpp"
#include "computer/awk/values.hpp"

namespace zl::awk {

// The permitted argument counts of a built-in; sprintf's maximum is unbounded.
struct BuiltinArity {
  size_t minimum = 0;
  size_t maximum = 0;
};

// The arity of a built-in name, or nullopt when no built-in has that name.
std::optional<BuiltinArity> builtin_arity(std::string_view name);

// The failure for calling `name` with `count` arguments, checked before any
// argument is evaluated: an unknown name, a count outside the range, or
// sprintf without its format. nullopt when the call may proceed.
std::optional<AwkError> check_builtin_call(std::string_view name, size_t count);

// sin, cos, exp, log, sqrt, int on a number (IEEE results, never errors);
// nullopt for any other name.
std::optional<double> unary_math(std::string_view name, double x);
double awk_atan2(double y, double x);

// index(s, t): the character position of the first occurrence, 0 when none,
// 1 for an empty t.
double index_of(std::string_view text, std::string_view target);

// substr(s, m[, n]) with awk's rounding of m and n.
std::string substring(std::string_view text, double start, std::optional<double> length);

// match(s, r): sets RSTART and RLENGTH (through set_variable, so a function
// parameter of that name is set) and returns RSTART.
AwkResult<double> match_into(AwkInterpreter& in, const re2::RE2& regex, std::string_view text);

// The pieces of a text under a field separator: one space splits at runs of
// blanks, an empty one gives every character, another single character other
// than a regular-expression operator cuts literally, anything else is a
// regular expression (one that does not compile leaves the text whole).
std::vector<std::string> split_text(RegexCache& cache, std::string_view text,
                                    std::string_view separator);

// split(s, a[, sep]): empties the array `array_name` (created when unset; a
// scalar fails), stores the pieces under "1", "2", ... as input values, and
// returns their count.
AwkResult<double> split_into(AwkInterpreter& in, RegexCache& cache, std::string_view text,
                             std::string_view array_name, std::string_view separator);

// sprintf(format, args...): the format is the first value as text under
// CONVFMT; the engine's failure is the call's.
AwkResult<std::string> awk_sprintf(std::span<const AwkValue> args, std::string_view convfmt);

// toupper/tolower: the full case mapping of each character on its own (one
// character may become several); invalid bytes stay as they are.
std::string text_to_upper(std::string_view text);
std::string text_to_lower(std::string_view text);

// The generator state a run starts with, from the shell's current time.
uint64_t initial_rand_state(int64_t now);
// rand(): the next number, in [0, 1] with both ends possible.
double next_rand(AwkInterpreter& in);
// srand([x]): the new seed is x truncated to a signed 64-bit integer (NaN is
// 0, out-of-range values clamp), or `now` without an argument. Returns the
// previous seed read as unsigned.
double reseed(AwkInterpreter& in, std::optional<double> seed, int64_t now);

}  // namespace zl::awk
