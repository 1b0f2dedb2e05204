#include "environment/world/sessions.hpp"

#include <algorithm>

#include "computer/white_space.hpp"
#include "environment/actions/interpreter.hpp"
#include "environment/desktop/applications.hpp"
#include "kernel/world.hpp"

namespace zl::environment::inline world {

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

}  // namespace

EnvironmentWorld wrap_kernel(kernel::Kernel kernel) {
  EnvironmentWorld world;
  world.kernel = std::move(kernel);
  world.action_runner = &actions::run_action;
  return world;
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
  ZL_TRY(desktop::create_home_folders({world, id, config.actor}));
  return id;
}

}  // namespace zl::environment::inline world
