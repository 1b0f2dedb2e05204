// The command-tree executor: one node of any kind, node lists, loops and
// their shared iteration budget, subshells, chains, redirected compound
// commands and "[[ ]]" conditions. Plain command runs go to the pipeline
// executor.

#include "computer/shell/execute.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "computer/path.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

int ShellContext::loop_control() {
  return std::visit(
      [this](auto& pending) -> int {
        using T = std::decay_t<decltype(pending)>;
        if constexpr (std::is_same_v<T, ControlFlow::None>) {
          return 0;
        } else if constexpr (std::is_same_v<T, ControlFlow::Break>) {
          if (pending.levels >= 2) {
            --pending.levels;
          } else {
            control.value = ControlFlow::None{};
          }
          return 1;
        } else if constexpr (std::is_same_v<T, ControlFlow::Continue>) {
          if (pending.levels <= 1) {
            control.value = ControlFlow::None{};
            return 0;
          }
          --pending.levels;
          return 1;
        } else {
          return 2;  // return, exit and errors end every loop on the way out
        }
      },
      control.value);
}

bool ShellContext::spend_command() {
  if (commands_left == 0 || (nest && nest->commands_left == 0)) {
    const uint32_t budget = commands_left == 0 ? k_command_budget : k_nest_command_budget;
    fail("command budget exhausted after " + std::to_string(budget) + " commands");
    return false;
  }
  --commands_left;
  if (nest) --nest->commands_left;
  return true;
}

bool ShellContext::spend_iteration() {
  if (loops_left == 0 || (nest && nest->loops_left == 0)) {
    const uint32_t budget = loops_left == 0 ? k_loop_budget : k_nest_loop_budget;
    fail("loops exceeded " + std::to_string(budget) + " total iterations");
    return false;
  }
  --loops_left;
  if (nest) --nest->loops_left;
  return true;
}

