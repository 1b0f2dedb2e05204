#pragma once
// Word expansion: parameters, command substitution and arithmetic on the
// parts whose quoting allows it, field splitting of unquoted results, brace
// and pathname expansion, and the one-text form used for redirection
// targets, case words and conditional operands.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/exec.hpp"
#include "computer/shell/syntax.hpp"

namespace zl::shell {

// Everything an expansion may need to run a command substitution.
struct ExpandEnv {
  computer::Computer& machine;
  uint32_t last_status = 0;
  uint64_t now = 0;
  KernelHost& host;
  uint32_t depth = 0;
};

// A word token into fields. "expected word" for an operator token.
std::expected<std::vector<std::string>, std::string> expand_word(const ShellToken& word,
                                                                 const ExpandEnv& env);
// A word token into exactly one text: no field splitting, no pathname
// expansion; a leading "~" or "~/" takes HOME.
std::expected<std::string, std::string> expand_single_word(const ShellToken& word,
                                                           const ExpandEnv& env);
// "$(...)", "$((...))" and parameters inside a run of text.
std::expected<std::string, std::string> expand_dollars(std::string_view text, const ExpandEnv& env);
// Parameter expansion only; never fails.
std::string expand_parameters(std::string_view text, const computer::Computer& machine,
                              uint32_t last_status);
// The shell's integer arithmetic: + - * / % on signed 64-bit values, unary
// signs and parentheses; names are read (never assigned) from the machine's
// environment, unset ones counting as 0.
struct ArithParser {
  std::string_view text;  // UTF-8
  size_t position = 0;    // byte offset of the next character to read
  const computer::Computer& machine;
};
// Evaluates from the parser's position, leaving it on the first character
// not consumed. `min_precedence` is 0 for a whole expression (1 for "+" and
// "-", 2 for "*", "/" and "%", 3 for an operand alone).
std::expected<int64_t, std::string> eval_arithmetic(ArithParser& parser, uint32_t min_precedence);
// A whole "$(( ))" expression: as above from the start, and nothing but white
// space may follow ("unexpected arithmetic token").
std::expected<int64_t, std::string> eval_arithmetic(std::string_view expression,
                                                    const computer::Computer& machine);

// "a{b,c}d" and "{1..3}" forms; a text with nothing to expand comes back alone.
std::vector<std::string> expand_braces(std::string_view text);
// The same, refused once the texts it makes pass `budget` bytes, so that a
// product of ranges cannot exhaust memory.
std::expected<std::vector<std::string>, std::string> expand_braces_bounded(std::string_view text,
                                                                           size_t budget);
// Matching paths in order; empty when nothing matches. Never fails.
std::vector<std::string> expand_pathname(const computer::Computer& machine,
                                         std::string_view pattern);

// Whole-text wildcard match ("*", "?", "[...]"), by characters, case-sensitive.
bool glob_match(std::string_view pattern, std::string_view text);

// An expansion that outgrew what one command may hold. The executor ends the
// whole line on it: a loop that keeps doubling a variable would otherwise
// copy that much text on every remaining iteration.
inline constexpr std::string_view k_expansion_too_large = "expansion too large";
inline constexpr std::string_view k_braces_too_large = "brace expansion too large";
bool is_fatal_expansion_error(std::string_view message);

// Whether any Unquoted part of the word contains one of `chars`.
bool has_unquoted(const ShellToken& word, std::string_view chars);
// Expands a word for a command's argument list or a for-loop: fields, then
// brace expansion when an unquoted part holds "{", then pathname expansion
// of fields holding "*", "?" or "[" when an unquoted part holds one.
std::expected<std::vector<std::string>, std::string> expand_argument(const ShellToken& word,
                                                                     const ExpandEnv& env);
// The same, appending the fields to `out` (an argument list being built);
// on failure `out` is left as it was.
std::expected<void, std::string> append_argument(const ShellToken& word, const ExpandEnv& env,
                                                 std::vector<std::string>& out);

}  // namespace zl::shell
