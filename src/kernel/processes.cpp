#include "kernel/processes.hpp"

#include "common/arith.hpp"
#include "kernel/http.hpp"

namespace zl::kernel {

namespace {
constexpr uint64_t k_init_pid = 1;
}  // namespace

Result<uint64_t> spawn_process(Kernel& kernel, std::string_view machine, std::string_view command,
                               uint64_t extra_rss_bytes) {
  const uint64_t now = kernel.state->clock.tick;
  computer::Computer* m = ZL_TRY(find_computer_mut(kernel, machine));
  const uint64_t pid = m->processes.spawn(k_init_pid, m->user, command, now, "");
  computer::Process& process = m->processes.processes.mut().at(pid);
  // Saturating: a huge request is held at the maximum, never wrapped to a small one.
  const uint64_t modelled = computer::rss_for_command(process.command);
  process.rss_bytes = saturating_add(extra_rss_bytes, modelled);
  return pid;
}

Result<void> terminate_process(Kernel& kernel, std::string_view machine, uint64_t pid) {
  const uint64_t now = kernel.state->clock.tick;
  computer::Computer* m = ZL_TRY(find_computer_mut(kernel, machine));
  if (m->processes.find(pid) != nullptr) {
    // Refusals (init, an already ended process) change nothing and are not reported.
    (void)m->processes.terminate(pid, 0, now);
    (void)m->processes.reap(k_init_pid, pid);
  }
  release_process(kernel, machine, pid);
  return {};
}

bool process_running(const Kernel& kernel, std::string_view machine, uint64_t pid) {
  const auto m = find_computer(kernel, machine);
  if (!m) return false;
  const computer::Process* process = (*m)->processes.find(pid);
  return process != nullptr && process->state.alive();
}

}  // namespace zl::kernel