namespace {

ExpandEnv expand_env(const RunEnv& env, uint32_t last_status) {
  return ExpandEnv{env.machine, last_status, env.now, env.host, env.depth};
}

RunEnv deeper(const RunEnv& env) {
  return RunEnv{env.machine, env.context, env.now, env.host, env.depth + 1};
}

void merge(ExecResult& out, ExecResult&& part) {
  out.clear = out.clear || part.clear;
  for (std::string& item : part.open) out.open.push_back(std::move(item));
  out.stdout += part.stdout;
  out.stderr += part.stderr;
}

uint32_t run_if(const RunEnv& env, const ShellNode::If& node, ExecResult& out,
                uint32_t last_status) {
  for (const IfBranch& branch : node.branches) {
    const uint32_t status = execute_list(env, branch.condition, out, last_status);
    if (!env.context.control.none()) return status;
    if (status == 0) return execute_list(env, branch.body, out, 0);
  }
  return execute_list(env, node.else_body, out, 0);
}

uint32_t run_for(const RunEnv& env, const ShellNode::For& node, ExecResult& out,
                 uint32_t last_status) {
  std::vector<std::string> values;
  if (!node.words) {
    values = positional_values(env.machine, 1, positional_params(env.machine).first);
  } else {
    const ExpandEnv xenv = expand_env(env, last_status);
    for (const ShellToken& word : *node.words) {
      auto fields = expand_argument(word, xenv);
      if (!fields) {
        if (is_fatal_expansion_error(fields.error())) env.context.fail(std::move(fields.error()));
        else out.stderr += "for: " + fields.error() + "\n";
        return 2;
      }
      for (std::string& field : *fields) values.push_back(std::move(field));
    }
  }
  ShellContext& context = env.context;
  ++context.loop_depth;
  uint32_t status = 0;
  for (std::string& value : values) {
    if (!context.spend_iteration()) break;
    env.machine.env.insert_or_assign(node.variable, std::move(value));
    status = execute_list(env, node.body, out, status);
    if (context.loop_control() != 0) break;
  }
  --context.loop_depth;
  return status;
}

uint32_t run_loop(const RunEnv& env, const ShellNode::Loop& node, ExecResult& out) {
  ShellContext& context = env.context;
  ++context.loop_depth;
  uint32_t status = 0;
  while (context.spend_iteration()) {
    const uint32_t condition = execute_list(env, node.condition, out, status);
    if (!context.control.none()) break;
    if ((condition == 0) == node.until) break;
    status = execute_list(env, node.body, out, status);
    if (context.loop_control() != 0) break;
  }
  --context.loop_depth;
  return status;
}

uint32_t run_case(const RunEnv& env, const ShellNode::Case& node, ExecResult& out,
                  uint32_t last_status) {
  const ExpandEnv xenv = expand_env(env, last_status);
  auto subject = expand_single_word(node.subject, xenv);
  if (!subject) {
    if (is_fatal_expansion_error(subject.error())) env.context.fail(std::move(subject.error()));
    else out.stderr += "case: " + subject.error() + "\n";
    return 2;
  }
  for (const CaseClause& clause : node.clauses) {
    for (const ShellToken& token : clause.patterns) {
      auto pattern = expand_single_word(token, xenv);
      if (pattern && glob_match(*pattern, *subject)) {
        return execute_list(env, clause.body, out, 0);
      }
    }
  }
  return 0;
}

uint32_t run_subshell(const RunEnv& env, const ShellNode::Subshell& node, ExecResult& out,
                      uint32_t last_status) {
  computer::Computer& machine = env.machine;
  ShellContext& context = env.context;
  auto saved_env = machine.env;
  auto saved_cwd = machine.cwd;
  auto saved_functions = context.functions;
  const uint32_t saved_loops = std::exchange(context.loop_depth, 0);
  const uint32_t saved_calls = std::exchange(context.call_depth, 0);

  uint32_t status = execute_list(deeper(env), node.body, out, last_status);

  machine.env = std::move(saved_env);
  machine.cwd = std::move(saved_cwd);
  context.functions = std::move(saved_functions);
  context.loop_depth = saved_loops;
  context.call_depth = saved_calls;
  if (const auto* exit = std::get_if<ControlFlow::Exit>(&context.control.value)) {
    status = exit->status;
  }
  if (!std::holds_alternative<ControlFlow::Error>(context.control.value)) {
    context.control.value = ControlFlow::None{};
  }
  return status;
}

// One joint of a chain whose left side has run into `left`: its output is
// folded into `out` and the right side runs (or not) after it.
uint32_t join(const RunEnv& env, const ShellNode::Chain& joint, ExecResult& left,
              uint32_t left_status, ExecResult& out) {
  out.clear = out.clear || left.clear;
  for (std::string& item : left.open) out.open.push_back(std::move(item));
  out.stderr += left.stderr;
  ShellContext& context = env.context;
  if (!context.control.none() || joint.op != "|") {
    out.stdout += left.stdout;
    if (!context.control.none()) return left_status;
    if ((joint.op == "&&") != (left_status == 0)) return left_status;
    return execute_node(env, *joint.right, out, left_status);
  }
  // A pipe: the left side's output is the right side's input.
  if (const auto* simple = std::get_if<ShellNode::Simple>(&joint.right->value)) {
    return execute_pipeline(env, simple->tokens, out, left_status, std::move(left.stdout));
  }
  std::optional<std::string> saved = std::exchange(context.stdin, std::move(left.stdout));
  const uint32_t status = execute_node(env, *joint.right, out, left_status);
  context.stdin = std::move(saved);
  return status;
}

uint32_t run_chain(const RunEnv& env, const ShellNode::Chain& node, ExecResult& out,
                   uint32_t last_status) {
  // Chains lean left. Walking down the left spine instead of recursing keeps
  // a line of thousands of joined compound commands off the stack.
  std::vector<const ShellNode::Chain*> spine{&node};
  const ShellNode* base = node.left.get();
  while (const auto* inner = std::get_if<ShellNode::Chain>(&base->value)) {
    spine.push_back(inner);
    base = inner->left.get();
  }
  ExecResult left;
  uint32_t status = execute_node(env, *base, left, last_status);
  for (size_t k = spine.size() - 1; k > 0; --k) {
    ExecResult joined;
    status = join(env, *spine[k], left, status, joined);
    left = std::move(joined);
  }
  return join(env, node, left, status, out);
}

uint32_t run_redirected(const RunEnv& env, const ShellNode::Redirected& node, ExecResult& out,
                        uint32_t last_status) {
  computer::Computer& machine = env.machine;
  ShellContext& context = env.context;
  RedirectTargets targets;
  std::optional<std::string> input;
  const ExpandEnv xenv = expand_env(env, last_status);
  for (const Redirection& r : node.redirections) {
    if (is_duplication(r.op)) {
      apply_duplication(targets, r.op);
      continue;
    }
    if (!r.target) continue;
    auto target = expand_single_word(*r.target, xenv);
    if (!target) {
      if (is_fatal_expansion_error(target.error())) env.context.fail(std::move(target.error()));
      else out.stderr += "shell: " + target.error() + "\n";
      return 2;
    }
    if (r.op == "<<") {
      input = std::move(*target);
    } else if (r.op == "<") {
      auto text = read_input_file(machine, *target);
      if (!text) {
        out.stderr += text.error().display() + "\n";
        return 1;
      }
      input = std::move(*text);
    } else {
      apply_output_redirection(targets, r.op, computer::normalize_path(machine.cwd, *target));
    }
  }
  // The inner command works on its own input, or on a copy of the line's:
  // what it consumes of the copy is not lost to the commands after it.
  std::optional<std::string> saved = context.stdin;
  if (input) context.stdin = std::move(input);
  ExecResult inner;
  const uint32_t status = execute_node(env, *node.command, inner, last_status);
  context.stdin = std::move(saved);
  write_redirected_output(machine, inner, targets, env.now);
  merge(out, std::move(inner));
  return status;
}

uint32_t run_conditional(const RunEnv& env, const ShellNode::Conditional& node, ExecResult& out,
                         uint32_t last_status) {
  std::vector<CondElement> elements;
  elements.reserve(node.tokens.size());
  const ExpandEnv xenv = expand_env(env, last_status);
  std::optional<std::string> failure;
  for (const ShellToken& token : node.tokens) {
    if (const std::string* op = token.op_text()) {
      elements.push_back(CondElement{*op, true, false});
      continue;
    }
    auto text = expand_single_word(token, xenv);
    if (!text) {
      failure = std::move(text.error());
      break;
    }
    bool unquoted = false;
    for (const WordPart& part : token.as_word()->parts) {
      unquoted = unquoted || part.quote == QuoteKind::Unquoted;
    }
    elements.push_back(CondElement{std::move(*text), false, unquoted});
  }
  if (!failure) {
    size_t position = 0;
    auto value = eval_conditional(env.machine, elements, position);
    if (value && position == elements.size()) return *value ? 0 : 1;
    failure = value ? std::string("trailing operand") : std::move(value.error());
  } else if (is_fatal_expansion_error(*failure)) {
    env.context.fail(std::move(*failure));
    return 2;
  }
  out.stderr += "[[: " + *failure + "\n";
  return 2;
}

}  // namespace

