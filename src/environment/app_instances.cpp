#include "environment/app_instances.hpp"

#include <string>

#include "environment/action_errors.hpp"
#include "environment/environment.hpp"

namespace zl::environment {

applications::AppContext application_context(const EnvironmentWorld& world, std::string_view actor,
                                             std::string_view machine, std::string_view instance) {
  return applications::AppContext{std::string(actor), std::string(machine), std::string(instance),
                                  world.kernel.state->clock.tick,
                                  world.kernel.state->determinism.seed};
}

Result<Json> launch_application_instance(EnvironmentWorld& world, std::string_view session,
                                         std::string_view machine, std::string_view actor,
                                         const Json& payload) {
  const std::string kind = ZL_TRY(desktop_extensions::string_argument(payload, "kind"));
  std::string id = kind;
  if (const auto given = payload.find("instance"); given != payload.end() && given->is_string())
    id = given->get<std::string>();
  applications::AppContext context = application_context(world, actor, machine, id);
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  const auto initial = payload.find("initial");
  const Json state = initial == payload.end() ? Json() : *initial;
  ZL_TRY(applications::create_app_instance(ms->registered, world.registry.applications, kind, id,
                                           state, context));
  Json page =
      ZL_TRY(applications::instance_page(ms->registered, world.registry.applications, id, context));
  ms->custom_page = std::move(page);
  ms->active_app = id;
  ms->browser_visible = false;
  ms->focused_input.reset();
  return Json{{"instance", id}};
}

}  // namespace zl::environment
