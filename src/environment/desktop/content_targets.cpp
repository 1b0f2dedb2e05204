#include "environment/desktop/content_targets.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <variant>

#include "applications/text_wrap.hpp"
#include "common/arith.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "scene/geometry.hpp"

namespace zl::environment::desktop {

namespace {

constexpr std::string_view k_window_prefix = "window:";
constexpr std::string_view k_content = "content:";

// Characters are the bytes that are not UTF-8 continuation bytes.
uint32_t character_count(std::string_view text) {
  uint32_t n = 0;
  for (const char c : text)
    if ((static_cast<uint8_t>(c) & 0xc0) != 0x80) ++n;
  return n;
}

struct TextOf {
  std::string_view text;
  uint16_t size = 0;
};

std::optional<TextOf> text_primitive(const scene::SceneNode& node) {
  if (const auto* t = std::get_if<scene::Text>(&node.primitive)) return TextOf{t->text, t->size};
  if (const auto* t = std::get_if<scene::UiText>(&node.primitive)) return TextOf{t->text, t->size};
  if (const auto* t = std::get_if<scene::UiTextBold>(&node.primitive))
    return TextOf{t->text, t->size};
  return std::nullopt;
}

struct Metrics {
  uint32_t width = 8;
  uint32_t height = 17;
};

Metrics metrics(uint16_t size) {
  const uint32_t s = size == 0 ? 1 : size;
  return {(3 * s + 4) / 5, s + (s + 3) / 4};
}

int64_t right(const scene::IntRect& r) { return int64_t{r.x} + r.width; }
int64_t bottom(const scene::IntRect& r) { return int64_t{r.y} + r.height; }

bool overlaps(const scene::IntRect& a, const scene::IntRect& b) {
  return std::max<int64_t>(a.x, b.x) < std::min(right(a), right(b)) &&
         std::max<int64_t>(a.y, b.y) < std::min(bottom(a), bottom(b));
}

bool lies_inside(const scene::IntRect& a, const scene::IntRect& b) {
  if (a.width == 0 || a.height == 0 || !overlaps(a, b)) return false;
  const int64_t w = std::min(right(a), right(b)) - std::max<int64_t>(a.x, b.x);
  const int64_t h = std::min(bottom(a), bottom(b)) - std::max<int64_t>(a.y, b.y);
  return w * h == int64_t{a.width} * a.height;
}

const browser::Tab* main_tab(const environment::MachineSession& session) {
  const auto& browser = session.browser;
  return browser.active < browser.tabs.size() ? &browser.tabs[browser.active] : nullptr;
}

}  // namespace

uint32_t display_width(std::string_view text) {
  uint32_t width = 0;
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    if (c < 0) {
      ++width;  // a stray byte shows as one replacement cell
      continue;
    }
    const int8_t kind = u_charType(c);
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || kind == U_NON_SPACING_MARK ||
        kind == U_ENCLOSING_MARK || kind == U_FORMAT_CHAR)
      continue;
    const int ea = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    width += (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) ? 2 : 1;
  }
  return width;
}

std::string content_target_id(uint64_t window, std::string name) {
  return std::string(k_window_prefix) + std::to_string(window) + ":content:" + name;
}

std::optional<std::pair<uint64_t, std::string>> parse_content_target(std::string_view window,
                                                                     std::string_view rest) {
  const auto id = parse_decimal(window, std::numeric_limits<uint64_t>::max());
  if (!id || !rest.starts_with(k_content)) return std::nullopt;
  return std::pair<uint64_t, std::string>(*id, std::string(rest.substr(k_content.size())));
}

std::optional<ContentTarget> node_content_target(const scene::SceneNode& node) {
  if (!node.interaction) return std::nullopt;
  const std::string_view id = *node.interaction;
  if (id.size() <= 6 || !id.starts_with(k_window_prefix)) return std::nullopt;
  const std::string_view after = id.substr(k_window_prefix.size());
  const size_t colon = after.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  auto parsed = parse_content_target(after.substr(0, colon), after.substr(colon + 1));
  if (!parsed) return std::nullopt;
  return ContentTarget{std::move(parsed->second), parsed->first,
                       scene::transform_bounds(node.transform, node.bounds)};
}

std::optional<std::string> content_pane_name(std::string_view interaction) {
  constexpr std::string_view k_pane = ":content:pane:";
  const size_t at = interaction.find(k_pane);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(interaction.substr(at + k_pane.size()));
}

bool content_drag_surface(MachineView view, std::pair<uint64_t, std::string> target) {
  const environment::MachineSession* ms = view.find_machine_session();
  return ms != nullptr && ms->desktop.is_drag_surface(target.first, target.second);
}