uint32_t execute_list(const RunEnv& env, const NodeList& nodes, ExecResult& out,
                      uint32_t first_status) {
  uint32_t status = first_status;
  for (const ShellNode& node : nodes) {
    if (!env.context.control.none()) break;
    status = execute_node(env, node, out, status);
  }
  return status;
}

uint32_t execute_node(const RunEnv& env, const ShellNode& node, ExecResult& out,
                      uint32_t last_status) {
  if (env.depth > k_max_nesting) {
    env.context.fail("execution nesting exceeds " + std::to_string(k_max_nesting));
    return 2;
  }
  return std::visit(
      [&](const auto& n) -> uint32_t {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ShellNode::Simple>) {
          return execute_pipeline(env, n.tokens, out, last_status, std::string());
        } else if constexpr (std::is_same_v<T, ShellNode::If>) {
          return run_if(env, n, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::For>) {
          return run_for(env, n, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::Loop>) {
          return run_loop(env, n, out);
        } else if constexpr (std::is_same_v<T, ShellNode::Case>) {
          return run_case(env, n, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::Function>) {
          env.context.functions.insert_or_assign(n.name, n.body);
          return 0;
        } else if constexpr (std::is_same_v<T, ShellNode::Subshell>) {
          return run_subshell(env, n, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::Group>) {
          return execute_list(env, n.body, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::Chain>) {
          return run_chain(env, n, out, last_status);
        } else if constexpr (std::is_same_v<T, ShellNode::Redirected>) {
          return run_redirected(env, n, out, last_status);
        } else {
          return run_conditional(env, n, out, last_status);
        }
      },
      node.value);
}

}  // namespace zl::shell
