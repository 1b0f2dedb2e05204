#pragma once
// What one command line carries while it runs (pending control transfers,
// budgets, functions, local frames, the line's standard input) and the
// records a single command answers with.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "computer/shell/exec.hpp"
#include "computer/shell/syntax.hpp"

namespace zl::shell {

inline constexpr uint32_t k_command_budget = 10000;
inline constexpr uint32_t k_loop_budget = 10000;
// The most one command may print. Commands whose output grows with a number
// the user chooses (a tab size, a repeat count) refuse beyond it rather than
// exhaust the host's memory.
inline constexpr size_t k_max_command_output = size_t{64} << 20;
// Every line has the budgets above; the lines nested under one outer line
// (substitutions, scripts, interpreters' child commands) also spend these
// together, so a script that starts itself twice cannot multiply its work
// thirty-two levels deep.
inline constexpr uint32_t k_nest_command_budget = 100000;
inline constexpr uint32_t k_nest_loop_budget = 100000;

struct NestBudget {
  uint64_t commands_left = k_nest_command_budget;
  uint64_t loops_left = k_nest_loop_budget;
};

// The complete result of one command or tool. `stderr` is bare: the executor
// puts the command word in front unless `stderr_final` is set.
struct ToolOutput {
  std::string stderr;
  std::string stdout;
  std::vector<std::string> open;
  uint32_t exit_code = 0;
  bool stderr_final = false;
  bool operator==(const ToolOutput&) const = default;
};

// The dispatcher's answer: standard output only (status 0), or a whole
// ToolOutput.
struct CommandOutcome {
  struct Output {
    std::string stdout;
    bool operator==(const Output&) const = default;
  };
  std::variant<Output, ToolOutput> value;

  static CommandOutcome output(std::string text) { return {Output{std::move(text)}}; }
  static CommandOutcome finished(ToolOutput out) { return {std::move(out)}; }
  bool operator==(const CommandOutcome&) const = default;
};

struct ControlFlow {
  struct None {
    bool operator==(const None&) const = default;
  };
  struct Break {
    uint32_t levels = 1;
    bool operator==(const Break&) const = default;
  };
  struct Continue {
    uint32_t levels = 1;
    bool operator==(const Continue&) const = default;
  };
  struct Return {
    uint32_t status = 0;
    bool operator==(const Return&) const = default;
  };
  struct Exit {
    uint32_t status = 0;
    bool operator==(const Exit&) const = default;
  };
  struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
  };
  std::variant<None, Break, Continue, Return, Exit, Error> value;

  bool none() const { return value.index() == 0; }
  bool operator==(const ControlFlow&) const = default;
};

// One saved variable of a `local` frame: its name and the value before
// (absent when it was unset).
using SavedVariable = std::pair<std::string, std::optional<std::string>>;

struct ShellContext {
  std::vector<std::vector<SavedVariable>> local_frames;
  std::optional<std::string> stdin;  // taken by the first command that reads it
  ControlFlow control;
  std::map<std::string, SharedBody> functions;
  uint64_t commands_left = k_command_budget;
  uint64_t loops_left = k_loop_budget;
  uint64_t getopts_offset = 0;
  uint64_t getopts_index = 0;
  uint32_t loop_depth = 0;
  uint32_t call_depth = 0;
  NestBudget* nest = nullptr;  // shared with the lines around this one

  // Spends one simple command or one loop iteration; false, with the error
  // pending, once the line's or the nest's budget is gone.
  bool spend_command();
  bool spend_iteration();

  // Called at the end of every loop iteration: 0 go on, 1 stop (a break or
  // the last level of a continue consumed), 2 stop and leave the control
  // pending (return, exit, error).
  int loop_control();
  void fail(std::string message) { control.value = ControlFlow::Error{std::move(message)}; }
};

}  // namespace zl::shell
