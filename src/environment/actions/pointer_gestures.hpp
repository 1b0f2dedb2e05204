#pragma once
// Everything a pointer action may meet before its target is routed: the
// bookkeeping of the last press, drags captured by an application or by the
// window layer, touch gestures and touch scrolling on the phone desktops,
// the secondary-button context panel, "cancel", and the cursor of "move".

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/actions/pointer_input.hpp"
#include "environment/core/context.hpp"

namespace zl::environment::actions {

// Cursor names by kind: 0 "default", 1 "text", 2 "pointer", 3 "ns-resize",
// 4 "ew-resize", 5 "nesw-resize", 6 "nwse-resize", 7 "grab", 8 "grabbing",
// 9 "crosshair"; "default" for any other kind.
std::string_view cursor_name(uint8_t kind);

// A window-part interaction id "window:<id>:<part>" split into its window
// and part; none for any other form.
std::optional<std::pair<uint64_t, std::string_view>> window_part(std::string_view interaction);

// Runs the stages between reading the input and picking the target. A value
// ends the action with that result; none passes it on to target routing
// with `action` completed (family, work area, recorded press, scene).
Result<std::optional<Json>> pointer_gestures(const ActionContext& ctx, PointerAction& action);

}  // namespace zl::environment::actions

namespace zl::environment::actions {

// Whether the window's application answers a secondary press at this part
// of its content itself (`rest` is the interaction id after "window:<id>:").
bool window_handles_context_menu(const ActionContext& ctx, uint64_t window, std::string_view rest);

}  // namespace zl::environment::actions
