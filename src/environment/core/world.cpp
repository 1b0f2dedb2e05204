#include "environment/core/world.hpp"

#include "kernel/world.hpp"

namespace zl::environment::inline core {

namespace {

SimError unknown_session() {
  return SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session");
}

void append_versions(std::map<std::string, uint32_t>& out, std::string_view prefix,
                     const std::map<std::string, InterfaceModule>& modules) {
  for (const auto& [name, module] : modules)
    out.insert_or_assign(std::string(prefix) + name, module.version);
}

}  // namespace

std::map<std::string, uint32_t> interface_module_versions(const EnvironmentWorld& world) {
  std::map<std::string, uint32_t> out;
  append_versions(out, "action:", world.action_modules);
  append_versions(out, "observation:", world.observation_modules);
  return out;
}

MachineSession new_machine_session(const EnvironmentWorld& world, const std::string& machine) {
  MachineSession session;
  auto computer = kernel::find_computer(world.kernel, machine);
  if (computer) {
    const auto& env = (*computer)->env;
    auto home = env.find("HOME");
    session.desktop.home = home != env.end() ? home->second : (*computer)->cwd;
  }
  return session;
}

Result<Json> run_nested_action(const SessionContext& ctx, const ActionEnvelope& envelope) {
  if (ctx.world.action_runner == nullptr) panic("the world has no action runner");
  return ctx.world.action_runner(ctx, envelope);
}

Result<const ActorSession*> find_session(const EnvironmentWorld& world, std::string_view id) {
  auto it = world.sessions->find(std::string(id));
  if (it == world.sessions->end()) return std::unexpected(unknown_session());
  return &it->second;
}

}  // namespace zl::environment::inline core
