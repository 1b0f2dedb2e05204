// The one place where the Python classes meet the engine: argument records,
// world construction and every engine operation the methods perform.

#include "module/engine.hpp"

#include "common/codec.hpp"
#include "environment/environment.hpp"
#include "environment/observation.hpp"
#include "environment/reset.hpp"
#include "environment/state_hash.hpp"
#include "environment/step.hpp"
#include "environment/trajectory.hpp"
#include "environment/snapshot.hpp"
#include "kernel/inspect.hpp"
#include "kernel/topology.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "render/frame_renderer.hpp"
#include "render/graphics_host.hpp"
#include "render/rasterizer.hpp"
#include "scene/geometry.hpp"
#include "scene/scene_check.hpp"
#include "scene/scene_json.hpp"
#include "scene/viewport.hpp"
#include "services/registry/registry.hpp"

namespace zl::module {

struct WorldState {
  environment::EnvironmentWorld environment;
  // Render cache: the renderer kept between renders and the scene drawn last.
  std::optional<render::FrameRenderer> renderer;
  std::optional<scene::Scene> last_scene;

  void drop_render_cache() {
    renderer.reset();
    last_scene.reset();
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

// What must be repainted to turn the frame of `before` into that of `after`:
// the whole frame when the screens differ in size, background or node
// identities; otherwise the old and the new area of every node that changed.
std::vector<scene::IntRect> damage_between(const scene::Scene& before, const scene::Scene& after) {
  const bool same_layout =
      before.width == after.width && before.height == after.height &&
      before.background == after.background && before.nodes.size() == after.nodes.size() &&
      std::ranges::equal(before.nodes, after.nodes,
                         [](const auto& a, const auto& b) { return a.id == b.id; });
  if (!same_layout) return {scene::IntRect{0, 0, after.width, after.height}};
  std::vector<scene::IntRect> damage;
  for (size_t i = 0; i < after.nodes.size(); ++i) {
    if (before.nodes[i] == after.nodes[i]) continue;
    damage.push_back(scene::clip_rect(before.nodes[i]));
    damage.push_back(scene::clip_rect(after.nodes[i]));
  }
  return damage;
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
  const std::vector<kernel::EventRecord> records = environment::trajectory(world.environment);
  // Keys in the record's own order, not the byte order of a JSON object.
  json::Writer w;
  w.begin_array();
  for (const kernel::EventRecord& record : records) {
    w.begin_object();
    w.key("sequence");
    w.u64(record.sequence);
    w.key("tick");
    w.u64(record.tick);
    w.key("kind");
    w.string(record.kind);
    w.key("machine");
    json::Codec<std::optional<std::string>>::write(w, record.machine);
    w.key("actor");
    json::Codec<std::optional<std::string>>::write(w, record.actor);
    w.key("data");
    w.value(record.data);
    w.end_object();
  }
  w.end_array();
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
  auto scene = ZL_TRY(environment::machine_scene(world.environment, session, width, height));
  return scene::scene_text(scene);
}

Result<RenderedFrame> render_frame(WorldState& world, std::string_view session, uint32_t width,
                                   uint32_t height) {
  scene::Scene scene =
      ZL_TRY(environment::machine_scene(world.environment, session, width, height));
  if (auto refused = text::prepare_scene(scene)) return fail(ErrorCode::render, refused->message());
  if (!world.renderer) world.renderer = render::ui_font();
  render::FrameRenderer& renderer = *world.renderer;
  if (!world.last_scene) {
    render::render_scene(renderer, scene);
  } else {
    const std::vector<scene::IntRect> damage = damage_between(*world.last_scene, scene);
    const bool full = !renderer.last_revision || render::check_scene(renderer) ||
                      renderer.frame.width != scene.width || renderer.frame.height != scene.height;
    if (full) {
      render::render_scene(renderer, scene);
    } else {
      render::rasterize(renderer, scene, damage);
      renderer.last_revision = scene.revision;
    }
  }
  RenderedFrame out{renderer.frame.width, renderer.frame.height, renderer.frame.pixels};
  world.last_scene = std::move(scene);
  return out;
}

}  // namespace zl::module
