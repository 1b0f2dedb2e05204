#pragma once
// Application module instances registered on a machine: their records, the
// module interface they are served through, and creating, driving and
// rendering them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "protocol/http.hpp"
#include "protocol/service.hpp"

namespace zl::applications {

struct AppInstance {
  std::string kind;
  uint32_t version = 0;
  Json state;
  bool operator==(const AppInstance&) const = default;
};
ZL_JSON_DECLARE(AppInstance);

// The application instances registered on one machine of a session.
struct RegisteredApplications {
  std::map<std::string, AppInstance> instances;
  bool operator==(const RegisteredApplications&) const = default;
};
ZL_JSON_DECLARE(RegisteredApplications);

// What a module is told about the call.
struct AppContext {
  std::string actor;
  std::string machine;
  std::string instance;
  uint64_t tick = 0;
  uint64_t seed = 0;
};

// An event delivered to an instance.
struct AppEvent {
  std::string kind;
  std::optional<std::string> target;
  Json data;  // null when absent
  bool operator==(const AppEvent&) const = default;
};

// One request a module hands back from `handle_event`.
namespace module_effect {
struct HttpCall { protocol::HttpRequest request; };
struct ReadFile { std::string path; };
struct WriteFile { std::string path; std::vector<uint8_t> bytes; };
struct Launch { std::string kind; };
struct JournalAppend { std::string kind; Json data; };
}  // namespace module_effect
using ModuleEffect = std::variant<module_effect::HttpCall, module_effect::ReadFile,
                                  module_effect::WriteFile, module_effect::Launch,
                                  module_effect::JournalAppend>;

// The page interface of an application module. Pages are page records
// (JSON: "version", "title", "elements", and "theme" and "lang" when set).
class AppModule : public protocol::ApplicationModule {
 public:
  virtual Result<Json> init(const Json& initial, const AppContext& context) const = 0;
  virtual Result<std::vector<ModuleEffect>> handle_event(Json& state, const AppContext& context,
                                                         const AppEvent& event) const = 0;
  virtual Result<Json> render(const Json& state, const AppContext& context) const = 0;
};

using ApplicationModules = std::map<std::string, std::shared_ptr<const protocol::ApplicationModule>>;

// Registers a new instance: empty or taken id {"invalid", "empty or duplicate
// app instance"}; the registry's lookup error; then init and a first render
// must succeed before the instance {kind, module version, state} is stored.
Result<void> create_app_instance(RegisteredApplications& registered,
                                 const ApplicationModules& modules, std::string_view kind,
                                 std::string_view id, const Json& initial,
                                 const AppContext& context);

// Delivers an event: {"not_found", "app instance"}; the lookup error;
// {"invalid", "app module version mismatch"}; handle_event and render run on
// a copy, which replaces the stored state only when both succeed.
Result<std::vector<ModuleEffect>> dispatch_app_event(RegisteredApplications& registered,
                                                     const ApplicationModules& modules,
                                                     std::string_view id, const AppContext& context,
                                                     const AppEvent& event);

// The instance's page, with the same refusals as dispatch_app_event.
Result<Json> instance_page(const RegisteredApplications& registered,
                           const ApplicationModules& modules, std::string_view id,
                           const AppContext& context);

}  // namespace zl::applications
