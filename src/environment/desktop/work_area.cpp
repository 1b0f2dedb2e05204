#include "environment/desktop/work_area.hpp"

#include <algorithm>
#include <array>

#include "applications/app_content.hpp"
#include "applications/code_editor.hpp"
#include "applications/file_tabs.hpp"
#include "browser/page_view.hpp"
#include "common/ascii.hpp"
#include "computer/computer.hpp"
#include "environment/core/payload.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/machine_page.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::desktop {

namespace {

struct Insets {
  uint32_t left, top, bottom;
};

// The phone families, and a machine without a desktop, keep the whole screen.
Insets work_insets(std::optional<OsFamily> family) {
  if (!family) return {0, 0, 0};
  switch (*family) {
    case OsFamily::macos:
      return {0, 28, 78};
    case OsFamily::windows:
      return {0, 0, 52};
    case OsFamily::ubuntu:
      return {68, 32, 0};
    case OsFamily::ios:
    case OsFamily::android:
      break;
  }
  return {0, 0, 0};
}

uint32_t sub0(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }
uint32_t at_least_1(uint32_t v) { return std::max<uint32_t>(v, 1); }

std::string page_title(const Json& page) {
  if (!page.is_object()) return {};
  const auto title = page.find("title");
  return title != page.end() && title->is_string() ? title->get<std::string>() : std::string();
}

const browser::Tab* active_browser_tab(const browser::BrowserState& browser) {
  return browser.active < browser.tabs.size() ? &browser.tabs[browser.active] : nullptr;
}

const browser::HistoryEntry* current_entry(const browser::Tab& tab) {
  return tab.position < tab.history.size() ? &tab.history[tab.position] : nullptr;
}

// The browser state that draws a browser window: the live one while the
// window owns it, else the window's parked state, else the live one.
const browser::BrowserState& window_browser(const MachineSession& ms, uint64_t id) {
  if (ms.active_browser_window == id) return ms.browser;
  const auto parked = ms.browser_windows.find(id);
  return parked != ms.browser_windows.end() ? parked->second : ms.browser;
}

// The values every window's content may need that depend on the machine
// rather than on the window.
struct MachineValues {
  std::optional<std::string> share_target;
  std::optional<std::string> image_editor;
  std::string home;
  std::string trash;
  std::vector<std::string> standard_folders;
};

MachineValues machine_values(const EnvironmentWorld& world, std::string_view machine,
                             const applications::DesktopState& desktop, OsFamily family) {
  MachineValues out;
  out.home = applications::file_manager_dir(desktop);
  out.trash = applications::trash_dir(desktop);
  const auto found = kernel::find_computer(world.kernel, machine);
  if (!found) return out;
  const computer::Computer& computer = **found;
  if (computer.has_app("messages"))
    out.share_target = "messages";
  else if (computer.has_app("mail"))
    out.share_target = "mail";
  static const std::array<std::vector<std::string_view>, 3> editors{
      std::vector<std::string_view>{"preview", "imagepro"}, std::vector<std::string_view>{"paint"},
      std::vector<std::string_view>{"imagelab", "imagelite"}};
  if (const uint8_t code = applications::family_code(family); code < editors.size())
    for (std::string_view app : editors[code])
      if (computer.has_app(app)) {
        out.image_editor = std::string(app);
        break;
      }
  out.standard_folders = environment::home_folders(family, out.home, computer);
  return out;
}

bool point_in(const applications::Rect& r, int32_t x, int32_t y) {
  return int64_t{x} >= r.x && int64_t{x} < int64_t{r.x} + r.width && int64_t{y} >= r.y &&
         int64_t{y} < int64_t{r.y} + r.height;
}

WindowView window_view(const MachineSession& ms, const MachineValues& values, OsFamily family,
                       const applications::Rect& work, const applications::Window& window) {
  using namespace applications;
  const DesktopState& desktop = ms.desktop;
  WindowView view;
  const uint64_t id = window.id;
  view.window = id;
  view.frame = applications::is_mobile(family) ? work : desktop.display_frame(id, work);
  view.app = view_app_id(window.state);
  const applications::Rect content =
      desktop_scene::window_content_rect(family, view.frame, view.app);
  view.home = values.home;
  view.workspace = window.workspace;
  view.focused = desktop.focused == id;
  view.maximized = window.maximized;
  view.minimized = window.minimized;

  if (const auto* browser_app = std::get_if<Browser>(&window.state)) {
    const browser::BrowserState& state = window_browser(ms, id);
    view.content_scene =
        browser::tab_scene(state, at_least_1(content.width), at_least_1(content.height));
    view.title = window.title + " \u2014 " + browser_app->address;
    const auto* tab = active_browser_tab(state);
    const auto* entry = tab ? current_entry(*tab) : nullptr;
    view.document = entry ? entry->url : browser_app->address;
    view.detail = entry ? page_title(entry->page) : std::string();
    for (const auto& each : state.tabs) {
      const auto* current = current_entry(each);
      std::string label = current ? page_title(current->page) : std::string();
      view.tabs.push_back(label.empty() ? std::string("New tab") : std::move(label));
    }
    view.active_tab = state.active;
    if (tab) {
      view.can_back = tab->position != 0;
      view.can_forward = tab->position + 1 < tab->history.size();
    }
    view.input_focus = ms.address_focused && view.focused;
    view.zoom = browser::zoom_percent(state);
    return view;
  }

  app_content::ContentContext context;
  context.standard_folders = values.standard_folders;
  context.trash_folder = values.trash;
  context.home = values.home;
  context.starred = &desktop.starred;
  context.settings = &desktop.settings;
  context.clock_us = desktop.clock_us;
  context.clipboard = desktop.clipboard;
  context.share_target = values.share_target;
  context.image_editor = values.image_editor;
  if (ms.pointer_position && view.focused &&
      point_in(content, ms.pointer_position->first, ms.pointer_position->second))
    context.pointer =
        std::pair{ms.pointer_position->first - content.x, ms.pointer_position->second - content.y};
  context.content_width = at_least_1(content.width);
  context.content_height = at_least_1(content.height);
  context.family = family;
  view.content_scene = app_content::render_window_content(window, context, window.scroll);

  if (const auto* term = std::get_if<Terminal>(&window.state)) {
    view.title = window.title;
    view.detail = term->prompt;
  } else if (const auto* editor = std::get_if<Editor>(&window.state)) {
    view.title = window.title;
    view.document = editor->path;
    view.dirty = editor->dirty;
  } else if (const auto* files = std::get_if<Files>(&window.state)) {
    view.title = window.title;
    const FileTab* tab = active_tab(*files);
    view.document = files_window_path(window);
    if (tab && file_tab_shows(*tab, values.trash))
      view.detail = file_tab_title(*tab, family, values.home, values.trash);
    for (const FileTab& each : files->tabs)
      view.tabs.push_back(file_tab_title(each, family, values.home, values.trash));
    view.active_tab = files->active;
    view.state_pairs.emplace_back("trash",
                                  tab && file_tab_is_current_dir(*tab, values.trash) ? "1" : "0");
    if (tab) {
      view.can_back = tab->position != 0;
      view.can_forward = tab->position + 1 < tab->history.size();
      const std::optional<std::string> selected = file_tab_selected_path(*tab);
      if (selected)
        view.state_pairs.emplace_back("starred", desktop.is_starred(*selected) ? "1" : "0");
      view.sort_key = ascii_lower(to_string(tab->sort));
      view.tab_view = tab->view;
      view.query = tab->query;
      view.selection = selected.value_or("");
      view.input_focus = !tab->rename && tab->searching;
    }
  } else if (const auto* app = std::get_if<NativeApp>(&window.state)) {
    view.title = app->display_name(family);
    view.document = app->document().value_or("");
    view.detail = app->detail_text();
    view.dirty = app->has_unsaved_changes();
    view.state_pairs = app->view_state();
    if (applications::is_mobile(family))
      if (const auto nav = app->mobile_navigation(family))
        view.state_pairs.emplace_back("nav", nav->label + "\t" + nav->action + "\t" + nav->extra);
    view.dark = app->app_id() == "code" && applications::editor_settings(*app).dark;
  }
  return view;
}

}  // namespace

