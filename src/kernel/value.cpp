#include "kernel/value.hpp"

#include <type_traits>

#include "kernel/kernel.hpp"
#include "kernel/scheduler.hpp"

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

Json to_value(const SimError& error) {
  return protocol::error_to_value(error);
}

Json to_value(const protocol::HttpRequest& request) {
  return protocol::request_to_value(request);
}

Json to_value(const protocol::HttpResponse& response) {
  return protocol::response_to_value(response);
}

Json result_to_value(const protocol::HttpExchange& result) {
  return protocol::exchange_to_value(result);
}

Json responses_to_value(const std::map<std::string, protocol::HttpExchange>& responses) {
  Json out = Json::object();
  for (const auto& [id, result] : responses) out[id] = result_to_value(result);
  return out;
}

Json to_value(const network::ResolvedRequest& resolved) {
  Json out = Json::object();
  out["source"] = resolved.source;
  out["destination"] = resolved.destination;
  out["address"] = resolved.address;
  out["port"] = static_cast<uint64_t>(resolved.port);
  out["service_id"] = resolved.service_id;
  out["ready_at"] = static_cast<uint64_t>(resolved.ready_at);
  return out;
}

Json to_value(const ReplyTarget& reply) {
  Json out = Json::object();
  out["service"] = reply.service;
  out["token"] = reply.token;
  return out;
}

Json to_value(const PendingHttp& pending) {
  Json out = Json::object();
  out["id"] = pending.id;
  out["machine"] = pending.machine;
  out["actor"] = pending.actor;
  out["request"] = to_value(pending.request);
  out["resolved"] = to_value(pending.resolved);
  out["reply"] = pending.reply ? to_value(*pending.reply) : Json(nullptr);
  return out;
}

Json to_value(const protocol::ServiceEffectResult& result) {
  return protocol::effect_result_to_value(result);
}

Json to_value(const Task& task) {
  return std::visit(
      [](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, task::Http>) {
          return single("Http", to_value(t.pending));
        } else if constexpr (std::is_same_v<T, task::Delivery>) {
          Json body = Json::object();
          body["pending"] = to_value(t.pending);
          body["result"] = result_to_value(t.result);
          return single("Delivery", std::move(body));
        } else {
          Json body = Json::object();
          body["service"] = t.service;
          body["actor"] = t.actor;
          body["source"] = t.source;
          body["token"] = t.token;
          body["result"] = to_value(t.result);
          return single("Callback", std::move(body));
        }
      },
      task);
}

Json to_value(const Scheduled& entry) {
  Json out = Json::object();
  out["due"] = entry.due;
  out["phase"] = static_cast<uint64_t>(entry.phase);
  out["sequence"] = entry.sequence;
  out["value"] = to_value(entry.value);
  return out;
}

Json to_value(const Scheduler& scheduler) {
  Json queue = Json::object();
  for (const auto& [due, bucket] : scheduler.queue) {
    Json entries = Json::array();
    for (const Scheduled& s : bucket) entries.push_back(to_value(s));
    queue[std::to_string(due)] = std::move(entries);
  }
  Json out = Json::object();
  out["next_sequence"] = scheduler.next_sequence;
  out["queue"] = std::move(queue);
  return out;
}

Json to_value(const Clock& clock) {
  Json out = Json::object();
  out["tick"] = clock.tick;
  return out;
}

Json to_value(const protocol::WorldDefinition& definition) {
  return protocol::definition_to_value(definition);
}

Json services_to_value(const std::map<std::string, ServiceInstance>& services) {
  Json out = Json::object();
  for (const auto& [id, instance] : services) {
    Json item = Json::object();
    item["kind"] = instance.kind;
    item["seed"] = instance.seed;
    item["state"] = *instance.state;
    out[id] = std::move(item);
  }
  return out;
}

}  // namespace zl::kernel
