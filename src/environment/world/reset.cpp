#include "environment/world/reset.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "environment/desktop/applications.hpp"
#include "kernel/kernel.hpp"
#include "kernel/world.hpp"

namespace zl::environment::inline world {

namespace {

bool granted(const std::vector<std::string>& machines, const std::string& id) {
  return std::find(machines.begin(), machines.end(), id) != machines.end();
}

// Whether the pruning pass would change this session, judged without
// copying anything.
template <class Exists>
bool needs_pruning(const ActorSession& session, const Exists& exists) {
  for (const std::string& machine : session.config.machines)
    if (!exists(machine)) return true;
  for (const auto& [machine, state] : session.machines)
    if (!granted(session.config.machines, machine)) return true;
  return !session.machines.contains(session.focused_machine);
}

}  // namespace

void remove_computer(EnvironmentWorld& world) {
  const auto exists = [&](const std::string& machine) {
    return kernel::find_computer(world.kernel, machine).has_value();
  };
  // A table that needs no change stays shared with the snapshots holding it.
  if (std::none_of(world.sessions->begin(), world.sessions->end(),
                   [&](const auto& entry) { return needs_pruning(entry.second, exists); }))
    return;
  auto& sessions = world.sessions.mut();
  for (auto it = sessions.begin(); it != sessions.end();) {
    ActorSession& session = it->second;
    // Each listed id is judged on its own, so a repeated id stays or goes
    // with all its copies.
    std::erase_if(session.config.machines, [&](const std::string& m) { return !exists(m); });
    std::erase_if(session.machines,
                  [&](const auto& kv) { return !granted(session.config.machines, kv.first); });
    if (session.config.machines.empty()) {
      it = sessions.erase(it);
      continue;
    }
    if (!session.machines.contains(session.focused_machine))
      session.focused_machine = session.config.machines.front();
    ++it;
  }
}

Result<void> reset(EnvironmentWorld& world, uint64_t seed) {
  ZL_TRY(kernel::rebuild(world.kernel, seed));
  remove_computer(world);

  // One fresh state per distinct machine: building it only reads the
  // kernel, so every session granted a machine gets an equal state.
  std::map<std::string, MachineSession> fresh;
  for (const auto& [id, session] : *world.sessions)
    for (const auto& [machine, state] : session.machines)
      if (!fresh.contains(machine)) fresh.emplace(machine, new_machine_session(world, machine));

  if (!world.sessions->empty()) {
    for (auto& [id, session] : world.sessions.mut()) {
      for (auto& [machine, state] : session.machines) state = fresh.at(machine);
      session.focused_machine = session.config.machines.front();
    }
  }

  std::vector<SessionContext> runs;
  runs.reserve(world.sessions->size());
  for (const auto& [id, session] : *world.sessions)
    runs.push_back({world, id, session.config.actor});
  for (const SessionContext& run : runs) ZL_TRY(desktop::create_home_folders(run));

  // A new journal rather than clearing the shared one: snapshots taken
  // before the reset keep the steps they captured.
  world.journal = Cow<Journal>();
  return {};
}

}  // namespace zl::environment::inline world
