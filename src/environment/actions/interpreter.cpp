#include "environment/actions/interpreter.hpp"

#include <algorithm>

#include "environment/actions/families.hpp"
#include "environment/actions/kernel_actions.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/browser_actions.hpp"

namespace zl::environment::actions {

namespace {

enum class Route {
  http_request,
  filesystem_write,
  filesystem_read,
  filesystem_list,
  filesystem_stat,
  terminal_execute,
  keyboard,
  application,
  pointer,
  browser,
  module,  // not a built-in operation
};

template <size_t N>
bool one_of(std::string_view op, const std::string_view (&ops)[N]) {
  return std::ranges::find(ops, op) != std::end(ops);
}

Route route_of(std::string_view family, std::string_view op) {
  static constexpr std::string_view k_keyboard_ops[] = {"key", "type"};
  static constexpr std::string_view k_application_ops[] = {
      "list",  "home",  "launcher", "minimize", "maximize", "switcher",
      "event", "shell", "focus",    "close",    "launch"};
  static constexpr std::string_view k_pointer_ops[] = {"wheel", "down",         "up",    "move",
                                                       "click", "double_click", "cancel"};
  if (family == "http.v1") {
    if (op == "request") return Route::http_request;
  } else if (family == "filesystem.v1") {
    if (op == "write") return Route::filesystem_write;
    if (op == "read") return Route::filesystem_read;
    if (op == "list") return Route::filesystem_list;
    if (op == "stat") return Route::filesystem_stat;
  } else if (family == "terminal.v1") {
    if (op == "execute") return Route::terminal_execute;
  } else if (family == "keyboard.v1") {
    if (one_of(op, k_keyboard_ops)) return Route::keyboard;
  } else if (family == "application.v1") {
    if (one_of(op, k_application_ops)) return Route::application;
  } else if (family == "pointer.v1") {
    if (one_of(op, k_pointer_ops)) return Route::pointer;
  } else if (family == "browser.v1") {
    return Route::browser;
  }
  return Route::module;
}

std::unexpected<SimError> unsupported_operation() {
  return std::unexpected(SimError::with_reason(ErrorCode::invalid, "unsupported action operation",
                                               "unsupported_operation"));
}

// The interface module registered under the family, when it serves actions.
template <class Module>
Result<Json> run_module_action(const Module* module, EnvironmentWorld& world,
                               std::string_view actor, const ActionEnvelope& envelope) {
  if constexpr (requires { module->action(world, actor, envelope); }) {
    if (module != nullptr && module->action) {
      // A copy: the module may change the module table while it runs.
      const auto action = module->action;
      return action(world, actor, envelope);
    }
  }
  return unsupported_operation();
}

}  // namespace

Result<Json> run_action(const SessionContext& session, const ActionEnvelope& envelope) {
  EnvironmentWorld& world = session.world;
  const std::string& key = session.session;
  const std::string_view actor = session.actor;
  if (!world.sessions->contains(key)) return std::unexpected(find_session(world, key).error());
  ActorSession& owned = world.sessions.mut().at(key);
  owned.focused_machine = envelope.machine;
  // A machine outside the session is refused later, by the operations that
  // need its state.
  if (const auto machine = owned.machines.find(envelope.machine); machine != owned.machines.end())
    machine->second.desktop.clock_us = world.kernel.state->clock.tick;

  const ActionContext ctx{world, key, envelope.machine, session.actor};
  switch (route_of(envelope.family, envelope.op)) {
    case Route::http_request:
      return http_request(world, actor, envelope);
    case Route::filesystem_write:
      return filesystem_write(world, actor, envelope);
    case Route::filesystem_read:
      return filesystem_read(world, envelope);
    case Route::filesystem_list:
      return filesystem_list(world, envelope);
    case Route::filesystem_stat:
      return filesystem_stat(world, envelope);
    case Route::terminal_execute:
      return terminal_execute(ctx, envelope);
    case Route::keyboard:
      return keyboard_action(ctx, envelope);
    case Route::application:
      return application_action(ctx, envelope);
    case Route::pointer:
      return pointer_action(ctx, envelope);
    case Route::browser:
      return desktop::browser_action(ctx, envelope);
    case Route::module:
      break;
  }
  const auto module = world.action_modules.find(envelope.family);
  if (module == world.action_modules.end()) return unsupported_operation();
  return run_module_action(&module->second, world, actor, envelope);
}

}  // namespace zl::environment::actions