std::optional<std::string> reload_action(MachineView view, uint64_t window) {
  const environment::MachineSession* ms = view.find_machine_session();
  if (ms == nullptr) return std::nullopt;
  const auto it = ms->desktop.windows.find(window);
  if (it == ms->desktop.windows.end()) return std::nullopt;
  const auto* app = std::get_if<applications::NativeApp>(&it->second.state);
  if (app == nullptr || !app->state.is_object()) return std::nullopt;
  const Json& state = app->state;
  const auto flag = [&](const char* key) {
    const auto member = state.find(key);
    return member != state.end() && member->is_boolean() && member->get<bool>();
  };
  if (app->app == "mail") {
    const auto selected = state.find("selected");
    const bool has_selected = selected != state.end() && !selected->is_null();
    if (!has_selected && !flag("mailboxes")) return "mail:reload";
  } else if (app->app == "messages" && flag("listing")) {
    return "messages:reload";
  }
  return std::nullopt;
}

bool text_entry_active(const environment::MachineSession& session, bool phone) {
  const applications::DesktopState& desktop = session.desktop;
  if (desktop.launcher_open) return true;
  if (desktop.panel) {
    if (*desktop.panel == "search") return true;
    if (phone) return false;
  }
  if (!session.active_app) {
    if (!desktop.focused) return false;
    if (session.address_focused) return true;
    if (!session.browser_visible) {
      const auto it = desktop.windows.find(*desktop.focused);
      if (it == desktop.windows.end()) return false;
      const applications::AppState& state = it->second.state;
      if (const auto* files = std::get_if<applications::Files>(&state)) {
        const applications::FileTab* tab = applications::active_tab(*files);
        return tab != nullptr && (tab->rename.has_value() || tab->searching);
      }
      if (const auto* app = std::get_if<applications::NativeApp>(&state))
        return app->has_focused_field(phone);
      return true;
    }
  }
  return session.focused_input.has_value();
}

std::optional<std::string> tab_field_value(const environment::MachineSession& session,
                                           std::string_view name) {
  const browser::Tab* tab = main_tab(session);
  if (tab == nullptr) return std::nullopt;
  const auto it = tab->fields.find(std::string(name));
  if (it == tab->fields.end()) return std::nullopt;
  return it->second;
}

std::optional<std::pair<std::string, std::string>> tab_field(
    const environment::MachineSession& session, std::string_view name) {
  auto value = tab_field_value(session, name);
  if (!value) return std::nullopt;
  return std::pair<std::string, std::string>(std::string(name), std::move(*value));
}

std::optional<Caret> page_input_caret(std::span<const scene::SceneNode> nodes,
                                      std::pair<std::string, std::string> field) {
  return input_caret(nodes, field.first, field.second);
}

std::optional<Caret> input_caret(std::span<const scene::SceneNode> nodes,
                                 std::string_view interaction, std::string_view text) {
  const auto field = std::find_if(nodes.begin(), nodes.end(), [&](const scene::SceneNode& n) {
    return n.interaction && *n.interaction == interaction;
  });
  if (field == nodes.end()) return std::nullopt;
  const scene::IntRect area = scene::clip_rect(*field);
  const uint32_t n = character_count(text);

  const scene::SceneNode* chosen = nullptr;
  scene::IntRect chosen_rect;
  for (const scene::SceneNode& node : nodes) {
    if (!text_primitive(node)) continue;
    const scene::IntRect visible = scene::clip_rect(node);
    if (!lies_inside(visible, area)) continue;
    if (chosen == nullptr || visible.x >= chosen_rect.x) {
      chosen = &node;
      chosen_rect = visible;
    }
  }
  Caret caret;
  caret.column = n;
  caret.offset = n;
  if (chosen != nullptr) {
    const TextOf text_of = *text_primitive(*chosen);
    const Metrics m = metrics(text_of.size);
    caret.node = chosen->id;
    caret.bounds = {
        saturate_to<int32_t>(chosen_rect.x + int64_t{m.width} * display_width(text_of.text)),
        chosen_rect.y, m.width, std::max(chosen_rect.height, m.height)};
  } else {
    caret.bounds = {saturate_to<int32_t>(int64_t{area.x} + 8),
                    saturate_to<int32_t>(int64_t{area.y} + 4), 8,
                    std::max<uint32_t>(area.height > 8 ? area.height - 8 : 0, 1)};
  }
  return caret;
}

std::vector<size_t> text_nodes_in(const scene::Scene& scene, std::span<const size_t> candidates,
                                  const scene::IntRect& region) {
  struct Entry {
    size_t index;
    scene::IntRect visible;
  };
  std::vector<Entry> found;
  for (const size_t i : candidates) {
    const scene::IntRect visible = scene::clip_rect(scene.nodes[i]);
    if (overlaps(visible, region)) found.push_back({i, visible});
  }
  std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    if (a.visible.y != b.visible.y) return a.visible.y < b.visible.y;
    return a.visible.x < b.visible.x;
  });
  std::vector<size_t> out;
  out.reserve(found.size());
  for (const Entry& e : found) out.push_back(e.index);
  return out;
}

std::vector<size_t> text_nodes_in(const scene::Scene& scene, uint64_t window,
                                  const scene::IntRect& region) {
  std::vector<size_t> candidates;
  for (size_t i = 0; i < scene.nodes.size(); ++i)
    if (scene.nodes[i].window == window && text_primitive(scene.nodes[i])) candidates.push_back(i);
  return text_nodes_in(scene, candidates, region);
}

