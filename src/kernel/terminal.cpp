#include "kernel/terminal.hpp"

#include <utility>

#include "computer/path.hpp"
#include "computer/runtimes.hpp"
#include "computer/shell/runner.hpp"
#include "kernel/journal.hpp"
#include "kernel/kernel_host.hpp"

namespace zl::kernel {

Json exec_result_to_value(const shell::ExecResult& result) {
  Json data = Json::object();
  data["clear"] = result.clear;
  data["exit_code"] = static_cast<int64_t>(result.exit_code);
  if (!result.open.empty()) data["open"] = result.open;
  data["pid"] = result.pid;
  data["stderr"] = result.stderr;
  data["stdout"] = result.stdout;
  return data;
}

Result<shell::ExecResult> run_terminal(Kernel& kernel, std::string_view machine,
                                       std::string_view actor, std::string_view command) {
  ZL_TRY(find_computer(kernel, machine));
  const std::string id(machine);
  journal_append(kernel, "terminal.input", id, std::string(actor),
                 Json{{"command", std::string(command)}});

  // The record leaves the table for the run, so that the shell can hold the
  // machine while the host holds the kernel.
  Cow<computer::Computer> record = std::move(kernel.state.mut().computers.at(id));
  kernel.state.mut().computers.erase(id);
  computer::Computer& computer = record.mut();

  shell::ExecResult result;
  {
    KernelHost host(kernel, id, std::string(actor));
    const uint64_t now = kernel.state->clock.tick;
    if (computer.session) {
      result = runtimes::run_session(computer, command, now, host);
    } else {
      result = shell::run_command_line(computer, command, now, host, 0, std::nullopt);
    }
  }
  kernel.state.mut().computers.insert_or_assign(id, std::move(record));

  journal_append(kernel, "terminal.output", id, std::string(actor), exec_result_to_value(result));
  return result;
}

Result<TerminalRun> run_terminal_in(Kernel& kernel, std::string_view machine,
                                    std::string_view actor, std::string_view directory,
                                    std::string_view command) {
  const computer::Computer* found = ZL_TRY(find_computer(kernel, machine));
  const std::string folder = computer::normalize_path(found->cwd, directory);
  if (auto ok = found->vfs.check_access(folder, found->user, true, false, true); !ok) {
    return fail(ErrorCode::computer, ok.error().display());
  }
  const auto meta = found->vfs.metadata(folder, true);
  if (!meta || !meta->is_dir) return fail(ErrorCode::not_found, "directory");

  computer::Computer* target = ZL_TRY(find_computer_mut(kernel, machine));
  std::string previous = std::exchange(target->cwd, folder);
  auto ran = run_terminal(kernel, machine, actor, command);
  computer::Computer* after = ZL_TRY(find_computer_mut(kernel, machine));
  std::string left = std::exchange(after->cwd, std::move(previous));
  if (!ran) return std::unexpected(std::move(ran).error());
  return TerminalRun{std::move(*ran), std::move(left)};
}

Result<shell::ExecResult> run_terminal_interactive(Kernel& kernel, std::string_view machine,
                                                   std::string_view actor,
                                                   std::string_view command) {
  ZL_TRY(find_computer_mut(kernel, machine))->interactive_terminal = true;
  auto ran = run_terminal(kernel, machine, actor, command);
  if (auto again = find_computer_mut(kernel, machine)) (*again)->interactive_terminal = false;
  return ran;
}

}  // namespace zl::kernel
