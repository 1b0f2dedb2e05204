#pragma once
// The page model of what a machine shows a session right now.

#include <map>
#include <string>

#include "common/json.hpp"

namespace zl::environment {
struct MachineSession;
}

namespace zl::desktop_extensions {

// The custom page; else, with the browser showing, the active tab's current
// page (or an empty "Browser" page) with the typed values in its inputs;
// else the desktop's page when it has windows; else the "Terminal" page of
// the last command's output. Never fails, changes nothing.
Json machine_page(const environment::MachineSession& session);

// Puts typed values into the page's inputs at the top level and inside
// forms and groups; inputs inside other containers keep their own value.
void fill_page_inputs(Json& page, const std::map<std::string, std::string>& fields);

}  // namespace zl::desktop_extensions
