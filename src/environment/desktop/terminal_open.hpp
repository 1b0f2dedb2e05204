#pragma once
// What a terminal command asked the desktop to open (xdg-open, gio open):
// each request becomes an application launch of the same session on the same
// machine, and a request that cannot be opened is reported on the command's
// standard error.

#include <string_view>

#include "common/error.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::shell {
struct ExecResult;
}

namespace zl::environment::desktop {

// Takes the result's `open` list and launches each entry: URLs in the
// browser, folders in the file manager, other paths in the application for
// the file. A failed entry appends "xdg-open: cannot open ..." to `stderr`
// and sets `exit_code` to 3; the others still run. Fails only when the
// session is unknown, or the machine is when a path needs it.
Result<void> launch_application(const ActionContext& ctx, zl::shell::ExecResult& result);

}  // namespace zl::environment::desktop
