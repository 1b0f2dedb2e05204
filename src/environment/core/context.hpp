#pragma once
// What one action runs against: the world, the session and machine it acts
// for, and the actor name the kernel journals.

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::inline core {

// One machine of one session, for reading: what the readers need that serve
// actions and the scene alike (an action's context converts to it).
struct MachineView {
  const EnvironmentWorld& world;
  std::string_view session;
  std::string_view machine;

  // The session's state on the machine; null when either is missing.
  const MachineSession* find_machine_session() const;
};

// One session acting, before an action names its machine: what running an
// action, or a nested one, needs. Ids only, as for ActionContext below.
struct SessionContext {
  EnvironmentWorld& world;
  std::string session;
  std::string actor;
};

// The context of one running action. It holds ids, never pointers into the
// session table: a call into the kernel
// or into a nested action may replace the table (it is shared copy-on-write
// with snapshots), so every accessor looks the state up afresh. A machine
// outside the session is not refused here but by the first operation that
// needs its state, so that the refusal keeps its place among the action's
// other errors.
struct ActionContext {
  EnvironmentWorld& world;
  std::string session;
  std::string machine;
  std::string actor;

  // The session's state on the machine, for changing; an unknown session or
  // a machine outside it fail alike with "denied", "machine unavailable".
  Result<MachineSession*> machine_session() const;
  // The same for reading; null when the session or the machine is missing.
  const MachineSession* find_machine_session() const;
  // Whether the session was granted the action family; false for an unknown
  // session.
  bool grants(std::string_view family) const;

  operator MachineView() const { return {world, session, machine}; }
  operator SessionContext() const { return {world, session, actor}; }
};

}  // namespace zl::environment::inline core
