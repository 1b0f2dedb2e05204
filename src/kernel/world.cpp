#include "kernel/world.hpp"

#include <limits>

#include "protocol/validate.hpp"

namespace zl::kernel {
namespace {

SimError generation_exhausted() { return SimError::make(ErrorCode::invalid, "host generation exhausted"); }

// Starts the process of each service on its host and binds its listeners.
Result<void> place_service_processes(const protocol::WorldDefinition& definition, State& state) {
  network::Network& net = state.network.mut();
  for (const protocol::ServiceDefinition& service : definition.services) {
    const protocol::ComputerDefinition* host = nullptr;
    for (const protocol::ComputerDefinition& c : definition.computers) {
      if (node_name(c) == service.node) {
        host = &c;
        break;
      }
    }
    if (host == nullptr) continue;  // the instance still runs, with no process
    computer::Computer& machine = state.computers.at(host->id).mut();
    const uint64_t pid =
        machine.processes.spawn(1, machine.user, "service " + service.id, state.clock.tick, "");
    for (uint16_t port : network::service_ports(service)) {
      auto bound = machine.processes.bind_listener(pid, service.node + ":" + std::to_string(port));
      if (!bound) return fail(ErrorCode::computer, std::string(bound.error()));
    }
    auto claimed = network::claim_service_listeners(net, service.id, service.node, pid);
    if (!claimed) return std::unexpected(network::to_sim_error(claimed.error()));
  }
  return {};
}

// Initialises every service instance; notes each kind's module version.
Result<void> start_service_instances(const protocol::WorldDefinition& definition,
                                     const protocol::ServiceRegistry& registry, State& state,
                                     std::map<std::string, std::string>& modules) {
  for (const protocol::ServiceDefinition& service : definition.services) {
    const std::shared_ptr<const protocol::Service> impl =
        ZL_TRY(registry::service(registry, service.kind));
    modules[service.kind] = std::to_string(impl->version());
    const uint64_t seed = state.determinism.draw("service/" + service.id + "/initialize");
    protocol::ServiceContext context{"", "", service.id, 0, seed};
    Json initial = ZL_TRY(impl->init(service.initial_state, context));
    state.services.insert_or_assign(
        service.id, ServiceInstance{service.kind, seed, Cow<Json>(std::move(initial))});
  }
  return {};
}

}  // namespace

Result<Kernel> build_world(protocol::WorldDefinition definition, uint64_t seed,
                           protocol::ServiceRegistry registry) {
  ZL_TRY(protocol::validate_definition(definition));

  State state;
  state.determinism.seed = seed;
  {
    auto net = network::build(definition, seed);
    if (!net) return std::unexpected(network::to_sim_error(net.error()));
    state.network = Cow<network::Network>(std::move(*net));
  }
  for (const protocol::ComputerDefinition& c : definition.computers) {
    const protocol::OsProfile& profile = *ZL_TRY(protocol::find_profile(definition, c.profile));
    computer::Computer machine = ZL_TRY(computer::Computer::create(c, profile));
    state.computers.insert_or_assign(c.id, Cow<computer::Computer>(std::move(machine)));
  }
  ZL_TRY(place_service_processes(definition, state));

  Kernel kernel;
  ZL_TRY(start_service_instances(definition, registry, state, kernel.modules));

  kernel.definition = Cow<protocol::WorldDefinition>(std::move(definition));
  kernel.baseline = kernel.definition;  // same value, shared until an edit unshares it
  kernel.state = Cow<State>(std::move(state));
  kernel.baseline_state = kernel.state;
  kernel.registry = std::move(registry);
  return kernel;
}

Result<void> rebuild(Kernel& kernel, uint64_t seed) {
  if (kernel.host_generation == std::numeric_limits<uint64_t>::max()) {
    return std::unexpected(generation_exhausted());
  }
  if (seed == kernel.baseline_state->determinism.seed) {
    kernel.definition = kernel.baseline;
    kernel.state = kernel.baseline_state;
    kernel.external_pending.clear();
  } else {
    Kernel fresh = ZL_TRY(build_world(*kernel.baseline, seed, kernel.registry));
    kernel.definition = std::move(fresh.definition);
    kernel.baseline = std::move(fresh.baseline);
    kernel.state = std::move(fresh.state);
    kernel.baseline_state = std::move(fresh.baseline_state);
    kernel.registry = std::move(fresh.registry);
    kernel.modules = std::move(fresh.modules);
    kernel.external_pending = std::move(fresh.external_pending);
  }
  ++kernel.host_generation;
  return {};
}

Result<void> restore(Kernel& kernel, const Snapshot& snapshot) {
  ZL_TRY(check_checkpoint(kernel, snapshot));
  if (kernel.host_generation == std::numeric_limits<uint64_t>::max()) {
    return std::unexpected(generation_exhausted());
  }
  ++kernel.host_generation;
  kernel.external_pending.clear();
  kernel.definition = snapshot.definition;
  kernel.state = snapshot.state;
  return {};
}

}  // namespace zl::kernel