applications::Rect work_area(std::optional<OsFamily> family, uint32_t width, uint32_t height) {
  const Insets in = work_insets(family);
  return {static_cast<int32_t>(in.left), static_cast<int32_t>(in.top),
          at_least_1(sub0(width, in.left)), at_least_1(sub0(sub0(height, in.top), in.bottom))};
}

std::string view_app_id(const applications::AppState& state) {
  using namespace applications;
  return std::visit(
      [](const auto& app) -> std::string {
        using T = std::decay_t<decltype(app)>;
        if constexpr (std::is_same_v<T, Terminal>)
          return "terminal";
        else if constexpr (std::is_same_v<T, Editor>)
          return "editor";
        else if constexpr (std::is_same_v<T, Files>)
          return "files";
        else if constexpr (std::is_same_v<T, Browser>)
          return "browser";
        else
          return app.app_id();
      },
      static_cast<const AppState::variant&>(state));
}

Result<WindowViews> window_views(const EnvironmentWorld& world, const ActorSession& session,
                                 std::string_view machine, const MachineSession& machine_session,
                                 OsFamily family, uint32_t width, uint32_t height) {
  const applications::DesktopState& desktop = machine_session.desktop;
  WindowViews out;
  out.work_area = work_area(family, width, height);
  const MachineValues values = machine_values(world, machine, desktop, family);
  for (uint64_t id : desktop.window_order()) {
    const auto found = desktop.windows.find(id);
    if (found == desktop.windows.end()) continue;
    const applications::Window& window = found->second;
    if (window.workspace != desktop.workspace) continue;
    out.views.push_back(window_view(machine_session, values, family, out.work_area, window));
  }
  if (machine_session.active_app) {
    const Json page =
        ZL_TRY(active_app_page(world, session.config.actor, machine, machine_session));
    const desktop_scene::Chrome chrome = desktop_scene::window_chrome(family);
    const uint32_t content_width = at_least_1(sub0(out.work_area.width, 2 * chrome.side));
    const uint32_t content_height =
        at_least_1(sub0(sub0(out.work_area.height, chrome.top), chrome.bottom));
    WindowView overlay;
    overlay.content_scene = browser::layout_page(page, {}, content_width, content_height);
    overlay.title = page_title(page);
    overlay.app = "custom";
    overlay.frame = out.work_area;
    overlay.window = k_app_overlay_window;
    overlay.focused = true;
    overlay.maximized = true;
    overlay.zoom = 0;
    out.views.push_back(std::move(overlay));
  }
  return out;
}

}  // namespace zl::environment::desktop
