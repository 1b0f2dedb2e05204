#include "environment/actions/application_actions.hpp"

#include <algorithm>
#include <string>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/file_tabs.hpp"
#include "applications/window_input.hpp"
#include "computer/computer.hpp"
#include "environment/actions/app_events.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/app_instances.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/targets.hpp"
#include "kernel/kernel.hpp"
#include "protocol/service.hpp"

namespace zl::environment::actions {

namespace {

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

bool grants(const ActorSession& session, std::string_view family) {
  return std::ranges::find(session.config.actions, family) != session.config.actions.end();
}

// The id that also counts as installing an application.
std::string_view equivalent_id(std::string_view app) {
  if (app == "file_manager") return "files";
  if (app == "files") return "file_manager";
  if (app == "text_editor") return "editor";
  if (app == "editor") return "text_editor";
  return app;
}

Result<Json> run_shell_target(const ActionContext& ctx, std::string_view target) {
  return shell::activate_shell_target(ctx, target);
}

Result<Json> list_action(const ActionContext& ctx, const Json& payload) {
  // Only an explicit false lists what is not installed too.
  const bool include_all = payload.is_object() && payload.contains("installed") &&
                           payload["installed"].is_boolean() && !payload["installed"].get<bool>();
  Json apps = Json::array();
  for (const desktop::DesktopAppEntry& app : desktop::builtin_apps(ctx)) {
    if (app.installed || include_all) apps.push_back(desktop::to_json(app));
  }
  return apps;
}

// Focusing or closing a window hands the keyboard back to the desktop first,
// whatever happens after.
Result<Json> window_action(const ActionContext& ctx, std::string_view op, const Json& payload) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->browser_visible = false;
  ms->active_app.reset();
  ms->custom_page.reset();
  ms->focused_input.reset();
  std::optional<uint64_t> id;
  if (payload.is_object() && payload.contains("window"))
    id = environment::unsigned_argument(payload["window"]);
  if (!id) return fail(ErrorCode::invalid, "window required");
  ms = ZL_TRY(ctx.machine_session());
  const applications::TextResult<> done =
      op == "focus" ? ms->desktop.focus_window(*id) : ms->desktop.close_window(*id);
  if (!done) return refused(done.error());
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json();
}

}  // namespace

std::string launch_argument(std::string_view url, std::string_view given) {
  if (url.empty()) return std::string(given);
  if (given.empty()) return std::string(url);
  if (url.starts_with("http")) return std::string(url) + "#" + std::string(given);
  return std::string(given);
}

Result<Json> shell_action(const ActionContext& ctx, const Json& payload) {
  const std::string target = ZL_TRY(environment::string_argument(payload, "target"));
  if (target.starts_with("shell:")) return run_shell_target(ctx, target);
  constexpr std::string_view window = "window:";
  if (target.size() < window.size() || !target.starts_with(window))
    return std::unexpected(SimError::with_reason(
        ErrorCode::invalid, "not a shell interaction target", "unknown_shell_target"));
  const std::string_view rest = std::string_view(target).substr(window.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return refused("invalid window interaction");
  const std::optional<uint64_t> id = parse_window_number(rest.substr(0, colon));
  if (!id) return refused("invalid window id");
  std::string_view part = rest.substr(colon + 1);

  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (auto focused = ms->desktop.focus_window(*id); !focused) return refused(focused.error());
  ZL_TRY(desktop::sync_focused_browser(ctx));
  if (part.starts_with("content:")) part.remove_prefix(std::string_view("content:").size());
  if (part.starts_with("shell:")) return run_shell_target(ctx, part);

  ms = ZL_TRY(ctx.machine_session());
  applications::TextResult<applications::AppEffects> effects =
      applications::press_key(ms->desktop, part);
  if (!effects) return refused(effects.error());
  ZL_TRY(effects::run_app_effects(ctx, std::move(*effects)));
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json();
}

Result<Json> launch_action(const ActionContext& ctx, const Json& payload) {
  const std::string kind = ZL_TRY(environment::string_argument(payload, "kind"));
  const std::optional<desktop::WebApp> entry = ZL_TRY(desktop::resolve_app_alias(ctx, kind));
  const std::string& app = kind;
  const ActorSession* found = ZL_TRY(find_session(ctx.world, ctx.session));
  if (app == "browser" && !grants(*found, "browser.v1"))
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "browser application interaction is not permitted",
                                                 "browser_family_required"));
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(ctx.world.kernel, ctx.machine));
  if (!entry && !computer->has_app(app) && !computer->has_app(equivalent_id(app)))
    return std::unexpected(SimError::with_reason(
        ErrorCode::not_found, "application is not installed", "application_not_installed"));
  if (registry::application(ctx.world.registry, kind))
    return desktop::launch_application_instance(ctx, payload);

  MachineSession* ms = ZL_TRY(ctx.machine_session());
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
  } else if (std::ranges::find(desktop::k_native_app_ids, application) !=
             desktop::k_native_app_ids.end()) {
    argument = launch_argument(desktop::os_app_aliases(ctx, application), given);
  }
  const std::optional<applications::OsFamily> family = desktop::desktop_theme(ctx);
  ms = ZL_TRY(ctx.machine_session());
  if (argument.empty() && (application == "file_manager" || application == "files") && family &&
      !applications::is_mobile(*family))
    argument = applications::file_manager_dir(ms->desktop);
  ms->desktop.file_view = family == applications::OsFamily::ubuntu ? applications::FileView::grid
                                                                   : applications::FileView::list;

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
  ZL_TRY(desktop::sync_focused_browser(ctx));
  ZL_TRY(effects::run_app_effects(ctx, std::move(effects)));
  if (application == "browser" && family) {
    ms = ZL_TRY(ctx.machine_session());
    ms->browser_visible = true;
    ms->address_focused = argument.empty();
  }
  return Json{{"window", window}};
}

Result<Json> application_action(const ActionContext& ctx, const ActionEnvelope& envelope) {
  const std::string_view op = envelope.op;
  const Json& payload = envelope.payload;
  if (op == "list") return list_action(ctx, payload);
  if (op == "home" || op == "launcher" || op == "minimize" || op == "maximize" || op == "switcher")
    return run_shell_target(ctx, "shell:" + std::string(op));
  if (op == "event") return apply_application_effects(ctx, payload);
  if (op == "shell") return shell_action(ctx, payload);
  if (op == "focus" || op == "close") return window_action(ctx, op, payload);
  if (op == "launch") return launch_action(ctx, payload);
  return std::unexpected(SimError::with_reason(ErrorCode::invalid, "unsupported action operation",
                                               "unsupported_operation"));
}

}  // namespace zl::environment::actions
