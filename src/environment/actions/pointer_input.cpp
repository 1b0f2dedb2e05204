#include "environment/actions/pointer_input.hpp"

#include <algorithm>
#include <vector>

#include "applications/app_catalog.hpp"
#include "applications/window_input.hpp"
#include "environment/actions/pointer_gestures.hpp"
#include "environment/actions/pointer_routing.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/payload.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_focus.hpp"

namespace zl::environment::actions {

namespace {

const Json* member(const Json& payload, std::string_view key) {
  if (!payload.is_object()) return nullptr;
  const auto found = payload.find(std::string(key));
  return found == payload.end() ? nullptr : &*found;
}

}  // namespace

Result<uint8_t> pointer_modifiers(const Json& payload) {
  const Json* list = member(payload, "modifiers");
  if (list == nullptr || list->is_null()) return uint8_t{0};
  if (!list->is_array()) return fail(ErrorCode::invalid, "modifiers are a list of key names");
  std::vector<std::string> names;
  for (const Json& name : *list) {
    if (!name.is_string()) return fail(ErrorCode::invalid, "modifiers are key names");
    names.push_back(name.get<std::string>());
  }
  const applications::TextResult<uint8_t> bits = applications::parse_modifiers(names);
  if (!bits) return fail(ErrorCode::invalid, bits.error());
  return *bits;
}

uint8_t pointer_button(const Json& payload) {
  const Json* button = member(payload, "button");
  if (button == nullptr) return 0;
  const std::optional<uint64_t> value = environment::unsigned_argument(*button);
  return value ? static_cast<uint8_t>(std::min<uint64_t>(*value, 2)) : 0;
}

Result<PointerAction> read_pointer_input(const ActionContext& ctx, std::string_view op,
                                         const Json& payload) {
  PointerAction action;
  action.op = op;
  action.payload = &payload;
  action.x = ZL_TRY(environment::required_integer_argument(payload, "x"));
  action.y = ZL_TRY(environment::required_integer_argument(payload, "y"));
  const desktop::Viewport viewport = ZL_TRY(desktop::viewport_argument(ctx, payload));
  action.width = viewport.width;
  action.height = viewport.height;
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->pointer_position = std::pair{action.x, action.y};
  ZL_TRY(desktop::viewport_from_payload(ctx, payload, action.width, action.height));
  const uint8_t modifiers = ZL_TRY(pointer_modifiers(payload));
  ms = ZL_TRY(ctx.machine_session());
  ms->desktop.pointer_modifiers = modifiers;
  ms->desktop.pointer_button = pointer_button(payload);
  return action;
}

Result<Json> wheel_action(const ActionContext& ctx, const Json& payload) {
  const int32_t x = ZL_TRY(environment::required_integer_argument(payload, "x"));
  const int32_t y = ZL_TRY(environment::required_integer_argument(payload, "y"));
  const desktop::Viewport viewport = ZL_TRY(desktop::viewport_argument(ctx, payload));
  applications::WheelDelta delta;
  delta.delta_x = static_cast<int32_t>(environment::payload_delta(payload, "delta_x"));
  delta.delta_y = static_cast<int32_t>(environment::payload_delta(payload, "delta_y"));
  // The wheel reads modifiers leniently: entries that are not names are skipped.
  delta.shift = environment::read_modifiers(payload, "shift");
  delta.ctrl = environment::read_modifiers(payload, "ctrl") ||
               environment::read_modifiers(payload, "control") ||
               environment::read_modifiers(payload, "meta");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->pointer_position = std::pair{x, y};
  ZL_TRY(desktop::viewport_from_payload(ctx, payload, viewport.width, viewport.height));
  const bool handled = ZL_TRY(scroll_at_point(ctx, x, y, viewport.width, viewport.height, delta));
  return Json{{"handled", handled}};
}

// Becomes the interpreter's "pointer.v1" entry at integration.
Result<Json> pointer_action(const ActionContext& ctx, const ActionEnvelope& envelope) {
  const std::string_view op = envelope.op;
  if (op == "wheel") return wheel_action(ctx, envelope.payload);
  constexpr std::string_view k_ops[] = {"down", "up", "move", "click", "double_click", "cancel"};
  if (std::ranges::find(k_ops, op) == std::end(k_ops))
    return std::unexpected(SimError::with_reason(ErrorCode::invalid, "unsupported action operation",
                                                 "unsupported_operation"));
  PointerAction action = ZL_TRY(read_pointer_input(ctx, op, envelope.payload));
  const std::optional<Json> ended = ZL_TRY(pointer_gestures(ctx, action));
  if (ended) return *ended;
  return route_pointer_target(ctx, action);
}

}  // namespace zl::environment::actions
