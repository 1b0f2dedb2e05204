#pragma once
// The page model of what a machine shows a session right now.

#include <map>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::desktop {

// The custom page; else, with the browser showing, the active tab's current
// page (or an empty "Browser" page) with the typed values in its inputs;
// else the desktop's page when it has windows; else the "Terminal" page of
// the last command's output. Never fails, changes nothing.
Json machine_page(const environment::MachineSession& session);

// Puts typed values into the page's inputs at the top level and inside
// forms and groups; inputs inside other containers keep their own value.
void fill_page_inputs(Json& page, const std::map<std::string, std::string>& fields);

// The page that stands for what a machine session shows: the active
// application's page, else the built-in page of the session.
Result<Json> active_app_page(const EnvironmentWorld& world, std::string_view actor,
                             std::string_view machine, const MachineSession& session);

}  // namespace zl::environment::desktop
