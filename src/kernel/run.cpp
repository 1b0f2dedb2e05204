#include "kernel/run.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/arith.hpp"
#include "kernel/delivery.hpp"
#include "kernel/http.hpp"
#include "network/network.hpp"

namespace zl::kernel {
namespace {

SimError clock_backwards() {
  return SimError::make(ErrorCode::determinism, "cannot move logical clock backwards");
}

// The earliest moment at which something is due: the first bucket, or a
// sleeping process waking up.
std::optional<uint64_t> next_moment(const State& state) {
  std::optional<uint64_t> next = state.scheduler.first_due();
  for (const auto& [id, machine] : state.computers) {
    const std::optional<uint64_t> wake = machine->processes.next_wake();
    if (wake && (!next || *wake < *next)) next = wake;
  }
  return next;
}

// Wakes every process due by the clock's tick and releases the network
// resources of those that ended on waking.
void wake_processes(Kernel& kernel) {
  std::vector<std::pair<std::string, uint64_t>> ended;
  State& state = kernel.state.mut();
  const uint64_t tick = state.clock.tick;
  for (auto& [id, machine] : state.computers) {
    const std::optional<uint64_t> wake = machine->processes.next_wake();
    if (!wake || *wake > tick) continue;
    computer::ProcessTable& processes = machine.mut().processes;
    for (const uint64_t pid : processes.sweep(tick)) {
      const computer::Process* process = processes.find(pid);
      if (process == nullptr || !process->state.alive()) ended.emplace_back(id, pid);
    }
  }
  for (const auto& [id, pid] : ended) release_process(kernel, id, pid);
}

Result<void> run_task(Kernel& kernel, Scheduled entry) {
  return std::visit(
      [&](auto& t) -> Result<void> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, task::Http>) {
          return deliver_http(kernel, t.pending);
        } else if constexpr (std::is_same_v<T, task::Delivery>) {
          return deliver_answer(kernel, t.pending, t.result);
        } else {
          return run_callback(kernel, t.service, t.actor, t.source, t.token, t.result);
        }
      },
      entry.value);
}

}  // namespace

Result<void> run_next_event(Kernel& kernel, uint64_t duration) {
  const uint64_t start = kernel.state->clock.tick;
  const std::optional<uint64_t> end = checked_add(start, duration);
  if (!end) return fail(ErrorCode::determinism, "logical clock overflow");
  const uint64_t deadline = *end;
  if (kernel.state->scheduler.count_due(deadline) > k_scheduler_budget) {
    return fail(ErrorCode::budget, "scheduler event budget exhausted");
  }

  uint64_t moments = 0;
  for (;;) {
    const std::optional<uint64_t> next = next_moment(*kernel.state);
    if (!next || *next > deadline) {
      State& state = kernel.state.mut();
      if (deadline < state.clock.tick) return std::unexpected(clock_backwards());
      state.clock.tick = deadline;
      network::advance_to(state.network.mut(), deadline);
      return {};
    }
    if (moments == k_scheduler_budget) {
      return fail(ErrorCode::budget, "scheduler event budget exhausted; continuations remain");
    }
    {
      State& state = kernel.state.mut();
      if (*next < state.clock.tick) return std::unexpected(clock_backwards());
      state.clock.tick = *next;
    }
    ++moments;

    wake_processes(kernel);
    {
      State& state = kernel.state.mut();
      network::advance_to(state.network.mut(), state.clock.tick);
    }

    const std::optional<uint64_t> first = kernel.state->scheduler.first_due();
    if (!first || *first > kernel.state->clock.tick) continue;  // a wake-up only
    std::optional<Scheduled> entry = kernel.state.mut().scheduler.pop_first();
    ZL_TRY(run_task(kernel, std::move(*entry)));
  }
}

Result<protocol::HttpResponse> request_and_wait(Kernel& kernel, std::string_view machine,
                                                std::string_view actor,
                                                protocol::HttpRequest request) {
  const std::string id = ZL_TRY(submit_request(kernel, machine, actor, std::move(request)));
  for (;;) {
    std::optional<protocol::HttpResponse> answer = ZL_TRY(take_response(kernel, id));
    if (answer) return std::move(*answer);
    const std::optional<uint64_t> first = kernel.state->scheduler.first_due();
    if (!first) return fail(ErrorCode::invalid, "missing HTTP continuation");
    const uint64_t now = kernel.state->clock.tick;
    // A bucket before the clock cannot be queued; should one be there, a run
    // of no duration reports it instead of wrapping around.
    ZL_TRY(run_next_event(kernel, *first > now ? *first - now : 0));
  }
}

uint64_t pending_work(const Kernel& kernel) {
  return kernel.state->scheduler.count() + kernel.external_pending.size();
}

}  // namespace zl::kernel
