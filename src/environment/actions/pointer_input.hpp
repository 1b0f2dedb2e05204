#pragma once
// The "pointer.v1" family: what every pointer action reads from its payload
// and stores in the machine session before it is routed, the wheel, and the
// order of the stages a press, release, move, click or cancel goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applications/app_catalog.hpp"
#include "applications/window.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"
#include "scene/scene.hpp"

namespace zl::environment::actions {

// One press-like pointer action as the stages see it.
struct PointerAction {
  std::string_view op;  // "down", "up", "move", "click", "double_click", "cancel"
  const Json* payload = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;  // the viewport of this action
  uint32_t height = 0;
  std::optional<applications::OsFamily> family;  // none without a desktop
  applications::Rect work_area;                  // where windows may lie
  // The press recorded by an earlier "down", taken by "up".
  std::optional<std::pair<std::string, Rect>> press;
  // Built by the scene stage for target picking.
  std::optional<scene::Scene> scene;

  // A phone desktop: touch gestures, activation on a single tap.
  bool phone() const { return family && applications::is_mobile(*family); }
};

// Modifier names to their bits: ctrl/control 1, alt/option 2, shift 4,
// meta/cmd/super/command 8.
Result<uint8_t> pointer_modifiers(const Json& payload);

// The payload's `button`, capped at 2; 0 when absent or not an unsigned integer.
uint8_t pointer_button(const Json& payload);

// Reads x, y and the viewport, stores the pointer position, the viewport
// (when the payload gives both sides), the modifiers and the button.
Result<PointerAction> read_pointer_input(const ActionContext& ctx, std::string_view op,
                                         const Json& payload);

// "wheel": scrolls at the point; answers {"handled": bool}.
Result<Json> wheel_action(const ActionContext& ctx, const Json& payload);

// The whole "pointer.v1" family; becomes the interpreter's pointer entry.
Result<Json> pointer_action(const ActionContext& ctx, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
