#pragma once
// The "pointer.v1" family: what every pointer action reads from its payload
// and stores in the machine session before it is routed, the wheel, and the
// order of the stages a press, release, move, click or cancel goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applications/window.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/session.hpp"
#include "scene/scene.hpp"

namespace zl::environment {

struct EnvironmentWorld;

// One press-like pointer action as the stages see it.
struct PointerAction {
  std::string_view op;  // "down", "up", "move", "click", "double_click", "cancel"
  const Json* payload = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;  // the viewport of this action
  uint32_t height = 0;
  uint8_t family = 255;          // desktop family code, 255 for none
  applications::Rect work_area;  // where windows may lie
  // The press recorded by an earlier "down", taken by "up".
  std::optional<std::pair<std::string, Rect>> press;
  // Built by the scene stage for target picking.
  std::optional<scene::Scene> scene;
};

// Modifier names to their bits: ctrl/control 1, alt/option 2, shift 4,
// meta/cmd/super/command 8.
Result<uint8_t> pointer_modifiers(const Json& payload);

// The payload's `button`, capped at 2; 0 when absent or not an unsigned integer.
uint8_t pointer_button(const Json& payload);

// Reads x, y and the viewport, stores the pointer position, the viewport
// (when the payload gives both sides), the modifiers and the button.
Result<PointerAction> read_pointer_input(EnvironmentWorld& world, std::string_view session,
                                         std::string_view machine, std::string_view op,
                                         const Json& payload);

// "wheel": scrolls at the point; answers {"handled": bool}.
Result<Json> wheel_action(EnvironmentWorld& world, std::string_view session,
                          std::string_view machine, const Json& payload);

// The whole "pointer.v1" family; becomes the interpreter's pointer entry.
Result<Json> pointer_action(EnvironmentWorld& world, std::string_view session,
                                 std::string_view actor, const ActionEnvelope& envelope);

}  // namespace zl::environment

namespace zl::desktop_extensions {


}  // namespace zl::desktop_extensions
