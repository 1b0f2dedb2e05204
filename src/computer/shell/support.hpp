#pragma once
// Result builders, usage texts, option errors, file-operand reading and the
// small environment lookups that the runner, the builtins, the dispatcher
// and every tool share. Texts and statuses here are part of what agents see.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/computer.hpp"
#include "computer/fs_errors.hpp"
#include "computer/shell/context.hpp"

namespace zl::shell {

// --- result builders ---------------------------------------------------------
// The builders put the message into stderr exactly as given (no prefix, no
// line feed added), leave everything else empty.
ExecResult line_error_result(std::string_view message);  // pid 0, status 2
ToolOutput usage_error_result(std::string message);      // status 2
ToolOutput failure_result(std::string message);          // status 1
ToolOutput error_output(std::string message, uint32_t status);
ToolOutput operand_error(std::string_view command, std::string_view operand,
                         std::string_view text);  // "{}: {}: {}", status 1
ToolOutput operand_vfs_error(std::string_view command, std::string_view operand,
                             const computer::VfsError& error);  // errno text, status 1
ToolOutput vfs_error_result(const computer::VfsError& error);   // display text, status 1
ToolOutput command_not_found(std::string_view name);            // status 127
ToolOutput cannot_execute_vfs(const computer::VfsError& error);  // status 126
ToolOutput unsupported_binary();                                 // status 126
ToolOutput shift_error();
ToolOutput sudo_user_error();

// --- usage texts and option errors ------------------------------------------
// "Usage: " and the command's usage line (no trailing newline).
std::string usage_text(std::string_view name);
ToolOutput invalid_option_error(std::string_view cmd, char32_t option);
ToolOutput missing_argument_error(std::string_view cmd, std::string_view option);
ToolOutput unrecognized_option_error(std::string_view cmd, std::string_view name);

// Options found (letter, optional value) and the operands left over.
struct ParsedOptions {
  std::vector<std::pair<char32_t, std::optional<std::string>>> options;
  std::vector<std::string> operands;
  bool has(char32_t letter) const;
  std::optional<std::string> value(char32_t letter) const;  // the last one given
};
struct LongOption {
  std::string_view name;
  char32_t letter;
};
std::expected<ParsedOptions, ToolOutput> parse_command_options(
    std::string_view command, std::span<const std::string> operands, std::string_view short_options,
    std::string_view value_options, std::span<const LongOption> long_options);

// World time in microseconds for a civil date and time (UTC), or the failure.
std::expected<int64_t, ToolOutput> timestamp_from_civil(uint64_t year, uint64_t month,
                                                        uint64_t day, uint64_t hour,
                                                        uint64_t minute, uint64_t second);

// --- file operands -----------------------------------------------------------
// The bytes of one operand ("-" is standard input), or the failure naming it.
std::expected<computer::Bytes, ToolOutput> read_operand(const computer::Computer& machine,
                                                        std::string_view command,
                                                        std::string_view operand,
                                                        std::string_view stdin);
// The same as text, ill-formed UTF-8 replaced.
std::expected<std::string, ToolOutput> read_input_text(const computer::Computer& machine,
                                                       std::string_view command,
                                                       std::string_view operand,
                                                       std::string_view stdin);
// The errno-style text of a file-system error ("No such file or directory", ...).
std::string_view errno_text(const computer::VfsError& error);

// --- environment lookups -----------------------------------------------------
// The decimal digits of n, as in a pid or the name of a positional parameter.
std::string decimal(uint64_t n);
std::optional<std::string> positional_param(const computer::Computer& machine, uint64_t n);
const std::string* positional_param_ref(const computer::Computer& machine, uint64_t n);
std::string home_dir(const computer::Computer& machine);  // HOME, or "/"
inline constexpr std::string_view k_stdin_operand = "-";
std::expected<std::string, std::string> nth_operand(std::span<const std::string> args, size_t n);
std::expected<std::string, ToolOutput> nth_operand_or_usage(std::string_view command,
                                                            std::span<const std::string> args,
                                                            size_t n);
bool is_list_flag(std::string_view arg);
std::string_view strip_sig_prefix(std::string_view name);
std::string_view strip_dashes(std::string_view arg);
std::vector<std::string> removed_notice(std::string_view name);
std::string join_lines(std::span<const std::string> lines);
// For `test`: access of the machine's user to a path (normalised against cwd).
bool test_access(const computer::Computer& machine, std::string_view path, bool read, bool write,
                 bool execute);
std::optional<computer::Metadata> test_metadata(const computer::Computer& machine,
                                                std::string_view path);
void set_optind(computer::Computer& machine, ShellContext& context, uint64_t index,
                uint64_t offset = 0);

// The text without one trailing "\n" (and a "\r" just before it).
std::string_view strip_line_terminator(std::string_view text);
// Each PATH piece + "/" + name, normalised against the working directory.
std::vector<std::string> path_candidates(std::span<const std::string> pieces,
                                         std::string_view name, std::string_view cwd);
// PATH (default "/bin:/usr/bin") split at ":" (";" on winshell machines),
// empty pieces kept.
std::vector<std::string> search_path(const computer::Computer& machine);
bool is_winshell(const computer::Computer& machine);

// Values of the variables "from".."to" that are set, in order.
std::vector<std::string> positional_values(const computer::Computer& machine, uint64_t from,
                                           uint64_t to);
// (name, value) of every variable named "#" or by ASCII digits only.
std::vector<std::pair<std::string, std::string>> positional_entries(
    const computer::Computer& machine);

}  // namespace zl::shell
