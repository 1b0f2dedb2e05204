// Plain command runs: cutting stages at separators, the run decision of
// "&&" and "||", pipes, one stage's words, redirections and assignments, the
// control builtins, shell function calls and the hand-over to the context
// builtins and the dispatcher.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii.hpp"
#include "common/decimal.hpp"
#include "computer/path.hpp"
#include "computer/runtimes.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/expand_text.hpp"

namespace zl::shell {

namespace {

using Args = std::span<const std::string>;

// ";", "&", "\n", "|", "&&" or "||".
bool is_separator(const ShellToken& token) {
  const std::string* op = token.op_text();
  if (!op || op->empty() || op->size() > 2) return false;
  const char c = (*op)[0];
  if (op->size() == 1) return c == ';' || c == '&' || c == '\n' || c == '|';
  return (c == '&' || c == '|') && (*op)[1] == c;
}

bool in(std::string_view word, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (word == name) return true;
  }
  return false;
}

// Whether a sqlbox3 call names at most one operand (the database), so that
// its SQL comes from standard input.
bool sqlbox3_reads_stdin(Args args) {
  size_t operands = 0;
  bool value_next = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (operands > 0) {
      ++operands;
    } else if (value_next) {
      value_next = false;
    } else if (!word.empty() && word[0] == '-') {
      const size_t dashes = word.find_first_not_of('-');
      const std::string_view name =
          dashes == std::string::npos ? std::string_view() : std::string_view(word).substr(dashes);
      static constexpr std::string_view valued[] = {"cmd", "init", "newline", "separator",
                                                    "nullvalue"};
      value_next = in(name, valued);
    } else {
      ++operands;
    }
  }
  return operands < 2;
}

// Whether a command with no input of its own reads the line's standard
// input: filters that name no existing file, and the interpreters.
bool takes_context_stdin(const computer::Computer& machine, Args args) {
  const std::string word = ascii_lower(args[0]);
  static constexpr std::string_view always[] = {"tr", "sh", "tee", "bash", "xargs"};
  static constexpr std::string_view without_operands[] = {"cat", "type", "get-content"};
  static constexpr std::string_view unless_file[] = {
      "wc",      "nl",      "od",       "sed",       "awk",          "cut",    "rev",
      "xxd",     "grep",    "head",     "tail",      "sort",         "uniq",   "fold",
      "shuf",    "paste",   "split",    "expand",    "base64",       "md5sum", "strings",
      "sha1sum", "hexdump", "unexpand", "sha256sum", "select-string"};
  if (in(word, always)) return true;
  if (in(word, without_operands)) return args.size() == 1;
  if (in(word, unless_file)) {
    for (const std::string& arg : args.subspan(1)) {
      if (arg.empty()) return false;  // names the working directory
      if (arg[0] == '-') continue;
      if (machine.vfs.resolve(computer::normalize_path(machine.cwd, arg), true)) return false;
    }
    return true;
  }
  if (word == "sqlbox3") return sqlbox3_reads_stdin(args);
  if (word == "read") return false;  // reads the line's input itself
  return runtimes::runtime_kind(args[0]).has_value();
}

// The length of the name of a leading "NAME=value" word, or 0.
size_t assignment_name(std::string_view word) {
  const size_t eq = word.find('=');
  if (eq == std::string_view::npos || eq == 0) return 0;
  return detail::word_run(word, 0) == eq ? eq : 0;
}

