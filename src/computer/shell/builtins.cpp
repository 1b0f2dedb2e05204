// Routing of the builtins that need the running line's context, and the two
// small ones that live here: read and local.

#include "computer/shell/builtins.hpp"

#include <algorithm>
#include <tuple>

#include "computer/archive/gzipcmd.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/syntax.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

ExecResult builtin_error(std::string message, int32_t status) {
  ExecResult out;
  out.stderr = std::move(message);
  out.exit_code = status;
  return out;
}

namespace {

// Checks the operands of read: "-r" (alone or repeated, "-rr") is accepted
// and changes nothing; everything else that looks like an option is refused.
std::optional<ExecResult> check_read_operands(std::span<const std::string> operands) {
  for (const std::string& operand : operands) {
    if (operand.size() > 2 && operand.starts_with("--")) {
      return builtin_error(unrecognized_option_error("read", operand.substr(2)).stderr + "\n", 2);
    }
    if (operand.size() >= 2 && operand[0] == '-') {
      for (size_t i = 1; i < operand.size();) {
        const detail::Utf8Char c = detail::utf8_at(operand, i);
        if (c.code != U'r') {
          return builtin_error(invalid_option_error("read", c.code).stderr + "\n", 2);
        }
        i += c.length;
      }
      continue;
    }
    if (!is_name(operand)) return builtin_error("read: `" + operand + "` is not a valid name\n", 2);
  }
  return std::nullopt;
}

// Takes one line off the input: the line without its line feed, and whether
// a line feed ended it.
std::pair<std::string, bool> take_line(std::string& input) {
  const size_t end = input.find('\n');
  if (end == std::string::npos) return {std::exchange(input, {}), false};
  std::string line = input.substr(0, end);
  input.erase(0, end + 1);
  return {std::move(line), true};
}

void assign_fields(computer::Computer& machine, std::span<const std::string> names,
                   std::string_view line) {
  if (names.empty()) {
    machine.env["REPLY"] = std::string(computer::trim_white_space(line));
    return;
  }
  std::string_view rest = line;
  for (size_t n = 0; n + 1 < names.size(); ++n) {
    while (const size_t w = computer::white_space_at(rest)) rest.remove_prefix(w);
    size_t end = 0;
    while (end < rest.size() && computer::white_space_at(rest.substr(end)) == 0) {
      end += detail::utf8_at(rest, end).length;
    }
    machine.env[names[n]] = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  machine.env[names.back()] = std::string(computer::trim_white_space(rest));
}

ExecResult run_read(const RunEnv& env, std::span<const std::string> operands,
                    std::string_view stdin) {
  if (auto refused = check_read_operands(operands)) return std::move(*refused);
  std::vector<std::string> names;
  for (const std::string& operand : operands) {
    if (!operand.starts_with('-')) names.push_back(operand);
  }

  std::string line;
  bool ended = false;
  if (!stdin.empty()) {
    // Input of its own (a pipe or a redirection) is read from a private copy.
    const size_t end = stdin.find('\n');
    ended = end != std::string_view::npos;
    line = std::string(stdin.substr(0, end));
  } else {
    // Otherwise the line's input is shared: what one read takes, the next
    // read of the same loop or group does not see again.
    std::optional<std::string>& shared = env.context.stdin;
    if (!shared || shared->empty()) return builtin_error({}, 1);
    std::tie(line, ended) = take_line(*shared);
    if (shared->empty()) shared.reset();
  }
  assign_fields(env.machine, names, line);
  return builtin_error({}, ended ? 0 : 1);
}

ExecResult run_local(const RunEnv& env, std::span<const std::string> operands) {
  ShellContext& context = env.context;
  if (context.local_frames.empty()) return builtin_error("local: not in a function\n", 2);
  if (operands.empty()) return builtin_error("local: missing name\n", 2);
  auto& frame = context.local_frames.back();
  auto& vars = env.machine.env;
  for (const std::string& operand : operands) {
    const size_t equals = operand.find('=');
    const std::string name = operand.substr(0, equals);
    if (!is_name(name)) return builtin_error("local: `" + name + "` is not a valid name\n", 2);
    const bool saved = std::any_of(frame.begin(), frame.end(),
                                   [&](const SavedVariable& entry) { return entry.first == name; });
    if (!saved) {
      const auto it = vars.find(name);
      frame.emplace_back(name,
                         it == vars.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    if (equals == std::string::npos) {
      vars.erase(name);
    } else {
      vars[name] = operand.substr(equals + 1);
    }
  }
  return {};
}

// The SQL shell command keeps its place in the routing; until a machine
// carries that tool it answers as any missing command.
ExecResult missing_tool(std::string_view name) {
  return builtin_error(std::string(name) + ": " + command_not_found(name).stderr + "\n", 127);
}

}  // namespace

std::optional<ExecResult> run_context_builtin(const RunEnv& env, std::span<const std::string> args,
                                              std::string_view stdin) {
  if (args.empty()) return std::nullopt;
  // Every simple command passes here: compare views, which check length first.
  const std::string_view name = args[0];
  const std::span<const std::string> operands = args.subspan(1);
  if (name == "." || name == "source") return run_source(env, args);
  if (name == "read") return run_read(env, operands, stdin);
  if (name == "local") return run_local(env, operands);
  if (name == "getopts") return run_getopts(env, args);
  if (name == "gzip" || name == "gunzip" || name == "zcat") {
    return gzipcmd::run_gzip(env.machine, args, env.now);
  }
  if (name == "sqlbox3") return missing_tool(name);
  const bool opens = name == "xdg-open" || name == "desktop-open" ||
                     (name == "open" && env.machine.os_family == "macos") ||
                     (name == "gio" && (operands.empty() || operands[0] != "trash")) ||
                     (name == "start" && is_winshell(env.machine));
  if (opens) return open_target(env.machine, args);
  return std::nullopt;
}

}  // namespace zl::shell
