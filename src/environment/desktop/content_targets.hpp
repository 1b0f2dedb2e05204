#pragma once
// Interaction ids of window content ("window:<id>:content:<name>"), whether
// typed text has somewhere to go, the caret of page inputs, editors and text
// lines, and the keyboard route the scene's focus resolution chooses.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// The text cursor: the scene node that carries the text (0 when none), the
// cursor rectangle, and its position in characters.
struct Caret {
  uint64_t node = 0;
  scene::IntRect bounds;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t offset = 0;
  bool operator==(const Caret&) const = default;
};

struct ContentTarget {
  std::string name;
  uint64_t window = 0;
  scene::IntRect bounds;  // the node's bounds under its transform, not clipped
  bool operator==(const ContentTarget&) const = default;
};

std::string content_target_id(uint64_t window, std::string name);
// The window-id text and the rest of an id after "window:", split at its
// first ":".
std::optional<std::pair<uint64_t, std::string>> parse_content_target(std::string_view window,
                                                                     std::string_view rest);
std::optional<ContentTarget> node_content_target(const scene::SceneNode& node);
// The text after the first ":content:pane:".
std::optional<std::string> content_pane_name(std::string_view interaction);

// Whether the window's application drags from that content element.
bool content_drag_surface(MachineView view, std::pair<uint64_t, std::string> target);
// The pull-to-refresh key of a mail or messages window in its list view.
std::optional<std::string> reload_action(MachineView view, uint64_t window);

// Whether typed text has a destination on the machine.
bool text_entry_active(const environment::MachineSession& session, bool phone);

// The typed value of a form field in the main browser's active tab.
std::optional<std::string> tab_field_value(const environment::MachineSession& session,
                                           std::string_view name);
std::optional<std::pair<std::string, std::string>> tab_field(
    const environment::MachineSession& session, std::string_view name);

// Caret at the end of an input field's text.
std::optional<Caret> page_input_caret(std::span<const scene::SceneNode> nodes,
                                      std::pair<std::string, std::string> field);
std::optional<Caret> input_caret(std::span<const scene::SceneNode> nodes,
                                 std::string_view interaction, std::string_view text);
// Caret after the last text of the window's lowest visible row.
std::optional<Caret> last_line_caret(const scene::Scene& scene, uint64_t window,
                                     const scene::IntRect& region, std::string_view text);
// Caret at the cursor of an editor's text area.
std::optional<Caret> editor_content(const scene::Scene& scene, uint64_t window,
                                    const scene::IntRect& region, std::string_view text,
                                    size_t cursor);
// The window's text nodes whose visible rectangle overlaps the region, by
// top edge, then left edge, then index.
std::vector<size_t> text_nodes_in(const scene::Scene& scene, uint64_t window,
                                  const scene::IntRect& region);
// The same among `candidates`: indices of the window's nodes in ascending
// order (as `text_nodes_by_window` gives them), so a caller visiting every
// window reads the node list once rather than once per window.
std::vector<size_t> text_nodes_in(const scene::Scene& scene, std::span<const size_t> candidates,
                                  const scene::IntRect& region);
// The indices of each window's text nodes, in ascending order.
std::map<uint64_t, std::vector<size_t>> text_nodes_by_window(const scene::Scene& scene);

// Records the keyboard route on the focus record, and the node, role and
// label of the first node answering to the interaction.
void set_keyboard_route(const scene::Scene& scene, scene::SceneFocus& focus, std::string route,
                        std::optional<std::string> interaction, bool text_entry);

// Terminal display width: wide characters count 2, combining and zero-width
// ones 0.
uint32_t display_width(std::string_view text);

}  // namespace zl::environment::desktop
