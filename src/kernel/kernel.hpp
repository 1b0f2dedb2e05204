#pragma once
// The kernel record and the world state it holds. The state, and inside it
// the network, the journal, each computer and each service's JSON state, are
// copy-on-write handles so that snapshots, forks and the reset baseline share
// them; every change goes through `mut()` on the handle it touches.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/cow.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "computer/computer.hpp"
#include "kernel/determinism.hpp"
#include "kernel/journal.hpp"
#include "kernel/pending_http.hpp"
#include "kernel/scheduler.hpp"
#include "network/network.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"

namespace zl::kernel {

struct Clock {
  uint64_t tick = 0;  // microseconds since build; never moves backwards
};

struct ServiceInstance {
  std::string kind;
  uint64_t seed = 0;  // first draw of "service/<id>/initialize"
  Cow<Json> state;
};

struct State {
  Clock clock;
  Determinism determinism;
  std::map<std::string, Cow<computer::Computer>> computers;
  Cow<network::Network> network;
  std::map<std::string, ServiceInstance> services;
  Scheduler scheduler;
  std::map<std::string, protocol::HttpExchange> responses;  // answers not yet taken
  Cow<std::vector<EventRecord>> events;                     // the journal
};

// A live host effect that has not completed yet, under its request id.
struct PendingHostEffect {
  std::string machine;
  std::string actor;
};

struct Kernel {
  Cow<protocol::WorldDefinition> definition;  // as it now stands
  Cow<protocol::WorldDefinition> baseline;    // as built; reset rebuilds from it
  Cow<State> state;
  Cow<State> baseline_state;
  protocol::ServiceRegistry registry;
  std::map<std::string, std::string> modules;  // service kind -> decimal version
  std::map<std::string, PendingHostEffect> external_pending;
  uint64_t host_generation = 0;
};

// The network node a computer occupies: its `node`, or its id when empty.
std::string_view node_name(const protocol::ComputerDefinition& computer);

Result<const computer::Computer*> find_computer(const Kernel& kernel, std::string_view id);
// Makes the state and the machine's record exclusively owned first.
Result<computer::Computer*> find_computer_mut(Kernel& kernel, std::string_view id);

}  // namespace zl::kernel