std::optional<int32_t> parse_status(std::string_view text) {
  int64_t value = 0;
  if (!detail::parse_decimal_i64(text, value)) return std::nullopt;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// An optional "+" and decimal digits, at least 1, within 32 bits.
std::optional<uint32_t> parse_levels(std::string_view text) {
  const auto value = parse_decimal(text, UINT32_MAX);
  if (!value || *value < 1) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// exit, return, break and continue; nullopt for any other word.
std::optional<uint32_t> run_control_builtin(ShellContext& context, Args args, uint32_t status,
                                            ExecResult& stage) {
  const std::string& word = args[0];
  const bool is_exit = word == "exit";
  const bool is_return = word == "return";
  const bool is_break = word == "break";
  if (!is_exit && !is_return && !is_break && word != "continue") return std::nullopt;
  if (args.size() > 2) {
    stage.stderr = word + ": too many arguments\n";
    return 2;
  }
  if (is_exit || is_return) {
    if (is_return && context.call_depth == 0) {
      stage.stderr = "return: not in a function\n";
      return 2;
    }
    uint32_t value = is_exit ? status : 0;
    if (args.size() == 2) {
      const auto parsed = parse_status(args[1]);
      if (!parsed) {
        stage.stderr = word + ": numeric argument required\n";
        return 2;
      }
      value = static_cast<uint32_t>(*parsed);
    }
    if (is_exit) {
      context.control.value = ControlFlow::Exit{value};
    } else {
      context.control.value = ControlFlow::Return{value};
    }
    return value;
  }
  if (context.loop_depth == 0) {
    stage.stderr = word + ": not in a loop\n";
    return 2;
  }
  uint32_t levels = 1;
  if (args.size() == 2) {
    const auto parsed = parse_levels(args[1]);
    if (!parsed) {
      stage.stderr = word + ": numeric argument required\n";
      return 2;
    }
    levels = *parsed;
  }
  if (is_break) {
    context.control.value = ControlFlow::Break{levels};
  } else {
    context.control.value = ControlFlow::Continue{levels};
  }
  return 0;
}

bool is_positional_key(std::string_view key) {
  if (key == "#") return true;
  if (key.empty()) return false;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Removes the positional variables ("#" and all-digit names), keeping "0"
// when asked, and answers them with their values.
std::vector<std::pair<std::string, std::string>> take_positionals(
    std::map<std::string, std::string>& vars, bool keep_zero) {
  std::vector<std::pair<std::string, std::string>> taken;
  if (auto hash = vars.find("#"); hash != vars.end()) {
    taken.emplace_back(hash->first, std::move(hash->second));
    vars.erase(hash);
  }
  // All-digit names sort together between "0" and ":".
  for (auto it = vars.lower_bound("0"); it != vars.end() && it->first < ":";) {
    if (!is_positional_key(it->first)) {
      ++it;
    } else if (keep_zero && it->first == "0") {
      taken.emplace_back(it->first, it->second);
      ++it;
    } else {
      taken.emplace_back(it->first, std::move(it->second));
      it = vars.erase(it);
    }
  }
  return taken;
}

void restore_variables(std::map<std::string, std::string>& vars,
                       std::vector<SavedVariable>& saved) {
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    if (it->second) {
      vars.insert_or_assign(std::move(it->first), std::move(*it->second));
    } else {
      vars.erase(it->first);
    }
  }
}

uint32_t call_function(const RunEnv& env, SharedBody body, Args args, ExecResult& stage) {
  if (env.depth >= k_max_nesting) {
    stage.stderr = "shell: execution nesting exceeds " + std::to_string(k_max_nesting) + "\n";
    return 2;
  }
  auto& vars = env.machine.env;
  ShellContext& context = env.context;
  auto saved = take_positionals(vars, true);
  for (size_t i = 1; i < args.size(); ++i) vars.insert_or_assign(std::to_string(i), args[i]);
  vars.insert_or_assign("#", std::to_string(args.size() - 1));
  ++context.call_depth;
  context.local_frames.emplace_back();

  const RunEnv inner{env.machine, context, env.now, env.host, env.depth + 1};
  uint32_t status = execute_list(inner, *body, stage, 0);

  std::vector<SavedVariable> frame = std::move(context.local_frames.back());
  context.local_frames.pop_back();
  restore_variables(vars, frame);
  --context.call_depth;
  if (const auto* ret = std::get_if<ControlFlow::Return>(&context.control.value)) {
    status = ret->status;
    context.control.value = ControlFlow::None{};
  }
  take_positionals(vars, false);
  for (auto& [key, value] : saved) vars.insert_or_assign(std::move(key), std::move(value));
  return status;
}

uint32_t dispatch(const RunEnv& env, Args args, std::string_view input, ExecResult& stage) {
  CommandOutcome outcome = dispatch_command(env.machine, args, input, env.now, env.host, env.depth);
  if (auto* output = std::get_if<CommandOutcome::Output>(&outcome.value)) {
    stage.stdout = std::move(output->stdout);
    stage.clear =
        equal_ignoring_ascii_case(args[0], "cls") || equal_ignoring_ascii_case(args[0], "clear");
    return 0;
  }
  ToolOutput& tool = std::get<ToolOutput>(outcome.value);
  stage.stdout = std::move(tool.stdout);
  stage.open = std::move(tool.open);
  append_tool_stderr(stage.stderr, args[0], tool.stderr, tool.stderr_final);
  return tool.exit_code;
}

// Runs one stage into `stage` and answers its status. `status` is the
// current status ("$?" of its words).
uint32_t run_stage(const RunEnv& env, std::span<const ShellToken> tokens, std::string input,
                   uint32_t status, ExecResult& stage) {
  computer::Computer& machine = env.machine;
  ShellContext& context = env.context;
  if (!context.spend_command()) return 2;

  RedirectTargets targets;
  std::vector<std::string> args;
  const ExpandEnv xenv{machine, status, env.now, env.host, env.depth};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const ShellToken& token = tokens[i];
    if (const std::string* op = token.op_text()) {
      if (*op == "(" || *op == ")") {
        stage.stderr = "shell: unexpected `" + *op + "`\n";
        return 2;
      }
      if (is_duplication(*op)) {
        apply_duplication(targets, *op);
        continue;
      }
      if (i + 1 >= tokens.size()) {
        stage.stderr = "shell: missing redirection target\n";
        return 2;
      }
      auto target = expand_single_word(tokens[++i], xenv);
      if (!target) {
        if (is_fatal_expansion_error(target.error())) env.context.fail(std::move(target.error()));
        else stage.stderr = "shell: invalid target\n";
        return 2;
      }
      if (*op == "<<") {
        input = std::move(*target);
      } else if (*op == "<") {
        auto text = read_input_file(machine, *target);
        if (!text) {
          stage.stderr = text.error().display();
          return 1;
        }
        input = std::move(*text);
      } else {
        apply_output_redirection(targets, *op, computer::normalize_path(machine.cwd, *target));
      }
      continue;
    }
    auto fields = expand_argument(token, xenv);
    if (!fields) {
      if (is_fatal_expansion_error(fields.error())) {
        env.context.fail(std::move(fields.error()));
        return 2;
      }
      stage.stderr = std::move(fields.error());
      return 1;
    }
    if (args.empty()) {
      args = std::move(*fields);
    } else {
      for (std::string& field : *fields) args.push_back(std::move(field));
    }
  }

  if (input.empty() && context.stdin && !args.empty() && takes_context_stdin(machine, args)) {
    input = std::move(*context.stdin);
    context.stdin.reset();
  }

  // Leading assignments take effect at once; before a command they last
  // only for it.
  size_t first = 0;
  std::vector<SavedVariable> assigned;
  while (first < args.size()) {
    const std::string& word = args[first];
    const size_t name_length = assignment_name(word);
    if (name_length == 0) break;
    std::string name = word.substr(0, name_length);
    std::string value = word.substr(name_length + 1);
    auto it = machine.env.find(name);
    if (it == machine.env.end()) {
      assigned.emplace_back(name, std::nullopt);
      machine.env.emplace(std::move(name), std::move(value));
    } else {
      assigned.emplace_back(std::move(name), std::exchange(it->second, std::move(value)));
    }
    ++first;
  }

  if (first < args.size()) {
    const Args command = Args(args).subspan(first);
    if (auto control = run_control_builtin(context, command, status, stage)) {
      status = *control;
    } else if (auto builtin = run_context_builtin(env, command, input)) {
      stage = std::move(*builtin);
      status = static_cast<uint32_t>(stage.exit_code);
    } else if (auto fn = context.functions.find(command[0]); fn != context.functions.end()) {
      status = call_function(env, fn->second, command, stage);
    } else {
      status = dispatch(env, command, input, stage);
    }
    restore_variables(machine.env, assigned);
  } else {
    status = 0;
  }

  stage.exit_code = static_cast<int32_t>(status);
  write_redirected_output(machine, stage, targets, env.now);
  return static_cast<uint32_t>(stage.exit_code);
}

}  // namespace

