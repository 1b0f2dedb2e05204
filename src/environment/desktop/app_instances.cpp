#include "environment/desktop/app_instances.hpp"

#include <string>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::desktop {

applications::AppContext application_context(const EnvironmentWorld& world, std::string_view actor,
                                             std::string_view machine, std::string_view instance) {
  return applications::AppContext{std::string(actor), std::string(machine), std::string(instance),
                                  world.kernel.state->clock.tick,
                                  world.kernel.state->determinism.seed};
}

Result<Json> launch_application_instance(const ActionContext& ctx, const Json& payload) {
  const std::string kind = ZL_TRY(environment::string_argument(payload, "kind"));
  std::string id = kind;
  if (const auto given = payload.find("instance"); given != payload.end() && given->is_string())
    id = given->get<std::string>();
  applications::AppContext context = application_context(ctx.world, ctx.actor, ctx.machine, id);
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  const auto initial = payload.find("initial");
  const Json state = initial == payload.end() ? Json() : *initial;
  ZL_TRY(applications::create_app_instance(ms->registered, ctx.world.registry.applications, kind,
                                           id, state, context));
  Json page = ZL_TRY(
      applications::instance_page(ms->registered, ctx.world.registry.applications, id, context));
  ms->custom_page = std::move(page);
  ms->active_app = id;
  ms->browser_visible = false;
  ms->focused_input.reset();
  return Json{{"instance", id}};
}

}  // namespace zl::environment::desktop
