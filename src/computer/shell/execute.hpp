#pragma once
// Running a command tree: nodes, simple-command runs and pipelines,
// redirections and output routing, and the "[[ ]]" evaluator.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "computer/computer.hpp"
#include "computer/fs_errors.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/exec.hpp"
#include "computer/shell/syntax.hpp"

namespace re2 {
class RE2;
}

namespace zl::shell {

inline constexpr uint32_t k_max_nesting = 32;

// Everything the executor hands on unchanged to every command of a line.
struct RunEnv {
  computer::Computer& machine;
  ShellContext& context;
  uint64_t now = 0;
  KernelHost& host;
  uint32_t depth = 0;
};

uint32_t execute_node(const RunEnv& env, const ShellNode& node, ExecResult& out,
                      uint32_t last_status);
// Runs a node list front to back, stopping when control is pending; the
// first node receives `first_status`; an empty list answers it back.
uint32_t execute_list(const RunEnv& env, const NodeList& nodes, ExecResult& out,
                      uint32_t first_status);
uint32_t execute_pipeline(const RunEnv& env, std::span<const ShellToken> tokens, ExecResult& out,
                          uint32_t last_status, std::string stdin);

// A tool's error text as the line shows it: nothing for an empty text,
// otherwise one final line feed, and the command word and ": " in front
// unless the text is final or already begins with them.
void append_tool_stderr(std::string& out, std::string_view word, std::string_view text, bool final);

// Where one output stream goes.
struct RedirectTarget {
  enum class Stream : uint8_t { Stdout, Stderr };
  struct File {
    std::string path;
    bool append = false;
    bool operator==(const File&) const = default;
  };
  std::variant<Stream, File> value;
  bool operator==(const RedirectTarget&) const = default;
};
struct RedirectTargets {
  RedirectTarget stdout{RedirectTarget::Stream::Stdout};
  RedirectTarget stderr{RedirectTarget::Stream::Stderr};
};
// Sends result.stdout and result.stderr to their targets; failed writes add
// their text to stderr and set exit_code 1.
void write_redirected_output(computer::Computer& machine, ExecResult& result,
                             const RedirectTargets& targets, uint64_t now);

// The operator rules that simple and compound commands share. A duplication
// ("2>&1", ">&2", ...) copies one target onto the other and takes no word.
bool is_duplication(std::string_view op);
void apply_duplication(RedirectTargets& targets, std::string_view op);
// Any other operator but "<" and "<<": points stdout, stderr or both (by the
// operator's first character) at the already normalised path.
void apply_output_redirection(RedirectTargets& targets, std::string_view op, std::string path);
// "<": the text of the file the target names (ill-formed UTF-8 replaced),
// read as the machine's user.
std::expected<std::string, computer::VfsError> read_input_file(const computer::Computer& machine,
                                                               std::string_view target);

// An element of a "[[ ]]" expression: an operator text, or an expanded word
// with whether it had an unquoted part.
struct CondElement {
  std::string text;
  bool is_operator = false;
  bool unquoted = false;
};
std::expected<bool, std::string> eval_conditional(computer::Computer& machine,
                                                  std::span<const CondElement> elements,
                                                  size_t& position);
// "=~": whether the compiled expression matches anywhere in the text, and
// the text shown when compiling failed.
bool conditional_regex_match(const re2::RE2& regex, std::string_view text);
std::string conditional_regex_error(const re2::RE2& regex);

// awk's system(), its pipes and xargs: tokenizes a line and runs the whole
// token list, separators included, one nesting level deeper.
ExecResult run_nested_command(computer::Computer& machine, std::string_view line, uint64_t now,
                              KernelHost& host, uint32_t depth, std::string stdin);

}  // namespace zl::shell
