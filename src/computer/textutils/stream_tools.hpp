#pragma once
// The stream tools' entry points, each the `run` of its row in
// `stream_tools()`: sort, xargs, printf, seq, shuf, yes, tee, readlink and
// realpath, basename.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

std::optional<ToolOutput> run_sort(const CommandCall& call);
std::optional<ToolOutput> run_xargs(const CommandCall& call);
std::optional<ToolOutput> run_printf(const CommandCall& call);
std::optional<ToolOutput> run_seq(const CommandCall& call);
std::optional<ToolOutput> run_shuf(const CommandCall& call);
std::optional<ToolOutput> run_yes(const CommandCall& call);
std::optional<ToolOutput> run_tee(const CommandCall& call);
std::optional<ToolOutput> run_readlink(const CommandCall& call);  // readlink, realpath
std::optional<ToolOutput> run_basename(const CommandCall& call);

// A seq operand as a double, or "seq: invalid floating point argument".
std::expected<double, ToolOutput> parse_seq_number(std::string_view operand);

// A word as the shell reads it back as one word: unchanged when it is made
// only of ASCII letters, digits and "._-/=:,+@", otherwise single-quoted.
std::string shell_quote(std::string_view word);

// The standard output text of a tool that succeeded.
inline ToolOutput plain_output(std::string text) {
  ToolOutput out;
  out.stdout = std::move(text);
  return out;
}

}  // namespace zl::textutils
