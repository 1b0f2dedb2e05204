#include "environment/desktop/terminal_open.hpp"

#include "applications/app_catalog.hpp"
#include "computer/computer.hpp"
#include "computer/shell/exec.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::desktop {

Result<void> launch_application(const ActionContext& ctx, zl::shell::ExecResult& result) {
  const environment::ActorSession* found =
      ZL_TRY(environment::find_session(ctx.world, ctx.session));
  const bool granted = has_family(*found, "application.v1");
  std::vector<std::string> requests = std::move(result.open);
  result.open.clear();
  for (const std::string& request : requests) {
    if (!granted) {
      const SimError error = action_error(
          SimError::with_reason(ErrorCode::denied, "application interaction is not permitted",
                                "application_family_required"));
      result.stderr += "xdg-open: cannot open " + request + ": " + error.message + "\n";
      result.exit_code = 3;
      continue;
    }
    std::string app;
    if (request.starts_with("http://") || request.starts_with("https://") ||
        request.starts_with("file://")) {
      app = "browser";
    } else {
      const computer::Computer* computer =
          ZL_TRY(kernel::find_computer(ctx.world.kernel, ctx.machine));
      const auto metadata = computer->vfs.metadata(request, true);
      app =
          metadata && metadata->is_dir ? std::string("files") : applications::app_for_file(request);
    }
    const environment::ActionEnvelope envelope{"application.v1", "launch", ctx.machine,
                                               Json{{"kind", app}, {"argument", request}}};
    if (auto launched = run_nested_action(ctx, envelope); !launched) {
      const SimError error = action_error(std::move(launched).error());
      result.stderr +=
          "xdg-open: cannot open " + request + " with " + app + ": " + error.message + "\n";
      result.exit_code = 3;
    }
  }
  return {};
}

}  // namespace zl::environment::desktop
