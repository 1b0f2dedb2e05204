// Nested shells: bash and sh with "-c" or a script file, and the scripts the
// dispatcher finds as executable files. Each runs like a subshell: its
// variables and working directory are dropped afterwards, its effects on
// files, processes and services stay.

#include <string>
#include <utility>

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/runner.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

// Puts the environment and the working directory back however the script
// ends.
class SubshellState {
 public:
  explicit SubshellState(computer::Computer& machine)
      : machine_(machine), env_(machine.env), cwd_(machine.cwd) {}
  ~SubshellState() {
    machine_.env = std::move(env_);
    machine_.cwd = std::move(cwd_);
  }
  SubshellState(const SubshellState&) = delete;
  SubshellState& operator=(const SubshellState&) = delete;

 private:
  computer::Computer& machine_;
  std::map<std::string, std::string> env_;
  std::string cwd_;
};

}  // namespace

CommandOutcome run_script_text(const CommandCall& call, std::string_view text,
                               std::span<const std::string> words) {
  computer::Computer& machine = call.machine;
  ExecResult result;
  {
    const SubshellState saved(machine);
    // Only these names are set: higher ones left by an enclosing script stay
    // visible until the restore.
    for (size_t k = 0; k < words.size(); ++k) machine.env.insert_or_assign(decimal(k), words[k]);
    machine.env.insert_or_assign("#", decimal(words.empty() ? 0 : words.size() - 1));
    std::optional<std::string> stdin;
    if (!call.stdin.empty()) stdin.emplace(call.stdin);
    result = run_command_line(machine, text, call.now, call.host, call.depth + 1, std::move(stdin));
  }
  return to_command_outcome(std::move(result));
}

// bash -c TEXT [NAME [ARG...]] and bash FILE [ARG...]; sh the same.
CommandOutcome shell_command(const CommandCall& call) {
  const auto ops = call.operands;
  if (ops.empty()) return CommandOutcome::finished(failure_result("missing operand"));
  if (ops[0] == "-c") {
    if (ops.size() < 2) return CommandOutcome::finished(failure_result("missing operand"));
    return run_script_text(call, ops[1], ops.subspan(2));
  }
  computer::Computer& machine = call.machine;
  const std::string path = computer::normalize_path(machine.cwd, ops[0]);
  auto bytes = machine.vfs.read_file_checked(path, machine.user);
  if (!bytes) return CommandOutcome::finished(vfs_error_result(bytes.error()));
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!is_utf8(text)) return CommandOutcome::finished(failure_result("script is not UTF-8"));
  return run_script_text(call, text, ops);
}

namespace {

constexpr CommandEntry k_rows[] = {
    {"bash", shell_command},
    {"sh", shell_command},
    {"sudo", sudo_command},
};

}  // namespace

std::span<const CommandEntry> script_commands() { return k_rows; }

}  // namespace zl::shell
