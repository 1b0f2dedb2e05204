#include "kernel/checkpoint.hpp"

#include <variant>

#include "protocol/validate.hpp"

namespace zl::kernel {
namespace {

SimError invalid(std::string message) { return SimError::make(ErrorCode::invalid, std::move(message)); }

// Scheduled work must name a service that the state actually runs, and no
// continuation may lie before the clock.
Result<void> check_queue(const State& state) {
  const uint64_t tick = state.clock.tick;
  for (const auto& [due, bucket] : state.scheduler.queue) {
    for (const Scheduled& entry : bucket) {
      if (entry.due < tick)
        return std::unexpected(invalid("checkpoint continuation is in the past"));
      if (const auto* callback = std::get_if<task::Callback>(&entry.value)) {
        if (!state.services.contains(callback->service))
          return std::unexpected(invalid("checkpoint callback service missing"));
      } else if (const PendingHttp* pending = task_request(entry.value)) {
        if (!state.services.contains(pending->resolved.service_id))
          return std::unexpected(invalid("checkpoint continuation service missing"));
      }
    }
  }
  return {};
}

// The baseline the checkpoint was taken against; a capture that shares the
// kernel's own baseline needs no field-by-field comparison.
bool same_world(const Kernel& kernel, const Snapshot& snapshot) {
  const Cow<protocol::WorldDefinition>& theirs =
      snapshot.baseline ? *snapshot.baseline : snapshot.definition;
  return theirs.shares_with(kernel.baseline) || *theirs == *kernel.baseline;
}

}  // namespace

Snapshot checkpoint(const Kernel& kernel) {
  Snapshot s;
  s.definition = kernel.definition;
  s.baseline = kernel.baseline;
  s.modules = kernel.modules;
  s.state = kernel.state;
  s.external_pending = !kernel.external_pending.empty();
  return s;
}

Result<void> check_checkpoint(const Kernel& kernel, const Snapshot& snapshot) {
  if (snapshot.external_pending)
    return fail(ErrorCode::external_effect_pending, "checkpoint contains live host effects");
  if (snapshot.version != k_checkpoint_version || snapshot.engine != k_engine)
    return fail(ErrorCode::invalid, "incompatible kernel checkpoint version");

  const protocol::WorldDefinition& definition = *snapshot.definition;
  ZL_TRY(protocol::validate_definition(definition));
  if (!same_world(kernel, snapshot))
    return fail(ErrorCode::invalid, "checkpoint belongs to a different world definition");
  if (snapshot.modules != kernel.modules)
    return fail(ErrorCode::invalid, "checkpoint service module versions differ");

  const State& state = *snapshot.state;
  const uint64_t tick = state.clock.tick;
  ZL_TRY(state.scheduler.validate(tick));
  for (const auto& [id, machine] : state.computers) {
    const std::optional<uint64_t> wake = machine->processes.next_wake();
    if (wake && *wake < tick) return fail(ErrorCode::invalid, "checkpoint process deadline is in the past");
  }
  ZL_TRY(check_queue(state));
  if (state.computers.size() != definition.computers.size() ||
      state.services.size() != definition.services.size())
    return fail(ErrorCode::invalid, "checkpoint instance set differs");
  for (const auto& [id, machine] : state.computers) ZL_TRY(machine->validate());
  for (const protocol::ComputerDefinition& c : definition.computers)
    if (!state.computers.contains(c.id)) return fail(ErrorCode::invalid, "checkpoint missing computer");
  for (const protocol::ServiceDefinition& s : definition.services) {
    auto it = state.services.find(s.id);
    if (it == state.services.end() || it->second.kind != s.kind)
      return fail(ErrorCode::invalid, "checkpoint missing service or wrong kind");
  }
  return {};
}

Result<Kernel> from_checkpoint(const Kernel& kernel, const Snapshot& snapshot) {
  ZL_TRY(check_checkpoint(kernel, snapshot));
  Kernel fork;
  fork.definition = snapshot.definition;
  fork.baseline = kernel.baseline;
  fork.state = snapshot.state;
  fork.baseline_state = kernel.baseline_state;
  fork.registry = kernel.registry;
  fork.modules = kernel.modules;
  // A fork starts with no live host effects and its own generation count.
  return fork;
}

}  // namespace zl::kernel