std::map<uint64_t, std::vector<size_t>> text_nodes_by_window(const scene::Scene& scene) {
  std::map<uint64_t, std::vector<size_t>> out;
  for (size_t i = 0; i < scene.nodes.size(); ++i)
    if (scene.nodes[i].window && text_primitive(scene.nodes[i]))
      out[*scene.nodes[i].window].push_back(i);
  return out;
}

std::optional<Caret> last_line_caret(const scene::Scene& scene, uint64_t window,
                                     const scene::IntRect& region, std::string_view text) {
  const std::vector<size_t> nodes = text_nodes_in(scene, window, region);
  if (nodes.empty()) return std::nullopt;
  int32_t last_row = std::numeric_limits<int32_t>::min();
  for (const size_t i : nodes) last_row = std::max(last_row, scene::clip_rect(scene.nodes[i]).y);
  const scene::SceneNode* chosen = nullptr;
  scene::IntRect chosen_rect;
  for (const size_t i : nodes) {
    const scene::IntRect visible = scene::clip_rect(scene.nodes[i]);
    if (visible.y != last_row) continue;
    if (chosen == nullptr || visible.x >= chosen_rect.x) {
      chosen = &scene.nodes[i];
      chosen_rect = visible;
    }
  }
  const TextOf text_of = *text_primitive(*chosen);
  const Metrics m = metrics(text_of.size);
  const uint32_t n = character_count(text);
  return Caret{
      chosen->id,
      {saturate_to<int32_t>(chosen_rect.x + int64_t{m.width} * display_width(text_of.text)),
       chosen_rect.y, m.width, std::max(chosen_rect.height, m.height)},
      0,
      n,
      n};
}

std::optional<Caret> editor_content(const scene::Scene& scene, uint64_t window,
                                    const scene::IntRect& region, std::string_view text,
                                    size_t cursor) {
  size_t c = std::min(cursor, text.size());
  while (c > 0 && c < text.size() && (static_cast<uint8_t>(text[c]) & 0xc0) == 0x80) --c;
  const std::string_view before = text.substr(0, c);
  const uint32_t line = static_cast<uint32_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t line_start =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const uint32_t column = character_count(before.substr(line_start));
  const uint32_t offset = character_count(before);

  const scene::SceneNode* area = nullptr;
  for (const scene::SceneNode& node : scene.nodes) {
    if (node.window == window && node.interaction &&
        node.interaction->find(":content:editor-text:") != std::string::npos) {
      area = &node;
      break;
    }
  }
  if (area == nullptr) return std::nullopt;
  constexpr std::string_view k_editor = "editor-text:";
  const std::string_view interaction = *area->interaction;
  std::string_view place = interaction.substr(interaction.find(k_editor) + k_editor.size());
  const size_t split = place.find(':');
  const auto top = parse_decimal(place.substr(0, split), std::numeric_limits<uint32_t>::max());
  if (!top) return std::nullopt;
  uint32_t wrap = 0;
  if (split != std::string_view::npos) {
    std::string_view rest = place.substr(split + 1);
    rest = rest.substr(0, rest.find(':'));
    wrap = static_cast<uint32_t>(
        parse_decimal(rest, std::numeric_limits<uint32_t>::max()).value_or(0));
  }
  const auto [row, col] = applications::cursor_in_wrapped_text(text, c, wrap);

  const scene::IntRect visible = scene::clip_rect(*area);
  std::vector<scene::IntRect> rows;
  uint16_t first_size = 0;
  bool has_first = false;
  for (const size_t i : text_nodes_in(scene, window, region)) {
    const scene::IntRect r = scene::clip_rect(scene.nodes[i]);
    if (r.x != visible.x || r.y < visible.y) continue;
    if (!has_first) {
      first_size = text_primitive(scene.nodes[i])->size;
      has_first = true;
    }
    rows.push_back(r);
  }
  Metrics m = has_first ? metrics(first_size) : Metrics{};
  std::vector<int32_t> tops;
  for (const scene::IntRect& r : rows) tops.push_back(r.y);
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  if (tops.size() >= 2) m.height = static_cast<uint32_t>(int64_t{tops[1]} - tops[0]);

  const int64_t visible_row = row < *top ? 0 : int64_t{row} - static_cast<int64_t>(*top);
  return Caret{
      area->id,
      {saturate_to<int32_t>(visible.x + int64_t{m.width} * col),
       saturate_to<int32_t>(visible.y + int64_t{m.height} * visible_row), m.width, m.height},
      line,
      column,
      offset};
}

void set_keyboard_route(const scene::Scene& scene, scene::SceneFocus& focus, std::string route,
                        std::optional<std::string> interaction, bool text_entry) {
  focus.keyboard.route = std::move(route);
  focus.keyboard.target = interaction;
  focus.keyboard.window = focus.window;
  focus.keyboard.text_entry = text_entry;
  if (interaction) {
    for (const scene::SceneNode& node : scene.nodes) {
      if (!node.interaction || *node.interaction != *interaction) continue;
      focus.node = node.id;
      if (node.semantic) {
        focus.role = node.semantic->role;
        focus.label = node.semantic->label;
      }
      break;
    }
  }
  focus.interaction = std::move(interaction);
}

}  // namespace zl::environment::desktop
