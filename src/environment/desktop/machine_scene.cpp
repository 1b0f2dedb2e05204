#include "environment/desktop/machine_scene.hpp"

#include <algorithm>

#include "browser/page_view.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/composition.hpp"
#include "environment/desktop/content_targets.hpp"
#include "environment/desktop/machine_page.hpp"
#include "environment/desktop/scene_finish.hpp"
#include "environment/desktop/window_list.hpp"
#include "environment/desktop/work_area.hpp"
#include "scene/viewport.hpp"

namespace zl::environment::desktop {

namespace {

bool granted(const std::vector<std::string>& list, std::string_view name) {
  return std::ranges::find(list, name) != list.end();
}

Result<scene::Scene> page_only_scene(const EnvironmentWorld& world, const ActorSession& session,
                                     const MachineSession& ms, uint32_t width, uint32_t height) {
  scene::Scene out;
  if (ms.browser_visible) {
    out = browser::tab_scene(ms.browser, width, height);
  } else {
    const Json page =
        ZL_TRY(active_app_page(world, session.config.actor, session.focused_machine, ms));
    out = browser::layout_page(page, {}, width, height);
  }
  scene::SceneFocus focus;
  focus.keyboard.route = ms.focused_input ? "page" : "none";
  focus.keyboard.target = ms.focused_input;
  focus.keyboard.text_entry = ms.focused_input.has_value();
  focus.interaction = ms.focused_input;
  if (ms.focused_input)
    if (auto field = desktop::tab_field(ms, *ms.focused_input)) {
      // The focus names the input node by its place in the node list.
      const auto input = std::ranges::find_if(out.nodes, [&](const scene::SceneNode& node) {
        return node.interaction && *node.interaction == *ms.focused_input;
      });
      const auto caret = desktop::page_input_caret(out.nodes, std::move(*field));
      if (input != out.nodes.end() && caret) {
        focus.node = static_cast<uint64_t>(input - out.nodes.begin());
        focus.caret = scene::Caret{caret->bounds, caret->line, caret->column, caret->offset};
      }
    }
  out.focus = std::move(focus);
  seal_scene(out);
  return out;
}

}  // namespace

Result<scene::Scene> machine_scene(const EnvironmentWorld& world, std::string_view session,
                                   uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || uint64_t{width} * height > scene::k_max_viewport_pixels)
    return std::unexpected(SimError::make(ErrorCode::invalid, "invalid viewport"));
  const ActorSession* found = ZL_TRY(find_session(world, session));
  const auto& observations = found->config.observations;
  if (!granted(observations, "pixels.v1") && !granted(observations, "semantic.v1"))
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "visual observation is not permitted",
                                                 "visual_observation_not_granted"));
  const auto machine = found->machines.find(found->focused_machine);
  if (machine == found->machines.end())
    return std::unexpected(SimError::make(ErrorCode::denied, "machine unavailable"));
  const MachineSession& ms = machine->second;
  const std::optional<OsFamily> theme = desktop_theme(world, *found, found->focused_machine);
  if (!theme) return page_only_scene(world, *found, ms, width, height);
  const OsFamily family = *theme;

  WindowViews views =
      ZL_TRY(window_views(world, *found, found->focused_machine, ms, family, width, height));
  std::vector<scene::SceneWindow> windows = window_list(family, views.views);
  return compose_desktop({world, session, found->focused_machine}, ms, family, width, height,
                         views.views, std::move(windows));
}

}  // namespace zl::environment::desktop
