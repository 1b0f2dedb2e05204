#pragma once
// The kernel record and the world state it holds. The state, and inside it
// the network, the journal, each computer and each service's JSON state, are
// copy-on-write handles so that snapshots, forks and the reset baseline share
// them; every change goes through `mut()` on the handle it touches.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/cow.hpp"
#include "common/digest.hpp"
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
ZL_JSON_DECLARE(Clock);

struct ServiceInstance {
  std::string kind;
  uint64_t seed = 0;  // first draw of "service/<id>/initialize"
  Cow<Json> state;
};
ZL_JSON_DECLARE(ServiceInstance);

// The kernel digest of a state, remembered until the state next changes,
// with what else it was taken under. A copy of a state is made to be changed,
// so it starts without one.
class DigestMemo {
 public:
  DigestMemo() = default;
  DigestMemo(const DigestMemo&) {}
  DigestMemo& operator=(const DigestMemo&) {
    clear();
    return *this;
  }

  // The remembered digest, when it was taken under this definition and modules.
  std::optional<std::string> find(const Cow<protocol::WorldDefinition>& definition,
                                  const std::map<std::string, std::string>& modules) const;
  void remember(const Cow<protocol::WorldDefinition>& definition,
                const std::map<std::string, std::string>& modules, std::string digest) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  mutable std::optional<Cow<protocol::WorldDefinition>> definition_;
  mutable std::map<std::string, std::string> modules_;
  mutable std::string digest_;
};

// The hash of the digest text's beginning, which only the definition and
// the module versions decide, remembered with them. Every digest after a
// change starts from it instead of writing and hashing that part again;
// copies of a kernel share it.
class PrefixMemo {
 public:
  struct Entry;
  PrefixMemo() = default;
  PrefixMemo(const PrefixMemo& other) : entry_(other.get()) {}
  PrefixMemo& operator=(const PrefixMemo& other) {
    auto entry = other.get();
    std::lock_guard lock(mutex_);
    entry_ = std::move(entry);
    return *this;
  }

  // The hash state after the beginning, when taken under this definition
  // and these modules.
  std::optional<Sha256> find(const Cow<protocol::WorldDefinition>& definition,
                             const std::map<std::string, std::string>& modules) const;
  void remember(const Cow<protocol::WorldDefinition>& definition,
                const std::map<std::string, std::string>& modules, const Sha256& hash) const;

 private:
  std::shared_ptr<const Entry> get() const {
    std::lock_guard lock(mutex_);
    return entry_;
  }
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const Entry> entry_;
};

struct State {
  Clock clock;
  Determinism determinism;
  std::map<std::string, Cow<computer::Computer>> computers;
  Cow<network::Network> network;
  std::map<std::string, ServiceInstance> services;
  Scheduler scheduler;
  std::map<std::string, protocol::HttpExchange> responses;  // answers not yet taken
  Cow<Journal> events;                                      // the journal
  DigestMemo digest;                                        // not part of the state
};

// The kernel's handle on its state: shared copy-on-write, and every write
// access forgets the remembered digest.
class StateCow : public Cow<State> {
 public:
  using Cow<State>::Cow;
  StateCow(const Cow<State>& other) : Cow<State>(other) {}  // NOLINT: implicit by design

  State& mut() {
    State& state = Cow<State>::mut();
    state.digest.clear();
    return state;
  }
};
ZL_JSON_DECLARE(State);

// A live host effect that has not completed yet, under its request id.
struct PendingHostEffect {
  std::string machine;
  std::string actor;
};

struct Kernel {
  Cow<protocol::WorldDefinition> definition;  // as it now stands
  Cow<protocol::WorldDefinition> baseline;    // as built; reset rebuilds from it
  StateCow state;
  StateCow baseline_state;
  protocol::ServiceRegistry registry;
  std::map<std::string, std::string> modules;  // service kind -> decimal version
  std::map<std::string, PendingHostEffect> external_pending;
  uint64_t host_generation = 0;
  PrefixMemo digest_prefix;  // not part of the state
};

// The network node a computer occupies: its `node`, or its id when empty.
std::string_view node_name(const protocol::ComputerDefinition& computer);

Result<const computer::Computer*> find_computer(const Kernel& kernel, std::string_view id);
// Makes the state and the machine's record exclusively owned first.
Result<computer::Computer*> find_computer_mut(Kernel& kernel, std::string_view id);

}  // namespace zl::kernel
