#include "protocol/service.hpp"

#include <type_traits>
#include <utility>

#include "common/ascii.hpp"
#include "common/json_writer.hpp"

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

ServiceReply announce_mutation(std::string_view kind, const ServiceContext& context,
                               const HttpRequest& request, std::string path,
                               HttpResponse response) {
  ServiceReply reply{std::move(response), {}};
  const std::string method = ascii_upper(request.method);
  const bool mutating =
      method == "PUT" || method == "POST" || method == "PATCH" || method == "DELETE";
  if (!mutating || reply.response.status < 200 || reply.response.status > 299) return reply;
  Json data = Json::object();
  data["actor"] = context.actor;
  data["path"] = std::move(path);
  data["method"] = request.method;
  data["tick"] = context.now;
  reply.effects.push_back(effect::Emit{std::string(kind) + ".mutated", std::move(data)});
  return reply;
}

Result<Json> BareService::init(Json initial_state, const ServiceContext&) const {
  return initial_state;
}

Result<HttpResponse> BareService::handle(Json&, const ServiceContext&, const HttpRequest&) const {
  Json error = Json::object();
  error["error"] = "route not found";
  const std::string body = json::to_text(error);
  return HttpResponse{404, {{"content-type", "application/json"}}, {body.begin(), body.end()}};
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
