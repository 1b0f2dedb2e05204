#pragma once
// Recents: the card view of the open windows while the "overview" panel is
// open, and the text one card shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::shell {

// One control of "shell:recents:<control>": "slot:<n>", "copy", "clear",
// "select", "screenshot".
Result<Json> recents_control(const ActionContext& ctx, std::string_view control);

// The text a window's card shows: a browser window's current page text, or
// the text of the page the window's content shows.
Result<std::string> recents_card_text(const ActionContext& ctx, uint64_t window);

}  // namespace zl::environment::shell
