#include "environment/desktop/browser_actions.hpp"

#include <variant>

#include "applications/window_input.hpp"
#include "browser/browser_state.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/machine_page.hpp"

namespace zl::environment::desktop {

namespace {

bool is_browser_window(const applications::Window& window) {
  return std::holds_alternative<applications::Browser>(window.state);
}

// The browser window to bring forward: the focused one when it is a browser,
// else the browser window with the highest id; none when there is none.
std::optional<uint64_t> browser_window(const applications::DesktopState& desktop) {
  if (desktop.focused) {
    const auto it = desktop.windows.find(*desktop.focused);
    if (it != desktop.windows.end() && is_browser_window(it->second)) return it->first;
  }
  for (auto it = desktop.windows.rbegin(); it != desktop.windows.rend(); ++it)
    if (is_browser_window(it->second)) return it->first;
  return std::nullopt;
}

// Brings a browser window to the front and makes its browser the live one.
Result<void> show_browser_window(environment::MachineSession& ms) {
  applications::DesktopState& desktop = ms.desktop;
  if (const auto window = browser_window(desktop)) {
    if (auto focused = desktop.focus_window(*window); !focused)
      return fail(ErrorCode::invalid, focused.error());
  } else if (auto opened = applications::open_app_window(desktop, "browser", ""); !opened) {
    return fail(ErrorCode::invalid, opened.error());
  }
  const uint64_t focused = *desktop.focused;
  if (ms.active_browser_window == focused) return {};
  if (ms.active_browser_window)
    ms.browser_windows.insert_or_assign(*ms.active_browser_window, std::move(ms.browser));
  const auto parked = ms.browser_windows.find(focused);
  if (parked != ms.browser_windows.end()) {
    ms.browser = std::move(parked->second);
    ms.browser_windows.erase(parked);
  } else {
    ms.browser = browser::BrowserState::make();
  }
  ms.active_browser_window = focused;
  return {};
}

Result<uint64_t> tab_argument(const Json& payload) {
  if (payload.is_object()) {
    const auto it = payload.find("tab");
    if (it != payload.end())
      if (const auto tab = unsigned_argument(*it)) return *tab;
  }
  return fail(ErrorCode::invalid, "tab required");
}

Result<void> run_operation(environment::EnvironmentWorld& world, environment::MachineSession& ms,
                           std::string_view machine, std::string_view actor,
                           const environment::ActionEnvelope& envelope) {
  browser::BrowserState& browser = ms.browser;
  browser::BrowseContext context{world.kernel, std::string(machine), std::string(actor)};
  const Json& payload = envelope.payload;
  const std::string& op = envelope.op;
  if (op == "navigate") {
    const std::string url = ZL_TRY(string_argument(payload, "url"));
    return browser.navigate(context, url);
  }
  if (op == "back") return browser.back();
  if (op == "forward") return browser.forward();
  if (op == "reload") return browser.reload(context);
  if (op == "new_tab") {
    browser.new_tab();
    return {};
  }
  if (op == "switch_tab") {
    const uint64_t tab = ZL_TRY(tab_argument(payload));
    if (tab >= browser.tabs.size()) return fail(ErrorCode::not_found, "tab");
    browser.active = tab;
    return {};
  }
  if (op == "close_tab") {
    const uint64_t tab = ZL_TRY(tab_argument(payload));
    return browser.close_tab(tab);
  }
  if (op == "click") {
    const std::string id = ZL_TRY(string_argument(payload, "id"));
    const browser::HistoryEntry* entry = current_history_entry(browser);
    if (page_has_input(entry != nullptr ? &entry->page : nullptr, id))
      ms.focused_input = id;
    else
      ms.focused_input.reset();
    return browser.click(context, id);
  }
  if (op == "fill") {
    const std::string id = ZL_TRY(string_argument(payload, "id"));
    const std::string value = ZL_TRY(string_argument(payload, "value"));
    ZL_TRY(browser.fill(id, value));
    ms.focused_input = id;
    return {};
  }
  if (op == "submit") {
    const std::string id = ZL_TRY(string_argument(payload, "id"));
    return browser.submit(context, id);
  }
  if (op == "key") {
    const std::string key = ZL_TRY(string_argument(payload, "key"));
    return browser.press_key(context, key);
  }
  if (op == "scroll") {
    browser::Tab* tab = browser.active_tab();
    if (tab == nullptr) return {};
    const auto row = payload.is_object() ? payload.find("row") : payload.end();
    if (payload.is_object() && row != payload.end() && row->is_string())
      tab->scroll_x[row->get<std::string>()] = coordinate_argument(payload, "x");
    else
      tab->scroll_y = coordinate_argument(payload, "y");
    return {};
  }
  return fail(ErrorCode::invalid, "unsupported browser operation");
}

}  // namespace

std::string current_page_url(const browser::BrowserState& browser) {
  const browser::HistoryEntry* entry = current_history_entry(browser);
  return entry != nullptr ? entry->url : std::string();
}

const browser::HistoryEntry* current_history_entry(const browser::BrowserState& browser) {
  if (browser.active >= browser.tabs.size()) return nullptr;
  const browser::Tab& tab = browser.tabs[browser.active];
  return tab.position < tab.history.size() ? &tab.history[tab.position] : nullptr;
}

bool element_has_input(const Json& element, std::string_view id) {
  if (!element.is_object()) return false;
  const auto kind = element.find("kind");
  if (kind == element.end() || !kind->is_string()) return false;
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "input") {
    const auto own = element.find("id");
    return own != element.end() && own->is_string() && own->get_ref<const std::string&>() == id;
  }
  if (k != "form" && k != "group") return false;
  const auto children = element.find("children");
  if (children == element.end() || !children->is_array()) return false;
  for (const Json& child : *children)
    if (element_has_input(child, id)) return true;
  return false;
}

bool page_has_input(const Json* page, std::string_view id) {
  if (page == nullptr || !page->is_object()) return false;
  const auto elements = page->find("elements");
  if (elements == page->end() || !elements->is_array()) return false;
  for (const Json& element : *elements)
    if (element_has_input(element, id)) return true;
  return false;
}

Result<Json> browser_action(const ActionContext& ctx, const environment::ActionEnvelope& envelope) {
  const environment::ActorSession* found =
      ZL_TRY(environment::find_session(ctx.world, ctx.session));
  if (!has_family(*found, "browser.v1"))
    return fail(ErrorCode::denied, "browser interaction is not permitted");
  const auto family = desktop_theme(ctx);
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());

  ms->browser_visible = true;
  ms->address_focused = false;
  ms->desktop.launcher_open = false;
  if (family) ZL_TRY(show_browser_window(*ms));
  ms->active_app.reset();
  ms->custom_page.reset();

  ZL_TRY(run_operation(ctx.world, *ms, ctx.machine, ctx.actor, envelope));

  const browser::Tab* tab = ms->browser.active_tab();
  ms->focused_input = tab != nullptr ? tab->focused : std::nullopt;
  applications::DesktopState& desktop = ms->desktop;
  if (desktop.focused) {
    const auto it = desktop.windows.find(*desktop.focused);
    if (it != desktop.windows.end())
      if (auto* shown = std::get_if<applications::Browser>(&it->second.state))
        shown->address = current_page_url(ms->browser);
  }
  return machine_page(*ms);
}

}  // namespace zl::environment::desktop
