#include "environment/core/context.hpp"

#include <algorithm>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline core {

Result<MachineSession*> ActionContext::machine_session() const {
  return require_machine(world, session, machine);
}

const MachineSession* MachineView::find_machine_session() const {
  const auto found = world.sessions->find(std::string(session));
  if (found == world.sessions->end()) return nullptr;
  const auto ms = found->second.machines.find(std::string(machine));
  return ms == found->second.machines.end() ? nullptr : &ms->second;
}

const MachineSession* ActionContext::find_machine_session() const {
  return MachineView(*this).find_machine_session();
}

bool ActionContext::grants(std::string_view family) const {
  const auto found = world.sessions->find(session);
  if (found == world.sessions->end()) return false;
  return std::ranges::find(found->second.config.actions, family) !=
         found->second.config.actions.end();
}

}  // namespace zl::environment::inline core
