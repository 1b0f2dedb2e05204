#include "environment/actions/wheel_scroll.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "common/arith.hpp"
#include "environment/actions/pane_offsets.hpp"
#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "scene/geometry.hpp"
#include "scene/hit_test.hpp"
#include "scene/scene.hpp"

namespace zl::environment::actions {

namespace {

constexpr std::string_view k_pane_marker = ":content:pane:";

// Where a wheel reaches: the window and the content id under the pointer.
struct WindowContent {
  uint64_t window = 0;
  std::string content;
};

std::optional<WindowContent> window_content(std::string_view interaction) {
  constexpr std::string_view prefix = "window:";
  constexpr std::string_view content = "content:";
  if (interaction.size() < prefix.size() || !interaction.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = interaction.substr(prefix.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> window = parse_window_number(rest.substr(0, colon));
  if (!window) return std::nullopt;
  const std::string_view tail = rest.substr(colon + 1);
  WindowContent found{*window, {}};
  if (tail.size() >= content.size() && tail.starts_with(content))
    found.content = std::string(tail.substr(content.size()));
  return found;
}

// Wrapping 32-bit difference, as the window layer's local coordinates take it.
int32_t wrapping_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

Result<bool> mark_scrolled(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->scrolled = true;
  return true;
}

}  // namespace

std::optional<uint64_t> parse_window_number(std::string_view text) {
  return parse_decimal(text, std::numeric_limits<uint64_t>::max());
}

std::optional<int32_t> wheel_pane_offset(const scene::ScrollArea& pane,
                                         const applications::WheelDelta& delta) {
  int32_t amount = 0;
  if (!pane.horizontal) {
    if (delta.delta_y == 0 || (delta.delta_x == 0 && delta.shift)) return std::nullopt;
    amount = delta.delta_y;
  } else {
    if (delta.delta_x == 0 && (delta.delta_y == 0 || !delta.shift)) return std::nullopt;
    // Shift turns a vertical wheel into a horizontal scroll.
    amount = delta.delta_x != 0 ? delta.delta_x : delta.delta_y;
  }
  const uint32_t viewport = pane.horizontal ? pane.bounds.width : pane.bounds.height;
  // Content longer than the offset range can address scrolls as far as the
  // range reaches.
  const int64_t limit =
      std::min<int64_t>(pane.extent > viewport ? int64_t{pane.extent} - viewport : 0,
                        std::numeric_limits<int32_t>::max());
  const int32_t next =
      static_cast<int32_t>(std::clamp<int64_t>(saturating_add(pane.offset, amount), 0, limit));
  if (next == pane.offset) return std::nullopt;
  return next;
}

Result<bool> scroll_at_point(const ActionContext& ctx, int32_t x, int32_t y, uint32_t width,
                             uint32_t height, const applications::WheelDelta& delta) {
  const scene::Scene scene = ZL_TRY(desktop::machine_scene(ctx.world, ctx.session, width, height));
  const scene::SceneNode* node = scene::node_at_point(scene, x, y);
  if (node == nullptr || !node->interaction) return false;
  const scene::IntRect box = scene::transform_bounds(node->transform, node->bounds);
  const std::optional<WindowContent> target = window_content(*node->interaction);
  if (!target) return false;

  const ActorSession* found = ZL_TRY(find_session(ctx.world, ctx.session));
  if (std::ranges::find(found->config.actions, "application.v1") == found->config.actions.end())
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "application interaction is not permitted",
                                                 "application_family_required"));
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  const applications::TextResult<bool> taken =
      applications::scroll_window(ms->desktop, target->window, target->content,
                                  wrapping_sub(x, box.x), wrapping_sub(y, box.y), delta);
  if (!taken) return fail(ErrorCode::invalid, taken.error());
  if (*taken) return mark_scrolled(ctx);

  if (delta.delta_x == 0 && delta.delta_y == 0) return false;
  for (const scene::ScrollArea* found : scene::scroll_panes_at(scene, target->window, x, y)) {
    const scene::ScrollArea& pane = *found;
    const std::optional<int32_t> next = wheel_pane_offset(pane, delta);
    if (!next) continue;
    const size_t marker = pane.target.find(k_pane_marker);
    if (marker == std::string::npos) continue;
    const std::string name = pane.target.substr(marker + k_pane_marker.size());
    const bool changed = ZL_TRY(actions::set_pane_offset(ctx, target->window, name, *next));
    if (!changed) return false;
    return mark_scrolled(ctx);
  }
  return false;
}

}  // namespace zl::environment::actions
