// The one place where the Python classes meet the engine: argument records,
// world construction and every engine operation the methods perform.

#include "module/engine.hpp"

#include <functional>
#include <map>

#include "common/codec.hpp"
#include "environment/core/snapshot.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/core/trajectory.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/world/observation.hpp"
#include "environment/world/reset.hpp"
#include "environment/world/sessions.hpp"
#include "environment/world/step.hpp"
#include "kernel/inspect.hpp"
#include "kernel/topology.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "render/frame_renderer.hpp"
#include "render/graphics_host.hpp"
#include "render/rasterizer.hpp"
#include "render/render_entry.hpp"
#include "scene/geometry.hpp"
#include "scene/scene_json.hpp"
#include "scene/viewport.hpp"
#include "services/registry/registry.hpp"

namespace zl::module {

struct WorldState {
  environment::EnvironmentWorld environment;
  // Render cache, never part of the world's state: the renderer with its
  // glyph and image caches, shared by the sessions, and one frame target per
  // session, so each session's unchanged picture costs nothing to render
  // again. A fork starts with none of it.
  std::optional<render::FrameRenderer> renderer;
  struct SessionFrame {
    render::FrameTarget target;
    // The pixels last handed out. Reused for the next render once the
    // caller has let go of them, and handed out again as they are while
    // the picture has not changed.
    std::shared_ptr<std::vector<uint8_t>> out;
    bool out_current = false;
  };
  std::map<std::string, SessionFrame, std::less<>> targets;

