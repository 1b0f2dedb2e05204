#include "environment/desktop_browser_focus.hpp"
#include "environment/application_actions.hpp"

#include <algorithm>
#include <string>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/file_tabs.hpp"
#include "applications/window_input.hpp"
#include "computer/computer.hpp"
#include "environment/action_errors.hpp"
#include "environment/app_events.hpp"
#include "environment/app_instances.hpp"
#include "environment/desktop_applications.hpp"
#include "environment/desktop_shell_targets.hpp"
#include "environment/effect_runner.hpp"
#include "environment/environment.hpp"
#include "environment/wheel_scroll.hpp"
#include "kernel/kernel.hpp"
#include "protocol/service.hpp"

namespace zl::environment {

namespace {

constexpr uint8_t k_no_family = 255;
constexpr uint8_t k_ubuntu = 2;

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

bool grants(const ActorSession& session, std::string_view family) {
  return std::ranges::find(session.config.actions, family) != session.config.actions.end();
}

uint8_t family_of(const EnvironmentWorld& world, std::string_view session,
                  std::string_view machine) {
  const auto family = desktop_extensions::desktop_theme(world, session, machine);
  return family ? applications::family_code(*family) : k_no_family;
}

// The id that also counts as installing an application.
std::string_view equivalent_id(std::string_view app) {
  if (app == "file_manager") return "files";
  if (app == "files") return "file_manager";
  if (app == "text_editor") return "editor";
  if (app == "editor") return "text_editor";
  return app;
}

Result<Json> run_shell_target(EnvironmentWorld& world, std::string_view session,
                              std::string_view actor, std::string_view machine,
                              std::string_view target) {
  return desktop_extensions::activate_shell_target(world, session, machine, actor, target);
}

Result<Json> list_action(const EnvironmentWorld& world, std::string_view session,
                         std::string_view machine, const Json& payload) {
  // Only an explicit false lists what is not installed too.
  const bool include_all = payload.is_object() && payload.contains("installed") &&
                           payload["installed"].is_boolean() && !payload["installed"].get<bool>();
  Json apps = Json::array();
  for (const desktop_extensions::DesktopAppEntry& app :
       desktop_extensions::builtin_apps(world, session, machine)) {
    if (app.installed || include_all) apps.push_back(desktop_extensions::to_json(app));
  }
  return apps;
}

// Focusing or closing a window hands the keyboard back to the desktop first,
// whatever happens after.
Result<Json> window_action(EnvironmentWorld& world, std::string_view session,
                           std::string_view machine, std::string_view op, const Json& payload) {
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  ms->browser_visible = false;
  ms->active_app.reset();
  ms->custom_page.reset();
  ms->focused_input.reset();
  std::optional<uint64_t> id;
  if (payload.is_object() && payload.contains("window"))
    id = desktop_extensions::unsigned_argument(payload["window"]);
  if (!id) return fail(ErrorCode::invalid, "window required");
  ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  const applications::TextResult<> done =
      op == "focus" ? ms->desktop.focus_window(*id) : ms->desktop.close_window(*id);
  if (!done) return refused(done.error());
  ZL_TRY(desktop_extensions::sync_focused_browser(world, session, machine));
  return Json();
}

}  // namespace

std::string launch_argument(std::string_view url, std::string_view given) {
  if (url.empty()) return std::string(given);
  if (given.empty()) return std::string(url);
  if (url.starts_with("http")) return std::string(url) + "#" + std::string(given);
  return std::string(given);
}

Result<Json> shell_action(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                          std::string_view machine, const Json& payload) {
  const std::string target = ZL_TRY(desktop_extensions::string_argument(payload, "target"));
  if (target.starts_with("shell:")) return run_shell_target(world, session, actor, machine, target);
  constexpr std::string_view window = "window:";
  if (target.size() < window.size() || !target.starts_with(window))
    return std::unexpected(
        SimError::with_reason(ErrorCode::invalid, "not a shell interaction target", "unknown_shell_target"));
  const std::string_view rest = std::string_view(target).substr(window.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return refused("invalid window interaction");
  const std::optional<uint64_t> id = parse_window_number(rest.substr(0, colon));
  if (!id) return refused("invalid window id");
  std::string_view part = rest.substr(colon + 1);

  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (auto focused = ms->desktop.focus_window(*id); !focused) return refused(focused.error());
  ZL_TRY(desktop_extensions::sync_focused_browser(world, session, machine));
  if (part.starts_with("content:")) part.remove_prefix(std::string_view("content:").size());
  if (part.starts_with("shell:")) return run_shell_target(world, session, actor, machine, part);

  ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  applications::TextResult<applications::AppEffects> effects =
      applications::press_key(ms->desktop, part);
  if (!effects) return refused(effects.error());
  ZL_TRY(run_app_effects(world, session, machine, actor, std::move(*effects)));
  ZL_TRY(desktop_extensions::sync_focused_browser(world, session, machine));
  return Json();
}

Result<Json> launch_action(EnvironmentWorld& world, std::string_view session,
                           std::string_view actor, std::string_view machine, const Json& payload) {
  const std::string kind = ZL_TRY(desktop_extensions::string_argument(payload, "kind"));
  const std::optional<desktop_extensions::WebApp> entry =
      ZL_TRY(desktop_extensions::resolve_app_alias(world, session, machine, kind));
  const std::string& app = kind;
  const ActorSession* found = ZL_TRY(find_session(world, session));
  if (app == "browser" && !grants(*found, "browser.v1"))
    return std::unexpected(SimError::with_reason(
        ErrorCode::denied, "browser application interaction is not permitted", "browser_family_required"));
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(world.kernel, machine));
  if (!entry && !computer->has_app(app) && !computer->has_app(equivalent_id(app)))
    return std::unexpected(SimError::with_reason(ErrorCode::not_found, "application is not installed",
                                                 "application_not_installed"));
  if (registry::application(world.registry, kind))
    return launch_application_instance(world, session, machine, actor, payload);

  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  ms->active_app.reset();
  ms->custom_page.reset();
  ms->browser_visible = false;
  ms->address_focused = false;
  ms->focused_input.reset();

  const std::string application = entry ? std::string("browser") : app;
  std::string given;
  if (payload.is_object() && payload.contains("argument") && payload["argument"].is_string())
    given = payload["argument"].get<std::string>();
  std::string argument = given;
  if (entry) {
    argument = entry->url;
  } else if (std::ranges::find(desktop_extensions::k_native_app_ids, application) !=
             desktop_extensions::k_native_app_ids.end()) {
    argument = launch_argument(
        desktop_extensions::os_app_aliases(world, session, machine, application), given);
  }
  const uint8_t family = family_of(world, session, machine);
  ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (argument.empty() && (application == "file_manager" || application == "files") && family < 3)
    argument = applications::file_manager_dir(ms->desktop);
  ms->desktop.file_view =
      family == k_ubuntu ? applications::FileView::grid : applications::FileView::list;

  auto opened = applications::open_app_window(ms->desktop, application, argument);
  if (!opened) return refused(opened.error());
  auto [window, effects] = std::move(*opened);
  if (entry) {
    const auto created = ms->desktop.windows.find(window);
    if (created != ms->desktop.windows.end()) {
      created->second.app_id = entry->id;
      created->second.title = entry->label;
    }
  }
  ZL_TRY(desktop_extensions::sync_focused_browser(world, session, machine));
  ZL_TRY(run_app_effects(world, session, machine, actor, std::move(effects)));
  if (application == "browser" && family != k_no_family) {
    ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
    ms->browser_visible = true;
    ms->address_focused = argument.empty();
  }
  return Json{{"window", window}};
}

Result<Json> application_action(EnvironmentWorld& world, std::string_view session,
                                     std::string_view actor, const ActionEnvelope& envelope) {
  const std::string_view op = envelope.op;
  const std::string_view machine = envelope.machine;
  const Json& payload = envelope.payload;
  if (op == "list") return list_action(world, session, machine, payload);
  if (op == "home" || op == "launcher" || op == "minimize" || op == "maximize" || op == "switcher")
    return run_shell_target(world, session, actor, machine, "shell:" + std::string(op));
  if (op == "event") return apply_application_effects(world, session, machine, actor, payload);
  if (op == "shell") return shell_action(world, session, actor, machine, payload);
  if (op == "focus" || op == "close") return window_action(world, session, machine, op, payload);
  if (op == "launch") return launch_action(world, session, actor, machine, payload);
  return std::unexpected(
      SimError::with_reason(ErrorCode::invalid, "unsupported action operation", "unsupported_operation"));
}

}  // namespace zl::environment
