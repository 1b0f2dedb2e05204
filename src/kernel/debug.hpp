#pragma once
// Debugger requests from the desktop's code editor, forwarded to a machine's
// debug sessions. Every request is journalled before anything else happens,
// so the journal shows it whether or not it succeeds.

#include <string_view>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "computer/debugger.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// The data of a "debug.request" record: "request" and the request's fields.
Json debug_request_to_value(const debugger::DebugRequest& request);

// The debugger's failures come back with code "invalid" and its text.
Result<debugger::DebugAnswer> debug_request(Kernel& kernel, std::string_view machine,
                                            std::string_view actor,
                                            const debugger::DebugRequest& request);

}  // namespace zl::kernel