void append_tool_stderr(std::string& out, std::string_view word, std::string_view text,
                        bool final) {
  if (text.empty()) return;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const bool named = text.size() >= word.size() + 2 && text.starts_with(word) &&
                     text.substr(word.size(), 2) == ": ";
  if (!final && !named) out.append(word).append(": ");
  out.append(text).push_back('\n');
}

uint32_t execute_pipeline(const RunEnv& env, std::span<const ShellToken> tokens, ExecResult& out,
                          uint32_t last_status, std::string stdin) {
  ShellContext& context = env.context;
  uint32_t status = last_status;
  std::string piped = std::move(stdin);   // the next stage's input
  const std::string* previous = nullptr;  // separator before the stage; none at the start
  bool run = true;
  bool pipe_open = false;  // a "|" still waits for its stage
  size_t i = 0;
  while (i < tokens.size()) {
    const size_t start = i;
    while (i < tokens.size() && !is_separator(tokens[i])) ++i;
    const std::string* separator = i < tokens.size() ? tokens[i].op_text() : nullptr;
    if (separator) ++i;
    if (start + (separator ? 1 : 0) == i) continue;  // an empty stage goes with its separator
    const size_t end = separator ? i - 1 : i;

    if (!previous || *previous != "|") {
      if (previous && *previous == "&&") {
        run = status == 0;
      } else if (previous && *previous == "||") {
        run = status != 0;
      } else {
        run = true;
      }
    }
    previous = separator;
    pipe_open = separator && *separator == "|";
    if (!run) {
      piped.clear();
      continue;
    }

    ExecResult stage;
    status = run_stage(env, tokens.subspan(start, end - start), std::move(piped), status, stage);
    piped = std::string();
    out.clear = out.clear || stage.clear;
    for (std::string& item : stage.open) out.open.push_back(std::move(item));
    out.stderr += stage.stderr;
    if (!context.control.none()) {
      out.stdout += stage.stdout;
      return status;
    }
    if (pipe_open) {
      piped = std::move(stage.stdout);
    } else {
      out.stdout += stage.stdout;
    }
  }
  if (pipe_open) {
    out.stderr += "shell: missing pipeline command\n";
    status = 2;
  }
  return status;
}

}  // namespace zl::shell
