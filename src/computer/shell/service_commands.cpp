// service and systemctl: a running web service is a process whose command
// line is "service NAME"; the kernel opens and closes its listeners.

#include <string>
#include <vector>

#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

std::string_view service_name(std::string_view operand) {
  while (operand.ends_with(".service")) operand.remove_suffix(8);
  return operand;
}

// The live process running the service, if any (0 for none).
uint64_t service_pid(const computer::ProcessTable& table, std::string_view command) {
  const std::vector<computer::Process> records = table.list();
  const computer::Process* running = find_live_process(records, command);
  return running == nullptr ? 0 : running->pid;
}

CommandOutcome start(const CommandCall& call, std::string_view name, const std::string& command,
                     bool only_if_stopped) {
  computer::Computer& machine = call.machine;
  if (only_if_stopped && service_pid(machine.processes, command) != 0) {
    return CommandOutcome::output(std::string(name) + ": already running\n");
  }
  const uint64_t pid = machine.processes.spawn(1, machine.user, command, call.now, "");
  auto listener = call.host.start_service(name, pid);
  if (!listener) {
    // A service that cannot listen leaves no process behind.
    (void)machine.processes.terminate(pid, 1, call.now);
    call.host.process_exited(pid);
    return CommandOutcome::finished(failure_result(std::move(listener.error())));
  }
  if (auto bound = machine.processes.bind_listener(pid, *listener); !bound) {
    return CommandOutcome::finished(failure_result(std::move(bound.error())));
  }
  return CommandOutcome::output("Started " + std::string(name) + "\n");
}

CommandOutcome run_operation(const CommandCall& call, std::string_view operation,
                             std::string_view name) {
  computer::Computer& machine = call.machine;
  const bool is_start = operation == "start";
  const bool is_stop = operation == "stop";
  const bool is_restart = operation == "restart";
  if (!is_start && !is_stop && !is_restart && operation != "status") {
    return CommandOutcome::finished(usage_error_result("unsupported service operation"));
  }
  const std::string command = "service " + std::string(name);
  const uint64_t pid = service_pid(machine.processes, command);
  if (operation == "status") {
    if (pid == 0) return CommandOutcome::finished(failure_result(std::string(name) + ": inactive"));
    return CommandOutcome::output(std::string(name) + ": active (running), pid " + decimal(pid) +
                                  "\n");
  }
  if (is_start) return start(call, name, command, true);

  if (pid != 0) {
    if (auto sent = machine.processes.signal(pid, "TERM", machine.user, call.now); !sent) {
      return CommandOutcome::finished(failure_result(std::move(sent.error())));
    }
    const computer::Process* process = machine.processes.find(pid);
    if (process != nullptr && process->state.alive()) {
      return CommandOutcome::finished(
          failure_result(std::string(name) + ": process did not terminate after TERM"));
    }
    call.host.process_exited(pid);
  }
  if (is_restart) return start(call, name, command, false);
  return CommandOutcome::output("Stopped " + std::string(name) + "\n");
}

// service NAME OPERATION and systemctl OPERATION NAME.
CommandOutcome service_command(const CommandCall& call) {
  auto parsed = parse_command_options(call.lname, call.operands, "", "", {});
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  const auto& ops = parsed->operands;
  if (ops.size() < 2) {
    return CommandOutcome::finished(
        usage_error_result(std::string(call.lname) + ": missing operand"));
  }
  const bool operation_first = call.lname == "systemctl";
  return run_operation(call, ops[operation_first ? 0 : 1],
                       service_name(ops[operation_first ? 1 : 0]));
}

constexpr CommandEntry k_rows[] = {
    {"service", service_command},
    {"systemctl", service_command},
};

}  // namespace

std::span<const CommandEntry> service_commands() { return k_rows; }

}  // namespace zl::shell
