#include "protocol/service.hpp"

#include <type_traits>
#include <utility>

namespace zl::protocol {

Json effect_result_to_value(const ServiceEffectResult& result) {
  Json out = Json::object();
  if (const auto* http = std::get_if<effect_result::Http>(&result)) {
    out["kind"] = "http";
    out["result"] = exchange_to_value(http->result);
  } else {
    out["kind"] = "timer";
    out["data"] = std::get<effect_result::Timer>(result).data;
  }
  return out;
}

Result<ServiceReply> Service::handle_with_effects(Json& state, const ServiceContext& context,
                                                  const HttpRequest& request) const {
  HttpResponse response = ZL_TRY(handle(state, context, request));
  return ServiceReply{std::move(response), {}};
}

Result<std::vector<ServiceEffect>> Service::on_timer(Json&, const ServiceContext&,
                                                     const std::string&,
                                                     const ServiceEffectResult&) const {
  return std::vector<ServiceEffect>{};
}

}  // namespace zl::protocol

namespace zl::registry {

Result<void> register_service(protocol::ServiceRegistry& registry,
                              std::shared_ptr<const protocol::Service> service) {
  if (!service) panic("register_service: no service object");
  std::string kind(service->kind());
  if (kind.empty() || registry.services.contains(kind))
    return fail(ErrorCode::invalid, "empty or duplicate service kind " + kind);
  registry.services.emplace(std::move(kind), std::move(service));
  return {};
}

Result<std::shared_ptr<const protocol::Service>> service(const protocol::ServiceRegistry& registry,
                                                         std::string_view kind) {
  const auto it = registry.services.find(std::string(kind));
  if (it == registry.services.end())
    return fail(ErrorCode::unknown_service, "unregistered service " + std::string(kind));
  return it->second;
}

Result<std::shared_ptr<const protocol::ApplicationModule>> application(
    const protocol::ServiceRegistry& registry, std::string_view kind) {
  const auto it = registry.applications.find(std::string(kind));
  if (it == registry.applications.end())
    return fail(ErrorCode::unknown_application, "unregistered application " + std::string(kind));
  return it->second;
}

std::map<std::string, uint32_t> module_versions(const protocol::ServiceRegistry& registry) {
  std::map<std::string, uint32_t> out;
  for (const auto& [kind, service] : registry.services)
    out.insert_or_assign("service:" + kind, service->version());
  for (const auto& [kind, module] : registry.applications)
    out.insert_or_assign("app:" + kind, module->version());
  return out;
}

}  // namespace zl::registry
