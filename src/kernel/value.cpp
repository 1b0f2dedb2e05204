#include "kernel/value.hpp"

#include "kernel/checkpoint_json.hpp"
#include "kernel/kernel.hpp"
#include "kernel/scheduler.hpp"

// The records' value forms are the parse of their own JSON text (described
// once, in checkpoint_json.cpp); the protocol's records keep the protocol's.

namespace zl::kernel {
namespace {

Json single(std::string_view name, Json payload) {
  Json out = Json::object();
  out[std::string(name)] = std::move(payload);
  return out;
}

}  // namespace

Json bytes_to_value(std::span<const uint8_t> bytes) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(bytes.size());
  for (uint8_t b : bytes) out.push_back(static_cast<uint64_t>(b));
  return out;
}

Json variant_text_to_value(std::string_view name, std::string_view text) {
  return single(name, Json(std::string(text)));
}

Json to_value(const SimError& error) { return protocol::error_to_value(error); }

Json to_value(const protocol::HttpRequest& request) { return protocol::request_to_value(request); }

Json to_value(const protocol::HttpResponse& response) {
  return protocol::response_to_value(response);
}

Json result_to_value(const protocol::HttpExchange& result) {
  return protocol::exchange_to_value(result);
}

Json responses_to_value(const std::map<std::string, protocol::HttpExchange>& responses) {
  return json::to_json(responses);
}

Json to_value(const network::ResolvedRequest& resolved) { return json::to_json(resolved); }

Json to_value(const ReplyTarget& reply) { return json::to_json(reply); }

Json to_value(const PendingHttp& pending) { return json::to_json(pending); }

Json to_value(const protocol::ServiceEffectResult& result) {
  return protocol::effect_result_to_value(result);
}

Json to_value(const Task& task) { return json::to_json(task); }

Json to_value(const Scheduled& entry) { return json::to_json(entry); }

Json to_value(const Scheduler& scheduler) { return json::to_json(scheduler); }

Json to_value(const Clock& clock) { return json::to_json(clock); }

Json to_value(const protocol::WorldDefinition& definition) {
  return protocol::definition_to_value(definition);
}

Json services_to_value(const std::map<std::string, ServiceInstance>& services) {
  return json::to_json(services);
}

}  // namespace zl::kernel
