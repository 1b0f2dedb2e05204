#pragma once
// Recents: the card view of the open windows while the "overview" panel is
// open, and the text one card shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"

namespace zl::environment {
struct EnvironmentWorld;
}

namespace zl::desktop_extensions {

// One control of "shell:recents:<control>": "slot:<n>", "copy", "clear",
// "select", "screenshot".
Result<Json> recents_control(environment::EnvironmentWorld& world, std::string_view session,
                             std::string_view machine, std::string_view actor,
                             std::string_view control);

// The text a window's card shows: a browser window's current page text, or
// the text of the page the window's content shows.
Result<std::string> recents_card_text(environment::EnvironmentWorld& world,
                                      std::string_view session, std::string_view machine,
                                      uint64_t window);

}  // namespace zl::desktop_extensions
