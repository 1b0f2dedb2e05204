#pragma once
// The environment-level world: the kernel plus everything agent sessions
// need (the session table, the journal of recorded steps, module tables and
// the graphics host), and the session operations on it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cow.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/session.hpp"
#include "kernel/kernel.hpp"
#include "scene/scene.hpp"

namespace zl::render {
class GraphicsHost;
}

namespace zl::environment {

struct EnvironmentWorld;

// A module that adds an action family or an observation channel.
struct InterfaceModule {
  uint32_t version = 1;
  // The value of an observation channel served by the module.
  std::function<Result<Json>(const EnvironmentWorld&, const ActorSession&)> observe;
};

struct EnvironmentWorld {
  kernel::Kernel kernel;
  Cow<std::map<std::string, ActorSession>> sessions;
  Cow<Journal> journal;
  uint64_t next_session = 0;
  std::map<std::string, InterfaceModule> action_modules;
  std::map<std::string, InterfaceModule> observation_modules;
  protocol::ServiceRegistry registry;
  std::shared_ptr<render::GraphicsHost> graphics;
  bool verify_steps = false;
};

// A fresh world around a built kernel: no sessions, an empty journal, the
// counter at 0, empty module tables and registry, no graphics host.
EnvironmentWorld wrap_kernel(kernel::Kernel kernel);

// "action:<name>" and "observation:<name>" to each interface module's version.
std::map<std::string, uint32_t> interface_module_versions(const EnvironmentWorld& world);

Result<std::string> open_session(EnvironmentWorld& world, const EnvironmentConfig& config);
Result<const ActorSession*> find_session(const EnvironmentWorld& world, std::string_view id);
MachineSession new_machine_session(const EnvironmentWorld& world, const std::string& machine);

// The desktop family a session's machine shows (0 macOS, 1 Windows, 2 Ubuntu,
// 3 iOS, 4 Android), or none; only sessions granted "application.v1" get one.
std::optional<uint8_t> desktop_theme(const EnvironmentWorld& world, const ActorSession& session,
                                     std::string_view machine);
// Records each machine's desktop family and creates the family's standard
// home folders and the trash folder that the machine lacks.
Result<void> create_home_folders(EnvironmentWorld& world, std::string_view session);

Result<scene::Scene> machine_scene(const EnvironmentWorld& world, std::string_view session,
                                   uint32_t width, uint32_t height);

}  // namespace zl::environment

namespace zl::desktop_extensions {


}  // namespace zl::desktop_extensions
