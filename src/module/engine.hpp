#pragma once
// The engine operations the Python classes perform, in one narrow interface.
//
// The classes never see engine types: arguments are read from JSON text into
// opaque records here, each operation runs on the opaque world state while the
// caller holds the world lock, and results come back as JSON text, texts or
// pixels. engine.cpp is the only file that includes the engine libraries.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json_reader.hpp"

namespace zl::module {

// Everything one world cell guards: the environment-level world and the
// render caches (renderer and last scene).
struct WorldState;
// An environment snapshot record; never changed once made.
struct SnapshotRecord;

// Arguments read from JSON text before the world is locked.
struct DefinitionArg;  // WorldDefinition
struct ConfigArg;      // EnvironmentConfig
struct ActionsArg;     // sequence of ActionEnvelope
struct ComputerArg;    // ComputerDefinition
struct NodeArg;        // NetworkNode
struct LinksArg;       // sequence of NetworkLink

template <class T>
using Arg = std::expected<std::shared_ptr<const T>, json::ReadError>;

Arg<DefinitionArg> read_definition(std::string_view text);
Arg<ConfigArg> read_config(std::string_view text);
Arg<ActionsArg> read_actions(std::string_view text);
Arg<ComputerArg> read_computer(std::string_view text);
Arg<NodeArg> read_node(std::string_view text);
Arg<LinksArg> read_links(std::string_view text);

struct RenderedFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  // Shared with the world's render cache, which never writes pixels a
  // caller still holds.
  std::shared_ptr<const std::vector<uint8_t>> rgba;
};

// Construction: registry, kernel, environment world, graphics host; render
// caches absent. Needs no lock: nobody else can reach the new state yet.
Result<std::shared_ptr<WorldState>> build_world(const DefinitionArg& definition, uint64_t seed);

// Everything below runs with the world lock held and never calls into the
// interpreter. Operations that replace world state drop the render caches
// themselves, and only when they succeed.

// Sessions and persistence.
Result<std::string> open_session(WorldState& world, const ConfigArg& config);  // the new id
Result<void> find_session(WorldState& world, std::string_view id);
std::shared_ptr<const SnapshotRecord> snapshot(WorldState& world);
Result<void> restore(WorldState& world, const SnapshotRecord& record);
Result<std::shared_ptr<WorldState>> fork(WorldState& world, const SnapshotRecord& record);
Result<void> reset(WorldState& world, uint64_t seed);
Result<std::string> export_snapshot(WorldState& world);
Result<void> import_snapshot(WorldState& world, std::string_view text);
Result<std::string> state_hash(WorldState& world);

// Definition, topology and inspection; results as compact JSON text.
Result<std::string> definition_json(WorldState& world);
Result<std::string> trajectory_json(WorldState& world);
Result<void> add_computer(WorldState& world, const ComputerArg& computer, const NodeArg& node,
                          const LinksArg& links);
Result<void> remove_computer(WorldState& world, std::string_view id);
Result<std::string> inspect_json(WorldState& world);

// Session step and observation; results as compact JSON text.
Result<std::string> step_json(WorldState& world, std::string_view session,
                              const ActionsArg& actions);
Result<std::string> observe_json(WorldState& world, std::string_view session);
Result<std::string> scene_json(WorldState& world, std::string_view session, uint32_t width,
                               uint32_t height);
Result<RenderedFrame> render_frame(WorldState& world, std::string_view session, uint32_t width,
                                   uint32_t height);

}  // namespace zl::module
