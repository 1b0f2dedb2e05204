#include "environment/shell/sharing.hpp"

#include <limits>
#include <variant>

#include "applications/file_tabs.hpp"
#include "applications/window_input.hpp"
#include "browser/browser_state.hpp"
#include "computer/computer.hpp"
#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/interactions.hpp"
#include "environment/shell/targets.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::shell {

namespace {

using environment::EnvironmentWorld;
using environment::MachineSession;

Result<Json> launch(const ActionContext& ctx, Json payload) {
  const environment::ActionEnvelope envelope{"application.v1", "launch", ctx.machine,
                                             std::move(payload)};
  return run_nested_action(ctx, envelope);
}

const applications::Window* focused_window(const applications::DesktopState& desktop) {
  if (!desktop.focused) return nullptr;
  const auto it = desktop.windows.find(*desktop.focused);
  return it != desktop.windows.end() ? &it->second : nullptr;
}

}  // namespace

std::string_view default_new_app() { return "files"; }

std::string share_text(const environment::MachineSession& session,
                       const applications::Window& window) {
  if (const auto* editor = std::get_if<applications::Editor>(&window.state)) return editor->path;
  if (const auto* files = std::get_if<applications::Files>(&window.state)) {
    const applications::FileTab* tab = applications::active_tab(*files);
    if (tab == nullptr) return {};
    if (auto selected = applications::file_tab_selected_path(*tab)) return *selected;
    return tab->path;
  }
  if (const auto* app = std::get_if<applications::NativeApp>(&window.state)) {
    if (auto document = app->document(); document && !document->empty()) return *document;
  }
  return desktop::current_page_url(session.browser);
}

std::optional<std::string> window_app_id(const ActionContext& ctx, uint64_t window) {
  const auto ms = ctx.machine_session();
  if (!ms) return std::nullopt;
  const auto it = (*ms)->desktop.windows.find(window);
  if (it == (*ms)->desktop.windows.end()) return std::nullopt;
  return it->second.app_id;
}

Result<Json> share_content(const ActionContext& ctx, std::string_view rest) {
  while (rest.starts_with(':')) rest.remove_prefix(1);
  if (!rest.empty() && rest != "mail" && rest != "messages")
    return fail(ErrorCode::invalid, "nothing here can receive a share");
  const std::string app = rest.empty() ? std::string("messages") : std::string(rest);
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(ctx.world.kernel, ctx.machine));
  if (!computer->has_app(app)) return fail(ErrorCode::not_found, "no application to share with");
  std::string text;
  {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    if (const applications::Window* window = focused_window(ms->desktop))
      text = share_text(*ms, *window);
  }
  if (text.empty()) return fail(ErrorCode::invalid, "there is nothing to share");
  Json value = ZL_TRY(launch(ctx, Json{{"kind", app}, {"argument", text}}));
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->desktop.push_notice(app, "Ready to share", text, "shell:launch:" + app);
  return value;
}

Result<Json> mark_notices_seen(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  for (applications::Notice& notice : ms->desktop.notifications) notice.seen = true;
  return Json(nullptr);
}

Result<Json> answer_notice(const ActionContext& ctx, std::string_view number) {
  const auto n = parse_decimal(number, std::numeric_limits<uint64_t>::max());
  if (!n) return fail(ErrorCode::invalid, "invalid notice");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  auto& notices = ms->desktop.notifications;
  if (*n >= notices.size()) return fail(ErrorCode::not_found, "notice");
  const std::optional<std::string> action = notices[*n].action;
  notices[*n].seen = true;
  if (!action) return Json(nullptr);
  return activate_shell_target(ctx, *action);
}

Result<Json> bookmark_interaction(const ActionContext& ctx, std::string_view rest) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  const browser::HistoryEntry* entry = desktop::current_history_entry(ms->browser);
  const std::string title = entry != nullptr ? entry->title : std::string();
  const std::string url = desktop::current_page_url(ms->browser);
  applications::DesktopState& desktop = ms->desktop;
  if (rest.empty() || rest == ":toggle") {
    const auto done = desktop.is_bookmarked(url) ? desktop.remove_bookmark(url)
                                                 : desktop.add_bookmark(title, url);
    if (!done) return fail(ErrorCode::invalid, done.error());
    return Json{{"bookmarked", desktop.is_bookmarked(url)}};
  }
  if (rest.starts_with(":open:")) {
    if (const auto n = parse_decimal(rest.substr(6), std::numeric_limits<uint64_t>::max())) {
      if (*n >= desktop.bookmarks.size()) return fail(ErrorCode::not_found, "bookmark");
      const environment::ActionEnvelope envelope{"browser.v1", "navigate", ctx.machine,
                                                 Json{{"url", desktop.bookmarks[*n].url}}};
      return desktop::browser_action(ctx, envelope);
    }
  }
  return fail(ErrorCode::invalid, "unknown bookmark interaction");
}

Result<Json> download_page(const ActionContext& ctx) {
  std::string url;
  {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    url = desktop::current_page_url(ms->browser);
  }
  if (url.empty()) return fail(ErrorCode::invalid, "there is no page to save");
  applications::AppEffects actions;
  actions.push_back(applications::effect::DownloadUrl{url});
  ZL_TRY(effects::run_app_effects(ctx, std::move(actions)));
  return Json(nullptr);
}

Result<Json> take_screenshot(const ActionContext& ctx) {
  // The machine action pictures the focused window, or the whole screen
  // when none is focused.
  applications::AppEffects actions;
  actions.push_back(applications::effect::Screenshot{});
  ZL_TRY(effects::run_app_effects(ctx, std::move(actions)));
  return Json(nullptr);
}

Result<Json> new_app_window(const ActionContext& ctx) {
  std::string app(default_new_app());
  {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    if (ms->desktop.focused) {
      if (auto id = window_app_id(ctx, *ms->desktop.focused)) app = *id;
    }
  }
  Json value = ZL_TRY(launch(ctx, Json{{"kind", app}}));
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->desktop.panel.reset();
  return value;
}

Result<Json> open_trash(const ActionContext& ctx) {
  std::string folder;
  {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    folder = ms->desktop.home.empty() ? std::string("/") : ms->desktop.home;
  }
  while (folder.ends_with('/')) folder.pop_back();
  folder += "/.local/share/Trash/files";
  return launch(ctx, Json{{"kind", "files"}, {"argument", folder}});
}

Result<Json> save_document(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  auto actions = applications::window_key_press(ms->desktop, "Ctrl+s");
  if (!actions) return fail(ErrorCode::invalid, actions.error());
  ZL_TRY(effects::run_app_effects(ctx, std::move(*actions)));
  ms = ZL_TRY(ctx.machine_session());
  ms->desktop.panel.reset();
  return Json(nullptr);
}

Result<Json> zoom_page(const ActionContext& ctx, std::string_view step) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  const int16_t zoom = ZL_TRY(ms->browser.zoom(step));
  ms->desktop.close_app_menu();
  return Json{{"zoom", zoom}};
}

}  // namespace zl::environment::shell
