#pragma once
// The "browser.v1" action family: navigation, history, tabs, clicks, forms,
// keys and scrolling in the browser of a session's machine, which is first
// brought to the front. The answer is the page the machine then shows.

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::browser {
struct BrowserState;
struct HistoryEntry;
}  // namespace zl::browser

namespace zl::environment::desktop {

// Every operation of "browser.v1" on the context's machine (which the
// envelope names too), with its own grant check ("browser interaction is not
// permitted") and refusals.
Result<Json> browser_action(const ActionContext& ctx, const environment::ActionEnvelope& envelope);

// The URL of the active tab's current entry; empty when there is none.
std::string current_page_url(const browser::BrowserState& browser);
// The active tab's current history entry, or none.
const browser::HistoryEntry* current_history_entry(const browser::BrowserState& browser);

// Whether the page holds an input of that id at the top level or inside
// forms and groups (other containers are not searched).
bool page_has_input(const Json* page, std::string_view id);
bool element_has_input(const Json& element, std::string_view id);

}  // namespace zl::environment::desktop
