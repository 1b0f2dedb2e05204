#include "environment/desktop/composition.hpp"

#include "computer/computer.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/content_targets.hpp"
#include "environment/desktop/scene_finish.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::desktop {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last `count` characters of a text.
std::string last_chars(std::string_view text, size_t count) {
  size_t start = text.size(), seen = 0;
  while (start > 0) {
    size_t at = start - 1;
    while (at > 0 && is_continuation(text[at])) --at;
    if (seen == count) break;
    ++seen;
    start = at;
  }
  return std::string(text.substr(start));
}

const browser::HistoryEntry* current_entry(const browser::BrowserState& browser) {
  if (browser.active >= browser.tabs.size()) return nullptr;
  const auto& tab = browser.tabs[browser.active];
  return tab.position < tab.history.size() ? &tab.history[tab.position] : nullptr;
}

std::string window_typed_text(const applications::DesktopState& desktop) {
  using namespace applications;
  if (!desktop.focused) return {};
  const auto found = desktop.windows.find(*desktop.focused);
  if (found == desktop.windows.end()) return {};
  const AppState& state = found->second.state;
  if (const auto* term = std::get_if<Terminal>(&state)) return term->input;
  if (const auto* editor = std::get_if<Editor>(&state)) {
    size_t c = static_cast<size_t>(std::min<uint64_t>(editor->cursor, editor->text.size()));
    while (c > 0 && c < editor->text.size() && is_continuation(editor->text[c])) --c;
    return editor->text.substr(0, c);
  }
  if (const auto* files = std::get_if<Files>(&state)) {
    const FileTab* tab = active_tab(*files);
    if (!tab) return {};
    return tab->rename ? tab->rename->name : tab->query;
  }
  if (const auto* browser = std::get_if<Browser>(&state)) return browser->address;
  return {};
}

// The text a metadata table gives a machine, when it is text.
std::optional<std::string> metadata_text(const Json& metadata, std::string_view table,
                                         std::string_view machine) {
  if (!metadata.is_object()) return std::nullopt;
  const auto entries = metadata.find(std::string(table));
  if (entries == metadata.end() || !entries->is_object()) return std::nullopt;
  const auto entry = entries->find(std::string(machine));
  if (entry == entries->end() || !entry->is_string()) return std::nullopt;
  return entry->get<std::string>();
}

}  // namespace

std::string typed_text(const MachineSession& ms, bool mobile) {
  const applications::DesktopState& desktop = ms.desktop;
  if (!desktop::text_entry_active(ms, mobile)) return {};
  std::string text;
  if (desktop.launcher_open || desktop.panel == "search") {
    text = desktop.search;
  } else if (ms.active_app) {
    text.clear();
  } else if (ms.browser_visible && !ms.address_focused) {
    if (ms.focused_input) text = desktop::tab_field_value(ms, *ms.focused_input).value_or("");
  } else {
    text = window_typed_text(desktop);
  }
  return last_chars(text, k_typed_text_chars);
}

std::string device_presentation(const EnvironmentWorld& world, std::string_view machine) {
  const protocol::WorldDefinition& definition = *world.kernel.definition;
  const auto computer =
      std::ranges::find_if(definition.computers, [&](const auto& c) { return c.id == machine; });
  // A computer's own presentation wins even when it is no known name.
  const std::string name =
      computer != definition.computers.end() && computer->presentation
          ? *computer->presentation
          : metadata_text(definition.metadata, "device_presentations", machine).value_or("desktop");
  return name == "laptop" || name == "server" ? name : "desktop";
}

desktop_scene::DesktopContext desktop_context(MachineView view, const MachineSession& ms,
                                              OsFamily family) {
  const applications::DesktopState& desktop = ms.desktop;
  const bool mobile = applications::is_mobile(family);
  desktop_scene::DesktopContext context;
  for (auto& app : desktop::launcher_entries(view))
    context.launcher_apps.push_back(std::move(app.id));
  context.search = desktop.search;
  context.bookmarks = desktop.bookmarks;
  context.downloads = desktop.downloads;
  context.notifications = desktop.notifications;
  context.typed_text = typed_text(ms, mobile);
  if (const auto computer = kernel::find_computer(view.world.kernel, view.machine))
    context.user = (*computer)->user;
  context.home = desktop.home.empty() ? "/" : desktop.home;
  context.recents = desktop.recents;
  context.panel = desktop.panel;
  context.desktop_selection = desktop.desktop_selection;
  context.library_group = desktop.library_group;
  if (desktop.pointer_capture) context.capture = desktop.pointer_capture->operation;
  context.pointer = ms.pointer_position;
  if (desktop.panel && desktop.panel_at) context.panel_anchor = desktop.panel_at;
  if (!desktop.overview.empty()) context.overview = desktop.overview;
  context.panel_month = desktop.panel_month;
  context.workspaces = std::max<uint32_t>(desktop.workspaces, 1);
  context.workspace = desktop.workspace;
  context.home_page = desktop.home_page;
  context.keyboard_shift = static_cast<uint8_t>(desktop.keyboard.shift);
  context.keyboard_plane = static_cast<uint8_t>(desktop.keyboard.plane);
  context.settings = desktop.settings;
  context.text_entry = desktop::text_entry_active(ms, mobile);
  const auto* entry = current_entry(ms.browser);
  context.bookmarked = entry && desktop.is_bookmarked(entry->url);
  context.panel_over_launcher = desktop.panel_over_launcher;
  context.portable = mobile || device_presentation(view.world, view.machine) == "laptop";
  context.screen = static_cast<uint8_t>(desktop.screen);
  return context;
}

scene::Scene compose_desktop(MachineView view, const MachineSession& ms, OsFamily family,
                             uint32_t width, uint32_t height,
                             const std::vector<desktop_scene::WindowView>& views,
                             std::vector<scene::SceneWindow> windows) {
  const desktop_scene::DesktopContext context = desktop_context(view, ms, family);
  scene::Scene composed =
      desktop_scene::compose(family, width, height, view.world.kernel.state->clock.tick,
                             ms.desktop.launcher_open, views, context);
  return finish_scene(std::move(composed), ms, std::move(windows), applications::is_mobile(family));
}

}  // namespace zl::environment::desktop
