#pragma once
// The web service interface, the effects a service asks for, and the registry
// of service and application implementations by kind.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"
#include "protocol/http.hpp"

namespace zl::protocol {

// What the kernel hands a service with every call.
struct ServiceContext {
  std::string actor;    // empty at init
  std::string machine;  // the requesting machine or the callback's source node; empty at init
  std::string service_id;
  uint64_t now = 0;  // the tick
  uint64_t seed = 0;
};

namespace effect {
// Send a request on the service's behalf; the answer comes back to on_timer.
struct Http {
  HttpRequest request;
  std::string token;
  bool operator==(const Http&) const = default;
};
// Call on_timer `delay` microseconds from now with the token and the data.
struct Timer {
  std::string token;
  Json data;
  uint64_t delay = 0;
  bool operator==(const Timer&) const = default;
};
// Journal a service event at once.
struct Emit {
  std::string name;
  Json data;
  bool operator==(const Emit&) const = default;
};
}  // namespace effect

using ServiceEffect = std::variant<effect::Http, effect::Timer, effect::Emit>;

namespace effect_result {
struct Http {
  HttpExchange result;
  bool operator==(const Http&) const = default;
};
struct Timer {
  Json data;
  bool operator==(const Timer&) const = default;
};
}  // namespace effect_result

// What a callback hands back to the service that asked for the effect.
using ServiceEffectResult = std::variant<effect_result::Http, effect_result::Timer>;

// {"kind": "http", "result": exchange} or {"kind": "timer", "data": data}.
Json effect_result_to_value(const ServiceEffectResult& result);

struct ServiceReply {
  HttpResponse response;
  std::vector<ServiceEffect> effects;
};

// One web service implementation. It holds no data: every call gets the
// instance's state, which it may change in place; the kernel keeps the change
// only when the call succeeds.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view kind() const = 0;
  virtual uint32_t version() const { return 1; }
  virtual Result<Json> init(Json initial_state, const ServiceContext& context) const = 0;
  virtual Result<HttpResponse> handle(Json& state, const ServiceContext& context,
                                      const HttpRequest& request) const = 0;
  // By default: handle's answer with no effects.
  virtual Result<ServiceReply> handle_with_effects(Json& state, const ServiceContext& context,
                                                   const HttpRequest& request) const;
  // By default: no effects, state untouched.
  virtual Result<std::vector<ServiceEffect>> on_timer(Json& state, const ServiceContext& context,
                                                      const std::string& token,
                                                      const ServiceEffectResult& result) const;
};

// The answer of a service that announces its changes: after a successful
// (2xx) PUT, POST, PATCH or DELETE, in any letter case, one "<kind>.mutated"
// event {actor, path, method as sent, tick}; otherwise no effect. `path` is
// the request's path as the service reads it.
ServiceReply announce_mutation(std::string_view kind, const ServiceContext& context,
                               const HttpRequest& request, std::string path, HttpResponse response);

// A kind whose own behaviour is still to come: its state is the
// definition's initial state as given, and every request is answered 404
// with the JSON body {"error": "route not found"}.
class BareService : public Service {
 public:
  Result<Json> init(Json initial_state, const ServiceContext& context) const override;
  Result<HttpResponse> handle(Json& state, const ServiceContext& context,
                              const HttpRequest& request) const override;
};

// An application module as far as the registry knows it.
class ApplicationModule {
 public:
  virtual ~ApplicationModule() = default;
  virtual std::string_view kind() const = 0;
  virtual uint32_t version() const { return 1; }
};

struct ServiceRegistry {
  std::map<std::string, std::shared_ptr<const Service>> services;
  std::map<std::string, std::shared_ptr<const ApplicationModule>> applications;
};

}  // namespace zl::protocol

namespace zl::registry {

// Adds the service under its kind; an empty or already registered kind is
// refused ("invalid", "empty or duplicate service kind <kind>").
Result<void> register_service(protocol::ServiceRegistry& registry,
                              std::shared_ptr<const protocol::Service> service);

// The implementation registered under `kind`, or "unknown_service",
// "unregistered service <kind>".
Result<std::shared_ptr<const protocol::Service>> service(const protocol::ServiceRegistry& registry,
                                                         std::string_view kind);

// The module registered under `kind`, or "unknown_application",
// "unregistered application <kind>".
Result<std::shared_ptr<const protocol::ApplicationModule>> application(
    const protocol::ServiceRegistry& registry, std::string_view kind);

// "service:<kind>" and "app:<kind>" to each module's version.
std::map<std::string, uint32_t> module_versions(const protocol::ServiceRegistry& registry);

}  // namespace zl::registry
