#include "environment/environment.hpp"

#include <algorithm>
#include <variant>

#include "common/digest.hpp"
#include "common/json_writer.hpp"
#include "computer/white_space.hpp"
#include "environment/action_errors.hpp"
#include "environment/desktop_applications.hpp"
#include "environment/payload.hpp"
#include "kernel/digest.hpp"
#include "kernel/files.hpp"
#include "kernel/journal.hpp"
#include "kernel/run.hpp"
#include "kernel/world.hpp"

namespace zl::environment {

namespace {

constexpr std::string_view k_families[] = {"http.v1",       "browser.v1",  "pointer.v1",
                                           "terminal.v1",   "keyboard.v1", "filesystem.v1",
                                           "application.v1"};
constexpr std::string_view k_channels[] = {"pixels.v1", "browser.v1", "terminal.v1", "semantic.v1",
                                           "filesystem.v1"};

// Trimming white space at both ends leaves nothing.
bool is_blank(std::string_view s) { return computer::trim_white_space(s).empty(); }

template <class Range>
bool contains(const Range& r, std::string_view v) {
  return std::find(std::begin(r), std::end(r), v) != std::end(r);
}

SimError unknown_session() {
  return SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session");
}

void append_versions(std::map<std::string, uint32_t>& out, std::string_view prefix,
                     const std::map<std::string, InterfaceModule>& modules) {
  for (const auto& [name, module] : modules)
    out.insert_or_assign(std::string(prefix) + name, module.version);
}

}  // namespace

EnvironmentWorld wrap_kernel(kernel::Kernel kernel) {
  EnvironmentWorld world;
  world.kernel = std::move(kernel);
  return world;
}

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

std::optional<uint8_t> desktop_theme(const EnvironmentWorld& world, const ActorSession& session,
                                     std::string_view machine) {
  const auto family = desktop_extensions::desktop_theme(world, session, machine);
  if (!family) return std::nullopt;
  return applications::family_code(*family);
}

Result<void> create_home_folders(EnvironmentWorld& world, std::string_view session) {
  const ActorSession* found = ZL_TRY(find_session(world, session));
  const std::string actor = found->config.actor;
  std::vector<std::string> machines;
  for (const auto& [machine, state] : found->machines) machines.push_back(machine);
  for (const std::string& machine : machines) {
    const std::optional<uint8_t> family =
        desktop_theme(world, *ZL_TRY(find_session(world, session)), machine);
    if (!family) continue;
    MachineSession* state = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
    state->desktop.theme = *family;
    std::string home = state->desktop.home;
    while (!home.empty() && home.back() == '/') home.pop_back();
    if (home.empty()) home = "/";
    if (*family > 2 || home == "/") continue;
    std::vector<std::string> paths;
    for (std::string_view name : desktop_extensions::standard_folder_names(*family))
      paths.push_back(home + "/" + std::string(name));
    paths.push_back(home + "/.local/share/Trash/files");
    for (const std::string& path : paths) {
      const computer::Computer* computer = ZL_TRY(kernel::find_computer(world.kernel, machine));
      if (computer->vfs.exists(path)) continue;
      ZL_TRY(kernel::make_dir(world.kernel, machine, actor, path));
    }
  }
  return {};
}

Result<std::string> open_session(EnvironmentWorld& world, const EnvironmentConfig& config) {
  if (is_blank(config.actor) || config.machines.empty() || config.action_budget == 0)
    return fail(ErrorCode::invalid, "invalid actor configuration");
  for (const auto& m : config.machines)
    if (!kernel::find_computer(world.kernel, m)) return fail(ErrorCode::invalid, "unknown granted machine");
  for (const auto& a : config.actions)
    if (!contains(k_families, a) && !world.action_modules.contains(a))
      return fail(ErrorCode::invalid, "unknown action family");
  for (const auto& o : config.observations)
    if (!contains(k_channels, o) && !world.observation_modules.contains(o))
      return fail(ErrorCode::invalid, "unknown observation channel");
  ActorSession session;
  session.config = config;
  for (const auto& m : config.machines)
    session.machines.try_emplace(m, new_machine_session(world, m));
  session.focused_machine = config.machines.front();
  std::string id = "session-" + std::to_string(world.next_session);
  world.next_session += 1;
  world.sessions.mut().insert_or_assign(id, std::move(session));
  ZL_TRY(create_home_folders(world, id));
  return id;
}

Result<const ActorSession*> find_session(const EnvironmentWorld& world, std::string_view id) {
  auto it = world.sessions->find(std::string(id));
  if (it == world.sessions->end()) return std::unexpected(unknown_session());
  return &it->second;
}

}  // namespace zl::environment

