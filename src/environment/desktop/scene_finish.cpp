#include "environment/desktop/scene_finish.hpp"

#include <algorithm>

#include "environment/desktop/content_targets.hpp"
#include "environment/desktop/node_states.hpp"
#include "environment/desktop/text_buffers.hpp"
#include "environment/desktop/work_area.hpp"
#include "scene/revision.hpp"
#include "scene/screen_records.hpp"

namespace zl::environment::desktop {

namespace {

using scene::IntRect;
using scene::SceneNode;

const applications::Window* find_window(const applications::DesktopState& desktop, uint64_t id) {
  const auto it = desktop.windows.find(id);
  return it == desktop.windows.end() ? nullptr : &it->second;
}

std::string focus_target(uint64_t window) { return "window:" + std::to_string(window) + ":focus"; }

}  // namespace

void attribute_windows(std::vector<SceneNode>& nodes) {
  std::optional<int32_t> maxz;
  for (const SceneNode& node : nodes)
    if (node.interaction && scene::window_of_interaction(*node.interaction))
      maxz = std::max(maxz.value_or(node.z), node.z);
  if (!maxz) return;
  std::optional<uint64_t> current;
  for (SceneNode& node : nodes) {
    if (node.interaction) current = scene::window_of_interaction(*node.interaction);
    node.window = current && node.z <= *maxz ? current : std::nullopt;
  }
}

scene::SceneFocus resolve_focus(const scene::Scene& scene, const MachineSession& ms,
                                const std::vector<scene::SceneWindow>& windows, bool mobile) {
  using namespace applications;
  const DesktopState& desktop = ms.desktop;
  scene::SceneFocus focus;
  if (desktop.focused && std::ranges::any_of(windows, [&](const scene::SceneWindow& e) {
        return e.id == *desktop.focused && !e.minimized;
      }))
    focus.window = desktop.focused;
  const auto route = [&](std::string name, std::optional<std::string> target, bool text_entry) {
    desktop::set_keyboard_route(scene, focus, std::move(name), std::move(target), text_entry);
  };
  const auto as_scene_caret = [](const desktop::Caret& c) {
    return scene::Caret{c.bounds, c.line, c.column, c.offset};
  };
  const auto place_caret = [&] {
    if (focus.keyboard.target && focus.value)
      if (const auto caret =
              desktop::input_caret(scene.nodes, *focus.keyboard.target, *focus.value))
        focus.caret = as_scene_caret(*caret);
  };
  const auto take_node_caret = [&](const std::optional<desktop::Caret>& caret) {
    if (!caret) return;
    focus.node = caret->node;
    focus.caret = as_scene_caret(*caret);
  };

  if (desktop.launcher_open || desktop.panel == "search") {
    focus.window.reset();
    route("panel", std::nullopt, true);
    focus.role = "searchbox";
    focus.label = "Search";
    focus.value = desktop.search;
    return focus;
  }
  if (desktop.panel && mobile) {
    route("panel", std::nullopt, false);
    return focus;
  }
  if (ms.active_app) {
    focus.window = k_app_overlay_window;
    route("application", ms.focused_input, ms.focused_input.has_value());
    return focus;
  }
  if (!focus.window) {
    route("none", std::nullopt, false);
    return focus;
  }
  const uint64_t w = *focus.window;
  const applications::Window* window = find_window(desktop, w);
  if (ms.address_focused) {
    route("address", desktop::content_target_id(w, "shell:address"), true);
    const auto* browser = window ? std::get_if<Browser>(&window->state) : nullptr;
    focus.value = browser ? browser->address : std::string();
    place_caret();
    return focus;
  }
  if (ms.browser_visible) {
    route("page",
          ms.focused_input ? std::optional(desktop::content_target_id(w, *ms.focused_input))
                           : std::nullopt,
          ms.focused_input.has_value());
    focus.value = ms.focused_input ? desktop::tab_field_value(ms, *ms.focused_input) : std::nullopt;
    place_caret();
    return focus;
  }
  if (!window) {
    route("window", focus_target(w), false);
    return focus;
  }
  const auto entry = std::ranges::find_if(windows, [&](const auto& e) { return e.id == w; });
  const IntRect content = entry != windows.end() ? entry->content : IntRect{};
  if (const auto* term = std::get_if<Terminal>(&window->state)) {
    route("terminal", desktop::content_target_id(w, "terminal-input"), true);
    focus.value = term->input;
    take_node_caret(desktop::last_line_caret(scene, w, content, term->input));
  } else if (const auto* editor = std::get_if<Editor>(&window->state)) {
    const auto area = std::ranges::find_if(scene.nodes, [&](const SceneNode& n) {
      return n.window == w && n.interaction &&
             n.interaction->find(":content:editor-text:") != std::string::npos;
    });
    route("editor", area != scene.nodes.end() ? area->interaction : std::nullopt, true);
    take_node_caret(desktop::editor_content(scene, w, content, editor->text,
                                            static_cast<size_t>(editor->cursor)));
  } else if (const auto* files = std::get_if<Files>(&window->state)) {
    const FileTab* tab = active_tab(*files);
    if (tab && desktop::text_entry_active(ms, mobile)) {
      route("files", desktop::content_target_id(w, tab->rename ? "files-rename" : "files-search"),
            true);
      focus.value = tab->rename ? tab->rename->name : tab->query;
      place_caret();
    } else {
      route("window", focus_target(w), false);
    }
  } else if (const auto* browser = std::get_if<Browser>(&window->state)) {
    route("address", desktop::content_target_id(w, "shell:address"), true);
    focus.value = browser->address;
  } else if (const auto* app = std::get_if<NativeApp>(&window->state)) {
    if (const auto field = app->focused_field(mobile)) {
      route("application", desktop::content_target_id(w, *field), true);
      focus.role = "textbox";
    } else {
      route("application", focus_target(w), false);
    }
  }
  return focus;
}

void seal_scene(scene::Scene& scene) {
  scene::seal(scene);
  scene.digest = scene.revision;
}

scene::Scene finish_scene(scene::Scene scene, const MachineSession& ms,
                          std::vector<scene::SceneWindow> windows, bool mobile) {
  const applications::DesktopState& desktop = ms.desktop;
  attribute_windows(scene.nodes);
  std::vector<scene::TextBuffer> buffers = text_buffers(scene, desktop, windows);
  scene::SceneFocus focus = resolve_focus(scene, ms, windows, mobile);
  apply_node_states(scene.nodes, focus.interaction, windows, desktop);
  scene.windows = std::move(windows);
  scene.buffers = std::move(buffers);
  scene.focus = std::move(focus);
  seal_scene(scene);
  return scene;
}

}  // namespace zl::environment::desktop
