#pragma once
// The environment-level world: the kernel plus everything agent sessions
// need (the session table, the journal of recorded steps, module tables and
// the graphics host), and the session operations on it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cow.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/session.hpp"
#include "kernel/kernel.hpp"

namespace zl::render {
class GraphicsHost;
}

namespace zl::environment::inline core {

struct EnvironmentWorld;

// A module that adds an action family or an observation channel.
struct InterfaceModule {
  uint32_t version = 1;
  // The value of an observation channel served by the module.
  std::function<Result<Json>(const EnvironmentWorld&, const ActorSession&)> observe;
};

// Runs one action of a session from inside another (a shell control that
// opens an application, a download that opens its page). The action
// interpreter sits above the parts of the world that need it, so the world
// carries it: the world's maker installs it, forks copy it.
using ActionRunner = Result<Json> (*)(const SessionContext& ctx, const ActionEnvelope& envelope);

// The world hash as last taken, with the parts it was taken from that the
// session table does not track itself.
struct StateHashMemo {
  std::string kernel_digest;
  uint64_t next_session = 0;
  std::string hash;
};

// The session table's handle: shared copy-on-write like any other, carrying
// the remembered world hash. Every write access forgets it; a copy (a
// snapshot, a fork, a restore) keeps it, since it shows the same table.
// Callers hold the world's lock, as for any other access to the world.
class SessionTable : public Cow<std::map<std::string, ActorSession>> {
 public:
  using Base = Cow<std::map<std::string, ActorSession>>;
  using Base::Base;
  SessionTable(const Base& other) : Base(other) {}  // NOLINT: implicit by design

  std::map<std::string, ActorSession>& mut() {
    memo_.reset();
    return Base::mut();
  }
  void set(std::map<std::string, ActorSession> value) {
    memo_.reset();
    Base::set(std::move(value));
  }

  const std::shared_ptr<const StateHashMemo>& memo() const { return memo_; }
  void remember(std::shared_ptr<const StateHashMemo> memo) const { memo_ = std::move(memo); }

 private:
  mutable std::shared_ptr<const StateHashMemo> memo_;
};

struct EnvironmentWorld {
  kernel::Kernel kernel;
  SessionTable sessions;
  Cow<Journal> journal;
  uint64_t next_session = 0;
  std::map<std::string, InterfaceModule> action_modules;
  std::map<std::string, InterfaceModule> observation_modules;
  protocol::ServiceRegistry registry;
  std::shared_ptr<render::GraphicsHost> graphics;
  bool verify_steps = false;
  ActionRunner action_runner = nullptr;
};

// Runs an action nested in the one running, through the world's runner.
Result<Json> run_nested_action(const SessionContext& ctx, const ActionEnvelope& envelope);

// "action:<name>" and "observation:<name>" to each interface module's version.
std::map<std::string, uint32_t> interface_module_versions(const EnvironmentWorld& world);

Result<const ActorSession*> find_session(const EnvironmentWorld& world, std::string_view id);
MachineSession new_machine_session(const EnvironmentWorld& world, const std::string& machine);

}  // namespace zl::environment::inline core