  void drop_render_cache() {
    renderer.reset();
    targets.clear();
  }
};

struct SnapshotRecord {
  environment::Snapshot value;
};
struct DefinitionArg {
  protocol::WorldDefinition value;
};
struct ConfigArg {
  environment::EnvironmentConfig value;
};
struct ActionsArg {
  std::vector<environment::ActionEnvelope> value;
};
struct ComputerArg {
  protocol::ComputerDefinition value;
};
struct NodeArg {
  protocol::NetworkNode value;
};
struct LinksArg {
  std::vector<protocol::NetworkLink> value;
};

namespace {

template <class Out, class In>
Arg<Out> read_as(std::string_view text) {
  auto value = json::read_text<In>(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::make_shared<const Out>(Out{std::move(*value)});
}

}  // namespace

Arg<DefinitionArg> read_definition(std::string_view text) {
  return read_as<DefinitionArg, protocol::WorldDefinition>(text);
}
Arg<ConfigArg> read_config(std::string_view text) {
  return read_as<ConfigArg, environment::EnvironmentConfig>(text);
}
Arg<ActionsArg> read_actions(std::string_view text) {
  return read_as<ActionsArg, std::vector<environment::ActionEnvelope>>(text);
}
Arg<ComputerArg> read_computer(std::string_view text) {
  return read_as<ComputerArg, protocol::ComputerDefinition>(text);
}
Arg<NodeArg> read_node(std::string_view text) {
  return read_as<NodeArg, protocol::NetworkNode>(text);
}
Arg<LinksArg> read_links(std::string_view text) {
  return read_as<LinksArg, std::vector<protocol::NetworkLink>>(text);
}

Result<std::shared_ptr<WorldState>> build_world(const DefinitionArg& definition, uint64_t seed) {
  protocol::ServiceRegistry registry;
  ZL_TRY(registry::build(registry));
  // The kernel gets its own copy of the tables; the implementations are shared.
  kernel::Kernel k = ZL_TRY(kernel::build_world(definition.value, seed, registry));
  auto state = std::make_shared<WorldState>();
  state->environment = environment::wrap_kernel(std::move(k));
  state->environment.registry = std::move(registry);
  state->environment.graphics = render::make_graphics_host();
  return state;
}

Result<std::string> open_session(WorldState& world, const ConfigArg& config) {
  return environment::open_session(world.environment, config.value);
}

Result<void> find_session(WorldState& world, std::string_view id) {
  ZL_TRY(environment::find_session(world.environment, id));
  return {};
}

std::shared_ptr<const SnapshotRecord> snapshot(WorldState& world) {
  return std::make_shared<const SnapshotRecord>(
      SnapshotRecord{environment::snapshot(world.environment)});
}

Result<void> restore(WorldState& world, const SnapshotRecord& record) {
  ZL_TRY(environment::restore(world.environment, record.value));
  world.drop_render_cache();
  return {};
}

Result<std::shared_ptr<WorldState>> fork(WorldState& world, const SnapshotRecord& record) {
  auto state = std::make_shared<WorldState>();
  state->environment = ZL_TRY(environment::fork(world.environment, record.value));
  state->environment.graphics = render::make_graphics_host();
  return state;
}

Result<void> reset(WorldState& world, uint64_t seed) {
  ZL_TRY(environment::reset(world.environment, seed));
  world.drop_render_cache();
  return {};
}

Result<std::string> export_snapshot(WorldState& world) {
  return environment::export_snapshot(world.environment);
}

Result<void> import_snapshot(WorldState& world, std::string_view text) {
  ZL_TRY(environment::import_snapshot(world.environment, text));
  world.drop_render_cache();
  return {};
}

Result<std::string> state_hash(WorldState& world) {
  return environment::state_hash(world.environment);
}

Result<std::string> definition_json(WorldState& world) {
  return protocol::write_definition(*world.environment.kernel.definition);
}

Result<std::string> trajectory_json(WorldState& world) {
  json::Writer w;
  environment::write_trajectory(w, world.environment);
  return w.take();
}

Result<void> add_computer(WorldState& world, const ComputerArg& computer, const NodeArg& node,
                          const LinksArg& links) {
  ZL_TRY(kernel::add_computer(world.environment.kernel, computer.value, node.value, links.value));
  world.drop_render_cache();
  return {};
}

Result<void> remove_computer(WorldState& world, std::string_view id) {
  ZL_TRY(kernel::remove_computer(world.environment.kernel, id));
  environment::remove_computer(world.environment);
  world.drop_render_cache();
  return {};
}

Result<std::string> inspect_json(WorldState& world) {
  return json::to_text(kernel::inspect(world.environment.kernel));
}

Result<std::string> step_json(WorldState& world, std::string_view session,
                              const ActionsArg& actions) {
  auto result = ZL_TRY(environment::step(world.environment, session, actions.value));
  return environment::step_result_text(result);
}

Result<std::string> observe_json(WorldState& world, std::string_view session) {
  auto observation = ZL_TRY(environment::observe(world.environment, session));
  return environment::observation_text(observation);
}

Result<std::string> scene_json(WorldState& world, std::string_view session, uint32_t width,
                               uint32_t height) {
  auto scene =
      ZL_TRY(environment::desktop::machine_scene(world.environment, session, width, height));
  return scene::scene_text(scene);
}

Result<RenderedFrame> render_frame(WorldState& world, std::string_view session, uint32_t width,
                                   uint32_t height) {
  scene::Scene scene =
      ZL_TRY(environment::desktop::machine_scene(world.environment, session, width, height));
  if (auto checked = render::check_scene(scene); !checked)
    return fail(ErrorCode::render, checked.error().message());
  if (!world.renderer) world.renderer = render::ui_font();
  auto found = world.targets.find(session);
  if (found == world.targets.end())
    found = world.targets.emplace(std::string(session), WorldState::SessionFrame{}).first;
  WorldState::SessionFrame& kept = found->second;
  const render::FrameUpdate update = render::draw_frame(*world.renderer, kept.target, scene);
  const render::RgbaFrame& frame = kept.target.frame;
  if (!kept.out || kept.out.use_count() != 1) {
    // Still read by an earlier caller: never written again.
    kept.out = std::make_shared<std::vector<uint8_t>>();
    kept.out_current = false;
  }
  if (update != render::FrameUpdate::unchanged || !kept.out_current) {
    kept.out->assign(frame.pixels.begin(), frame.pixels.end());
    kept.out_current = true;
  }
  return RenderedFrame{frame.width, frame.height, kept.out};
}

}  // namespace zl::module
