#pragma once
// Shell interactions on the machine as a whole: power, system switches and
// levels, virtual desktops, and clearing the focused terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "applications/text_result.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::shell {

// "shell:power:" + action: "off", "shutdown", "restart", "lock", "wake", "unlock".
Result<Json> power_action(const ActionContext& ctx, std::string_view action);
// "shell:toggle:" + switch name.
Result<Json> toggle_system_switch(const ActionContext& ctx, std::string_view name);
// "shell:set:" + name ":" + level.
Result<Json> set_system_level(const ActionContext& ctx, std::string_view rest);
// "shell:workspace:" + "new", "close", "move:<n>" or "<n>".
Result<Json> workspace_interaction(const ActionContext& ctx, std::string_view rest);
// "shell:terminal:clear".
Result<Json> clear_terminal(const ActionContext& ctx);

std::string invalid_desktop();
// The focused window with the workspace it should move to, or "no window to move".
applications::TextResult<std::pair<uint64_t, uint32_t>> window_to_move(
    std::optional<uint64_t> focused, uint32_t workspace);

}  // namespace zl::environment::shell
