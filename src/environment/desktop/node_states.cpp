#include "environment/desktop/node_states.hpp"

#include <limits>
#include <map>
#include <string_view>

#include "common/decimal.hpp"
#include "scene/screen_records.hpp"

namespace zl::environment::desktop {

namespace {

constexpr uint64_t k_u64_max = std::numeric_limits<uint64_t>::max();
constexpr uint64_t k_u32_max = std::numeric_limits<uint32_t>::max();

// The number after `prefix` when `text` is exactly prefix + number.
std::optional<uint64_t> numbered(std::string_view text, std::string_view prefix, uint64_t max) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return parse_decimal(text.substr(prefix.size()), max);
}

std::optional<bool> selection_is(const std::optional<std::string>& selection, std::string_view text,
                                 std::string_view prefix) {
  return selection.has_value() && *selection == text.substr(prefix.size());
}

}  // namespace

void apply_node_states(std::vector<scene::SceneNode>& nodes,
                       const std::optional<std::string>& focus_interaction,
                       const std::vector<scene::SceneWindow>& windows,
                       const applications::DesktopState& desktop) {
  // The home page shown: the desktop's, held to the last page the shell drew.
  std::optional<uint64_t> last_page;
  for (const scene::SceneNode& node : nodes)
    if (node.interaction)
      if (const auto page = numbered(*node.interaction, "shell:home-page:", k_u32_max))
        last_page = std::max(last_page.value_or(0), *page);
  const bool has_pages = last_page.has_value();
  const uint64_t current_page = has_pages ? std::min<uint64_t>(desktop.home_page, *last_page) : 0;

  // The active tab of each listed window (the first entry of an id wins).
  std::map<uint64_t, uint64_t> active_tabs;
  for (const scene::SceneWindow& entry : windows)
    active_tabs.try_emplace(entry.id, entry.active_tab);

  for (scene::SceneNode& node : nodes) {
    if (!node.interaction) continue;
    const std::string_view id = *node.interaction;
    std::string_view rest = id;
    if (scene::window_of_interaction(id)) {
      const size_t first = id.find(':');
      const size_t second = id.find(':', first + 1);
      rest = second == std::string_view::npos ? std::string_view() : id.substr(second + 1);
    }
    std::string_view stripped = rest;
    if (stripped.starts_with("content:"))
      stripped.remove_prefix(std::string_view("content:").size());

    const bool focused = focus_interaction && *focus_interaction == id;

    std::optional<bool> checked;
    if (stripped.starts_with("shell:toggle:"))
      if (const auto value = desktop.settings.toggle_mut(
              stripped.substr(std::string_view("shell:toggle:").size())))
        checked = *value;

    std::optional<bool> expanded;
    if (stripped == "shell:launcher")
      expanded = desktop.launcher_open;
    else if (stripped.starts_with("shell:panel:"))
      expanded = desktop.panel &&
                 *desktop.panel == stripped.substr(std::string_view("shell:panel:").size());

    std::optional<bool> selected;
    std::optional<uint64_t> tab = numbered(stripped, "shell:tab:select:", k_u64_max);
    if (!tab) tab = numbered(stripped, "files-tab:", k_u64_max);
    if (tab) {
      if (node.window) {
        const auto entry = active_tabs.find(*node.window);
        if (entry != active_tabs.end()) selected = *tab == entry->second;
      }
    } else if (const auto page = numbered(stripped, "shell:home-page:", k_u32_max)) {
      selected = has_pages && *page == current_page;
    } else if (rest == "focus") {
      selected = node.window && desktop.focused && *node.window == *desktop.focused;
    } else if (stripped.starts_with("shell:open:")) {
      selected = selection_is(desktop.desktop_selection, stripped, "shell:open:");
    } else if (stripped.starts_with("shell:launch:")) {
      selected = selection_is(desktop.desktop_selection, stripped, "shell:launch:");
    }

    const bool semantic_focus = focused && node.semantic.has_value();
    if (semantic_focus || checked || selected || expanded)
      node.state = scene::NodeState{checked, selected, expanded, semantic_focus};
    else
      node.state.reset();
  }
}

}  // namespace zl::environment::desktop
