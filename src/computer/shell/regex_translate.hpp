#pragma once
// POSIX basic and extended regular expressions in the machine's regex
// engine's syntax, and the engine's settings for expressions built by the
// tools. grep uses both; sed and nl share the translation.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "computer/shell/context.hpp"

namespace re2 {
class RE2;
}

namespace zl::sed {

// The pattern in engine syntax. Basic mode reads "\(", "\)", "\{", "\}",
// "\|", "\+" and "\?" as operators and the bare characters as literals;
// extended mode the reverse. Failures (a trailing backslash, an unclosed
// bracket or class, a back-reference) carry "sed: ..." and status 2.
std::expected<std::string, shell::ToolOutput> translate_regex(std::string_view pattern,
                                                              bool extended);

}  // namespace zl::sed

namespace zl::shell {

// The engine's compiled-size limit and the deepest group nesting accepted.
inline constexpr int64_t k_tool_regex_size_limit = 10485760;
inline constexpr size_t k_tool_regex_nest_limit = 250;

// Compiles an engine-syntax expression with the tools' settings (UTF-8,
// leftmost-first, the limits above), optionally ignoring case. A refusal
// is the engine's description of it, or the nesting or size message.
std::expected<std::unique_ptr<re2::RE2>, std::string> compile_tool_regex(std::string_view pattern,
                                                                         bool ignore_case);

}  // namespace zl::shell
