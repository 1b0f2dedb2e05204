// Result builders, environment lookups and the small selection rules that
// the runner, the dispatcher, the builtins and the tools share.

#include "computer/shell/support.hpp"

#include <algorithm>
#include <charconv>

#include "computer/path.hpp"

namespace zl::shell {

// --- result builders ---------------------------------------------------------

ExecResult line_error_result(std::string_view message) {
  ExecResult out;
  out.stderr = std::string(message);
  out.exit_code = 2;
  out.pid = 0;
  return out;
}

ToolOutput error_output(std::string message, uint32_t status) {
  ToolOutput out;
  out.stderr = std::move(message);
  out.exit_code = status;
  return out;
}

ToolOutput usage_error_result(std::string message) { return error_output(std::move(message), 2); }
ToolOutput failure_result(std::string message) { return error_output(std::move(message), 1); }

ToolOutput operand_error(std::string_view command, std::string_view operand,
                         std::string_view text) {
  std::string message;
  message.reserve(command.size() + operand.size() + text.size() + 4);
  message.append(command).append(": ").append(operand).append(": ").append(text);
  return error_output(std::move(message), 1);
}

ToolOutput operand_vfs_error(std::string_view command, std::string_view operand,
                             const computer::VfsError& error) {
  return operand_error(command, operand, errno_text(error));
}

ToolOutput vfs_error_result(const computer::VfsError& error) {
  return error_output(error.display(), 1);
}

ToolOutput command_not_found(std::string_view name) {
  return error_output("command not found: " + std::string(name), 127);
}

ToolOutput cannot_execute_vfs(const computer::VfsError& error) {
  return error_output(error.display(), 126);
}

ToolOutput unsupported_binary() { return error_output("unsupported binary executable", 126); }

ToolOutput shift_error() { return error_output("shift: numeric argument required", 2); }

ToolOutput sudo_user_error() { return error_output("sudo: option `-u` requires a user", 2); }

// --- environment lookups -----------------------------------------------------

std::string decimal(uint64_t n) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  return std::string(buffer, end);
}

namespace {

bool all_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const std::string* positional_param_ref(const computer::Computer& machine, uint64_t n) {
  const auto it = machine.env.find(decimal(n));
  return it == machine.env.end() ? nullptr : &it->second;
}

std::optional<std::string> positional_param(const computer::Computer& machine, uint64_t n) {
  const std::string* value = positional_param_ref(machine, n);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::string home_dir(const computer::Computer& machine) {
  const auto it = machine.env.find("HOME");
  return it == machine.env.end() ? std::string("/") : it->second;
}

std::expected<std::string, std::string> nth_operand(std::span<const std::string> args, size_t n) {
  if (n >= args.size()) return std::unexpected(std::string("missing operand"));
  return args[n];
}

std::expected<std::string, ToolOutput> nth_operand_or_usage(std::string_view command,
                                                            std::span<const std::string> args,
                                                            size_t n) {
  if (n >= args.size()) {
    return std::unexpected(failure_result(std::string(command) + ": missing operand"));
  }
  return args[n];
}

bool is_list_flag(std::string_view arg) { return arg == "--list" || arg == "-l"; }

std::string_view strip_sig_prefix(std::string_view name) {
  while (name.starts_with("SIG")) name.remove_prefix(3);
  return name;
}

std::string_view strip_dashes(std::string_view arg) {
  const size_t first = arg.find_first_not_of('-');
  return first == std::string_view::npos ? std::string_view() : arg.substr(first);
}

std::vector<std::string> removed_notice(std::string_view name) {
  return {"Removed " + std::string(name)};
}

std::string join_lines(std::span<const std::string> lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 1;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

bool test_access(const computer::Computer& machine, std::string_view path, bool read, bool write,
                 bool execute) {
  const std::string full = computer::normalize_path(machine.cwd, path);
  return machine.vfs.check_access(full, machine.user, read, write, execute).has_value();
}

std::optional<computer::Metadata> test_metadata(const computer::Computer& machine,
                                                std::string_view path) {
  auto meta = machine.vfs.metadata(computer::normalize_path(machine.cwd, path), true);
  if (!meta) return std::nullopt;
  return std::move(*meta);
}

void set_optind(computer::Computer& machine, ShellContext& context, uint64_t index,
                uint64_t offset) {
  machine.env["OPTIND"] = decimal(index);
  context.getopts_index = index;
  context.getopts_offset = offset;
}

// --- selection rules -----------------------------------------------------------

std::string_view strip_line_terminator(std::string_view text) {
  if (!text.ends_with('\n')) return text;
  text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string> path_candidates(std::span<const std::string> pieces, std::string_view name,
                                         std::string_view cwd) {
  std::vector<std::string> out;
  out.reserve(pieces.size());
  std::string joined;
  for (const auto& piece : pieces) {
    joined.assign(piece);
    joined += '/';
    joined += name;
    out.push_back(computer::normalize_path(cwd, joined));
  }
  return out;
}

bool is_winshell(const computer::Computer& machine) { return machine.dialect == "winshell"; }

std::vector<std::string> search_path(const computer::Computer& machine) {
  const auto it = machine.env.find("PATH");
  const std::string_view dirs =
      it == machine.env.end() ? std::string_view("/bin:/usr/bin") : std::string_view(it->second);
  const char separator = is_winshell(machine) ? ';' : ':';
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(separator, start);
    if (end == std::string_view::npos) {
      out.emplace_back(dirs.substr(start));
      return out;
    }
    out.emplace_back(dirs.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string> positional_values(const computer::Computer& machine, uint64_t from,
                                           uint64_t to) {
  std::vector<std::string> out;
  if (from > to) return out;
  if (to - from < machine.env.size()) {
    for (uint64_t i = from;; ++i) {
      if (const std::string* value = positional_param_ref(machine, i)) out.push_back(*value);
      if (i == to) break;
    }
    return out;
  }
  // A range wider than the environment: walk the variables instead, keeping
  // those whose name is a number of the range written canonically.
  std::vector<std::pair<uint64_t, const std::string*>> found;
  for (const auto& [name, value] : machine.env) {
    if (!all_ascii_digits(name) || (name.size() > 1 && name[0] == '0')) continue;
    uint64_t n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size()) continue;
    if (n >= from && n <= to) found.emplace_back(n, &value);
  }
  std::sort(found.begin(), found.end());
  out.reserve(found.size());
  for (const auto& [n, value] : found) out.push_back(*value);
  return out;
}

std::vector<std::pair<std::string, std::string>> positional_entries(
    const computer::Computer& machine) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : machine.env) {
    if (name == "#" || all_ascii_digits(name)) out.emplace_back(name, value);
  }
  return out;
}

}  // namespace zl::shell
