#include "kernel/delivery.hpp"

#include <utility>

#include "common/arith.hpp"
#include "kernel/http.hpp"
#include "kernel/journal.hpp"
#include "kernel/value.hpp"
#include "network/network.hpp"
#include "protocol/http.hpp"

namespace zl::kernel {
namespace {

// A service's answer is taken whole or not at all: too many effects, or a
// timer that would land beyond the end of time, refuses all of it.
Result<void> check_effects(const std::vector<protocol::ServiceEffect>& effects, uint64_t now) {
  if (effects.size() > k_max_service_effects) return fail(ErrorCode::budget, "too many service effects");
  for (const protocol::ServiceEffect& effect : effects) {
    const auto* timer = std::get_if<protocol::effect::Timer>(&effect);
    if (timer != nullptr && !checked_add(now, timer->delay)) {
      return fail(ErrorCode::invalid, "timer overflow");
    }
  }
  return {};
}

Result<void> schedule(Kernel& kernel, uint64_t due, uint16_t phase, Task task) {
  State& state = kernel.state.mut();
  ZL_TRY(state.scheduler.schedule(state.clock.tick, due, phase, std::move(task)));
  return {};
}

void replace_service_state(Kernel& kernel, const std::string& service_id, Json state) {
  kernel.state.mut().services.at(service_id).state = Cow<Json>(std::move(state));
}

// Runs the request through the destination service; the answer, or why
// there is none. An accepted answer's state change is already kept and its
// effects are handed back through `effects`.
protocol::HttpExchange serve(Kernel& kernel, const PendingHttp& pending,
                             std::vector<protocol::ServiceEffect>& effects) {
  const network::ResolvedRequest& resolved = pending.resolved;
  const uint64_t now = kernel.state->clock.tick;

  auto listener = network::find_listener(kernel.state->network->config.listeners,
                                         resolved.destination, resolved.address, resolved.port);
  if (!listener) return std::unexpected(network::to_sim_error(listener.error()));
  const std::optional<std::string>& owner = listener->service;
  if (!owner || *owner != resolved.service_id) {
    return std::unexpected(
        network::to_sim_error(network::NetworkError{network::NetworkError::Refused{
            "service " + resolved.service_id + " no longer owns destination listener"}}));
  }

  const auto instance = kernel.state->services.find(resolved.service_id);
  if (instance == kernel.state->services.end()) {
    return std::unexpected(SimError::make(ErrorCode::not_found, "destination service instance"));
  }
  auto impl = registry::service(kernel.registry, instance->second.kind);
  if (!impl) return std::unexpected(std::move(impl).error());

  Json state = *instance->second.state;
  const protocol::ServiceContext context{pending.actor, pending.machine, resolved.service_id, now,
                                         instance->second.seed};
  auto reply = (*impl)->handle_with_effects(state, context, pending.request);
  if (!reply) return std::unexpected(std::move(reply).error());
  if (auto checked = check_effects(reply->effects, now); !checked) {
    return std::unexpected(std::move(checked).error());
  }
  replace_service_state(kernel, resolved.service_id, std::move(state));
  effects = std::move(reply->effects);
  return std::move(reply->response);
}

}  // namespace

Result<void> deliver_http(Kernel& kernel, const PendingHttp& pending) {
  std::vector<protocol::ServiceEffect> effects;
  protocol::HttpExchange result = serve(kernel, pending, effects);
  ZL_TRY(apply_service_effects(kernel, pending.resolved.service_id, pending.actor,
                               std::move(effects)));

  const size_t traces_before = kernel.state->network->traces.size();
  uint64_t due = kernel.state->clock.tick;
  {
    State& state = kernel.state.mut();
    network::Network& net = state.network.mut();
    if (result) {
      auto back = network::route_response(net, pending.resolved, result->status, state.clock.tick);
      if (back) {
        due = *back;
      } else {
        result = std::unexpected(network::to_sim_error(back.error()));
      }
    } else {
      network::record_trace(net, state.clock.tick, pending.machine, pending.request.url,
                            "http_error", result.error().display());
    }
  }
  journal_network_events(kernel, traces_before, pending.actor);

  return schedule(kernel, due, k_phase_delivery, task::Delivery{pending, std::move(result)});
}

Result<void> deliver_answer(Kernel& kernel, const PendingHttp& pending,
                            const protocol::HttpExchange& result) {
  Json data = Json::object();
  data["id"] = pending.id;
  data["response"] = protocol::exchange_to_value(result, protocol::BodyForm::bytes);
  journal_append(kernel, "http.completed", pending.machine, pending.actor, std::move(data));

  if (!pending.reply) {
    kernel.state.mut().responses.insert_or_assign(pending.id, result);
    return {};
  }
  return schedule(
      kernel, kernel.state->clock.tick, k_phase_callback,
      task::Callback{pending.reply->service, pending.actor, pending.resolved.destination,
                     pending.reply->token, protocol::effect_result::Http{result}});
}

Result<void> run_callback(Kernel& kernel, const std::string& service, const std::string& actor,
                          const std::string& source, const std::string& token,
                          const protocol::ServiceEffectResult& result) {
  const auto instance = kernel.state->services.find(service);
  if (instance == kernel.state->services.end()) return fail(ErrorCode::not_found, "callback service");
  const auto impl = ZL_TRY(registry::service(kernel.registry, instance->second.kind));

  const uint64_t now = kernel.state->clock.tick;
  Json state = *instance->second.state;
  const protocol::ServiceContext context{actor, source, service, now, instance->second.seed};
  auto effects = impl->on_timer(state, context, token, result);
  Result<void> accepted = effects ? check_effects(*effects, now) : Result<void>();
  if (!effects || !accepted) {
    Json data = Json::object();
    data["service"] = service;
    data["token"] = token;
    data["error"] = to_value(!effects ? effects.error() : accepted.error());
    journal_append(kernel, "service.callback_failed", source, actor, std::move(data));
    return {};
  }
  replace_service_state(kernel, service, std::move(state));
  return apply_service_effects(kernel, service, actor, std::move(*effects));
}

Result<void> apply_service_effects(Kernel& kernel, std::string_view service_id,
                                   std::string_view actor,
                                   std::vector<protocol::ServiceEffect> effects) {
  const protocol::ServiceDefinition* source = nullptr;
  for (const protocol::ServiceDefinition& s : kernel.definition->services) {
    if (s.id == service_id) {
      source = &s;
      break;
    }
  }
  if (source == nullptr) return fail(ErrorCode::not_found, "effect source service");
  const std::string node = source->node;
  const std::string service(service_id);
  const std::string who(actor);

  for (protocol::ServiceEffect& effect : effects) {
    if (auto* http = std::get_if<protocol::effect::Http>(&effect)) {
      auto submitted = submit_http(kernel, node, who, std::move(http->request),
                                   ReplyTarget{service, http->token});
      if (!submitted) {
        protocol::effect_result::Http refused{
            protocol::HttpExchange(std::unexpect, std::move(submitted).error())};
        ZL_TRY(schedule(kernel, kernel.state->clock.tick, k_phase_callback,
                        task::Callback{service, who, node, http->token, std::move(refused)}));
      }
    } else if (auto* timer = std::get_if<protocol::effect::Timer>(&effect)) {
      // A delay past the end of time wraps below the clock and is refused by
      // the scheduler as a task in the past.
      ZL_TRY(schedule(kernel, kernel.state->clock.tick + timer->delay, k_phase_callback,
                      task::Callback{service, who, node, timer->token,
                                     protocol::effect_result::Timer{std::move(timer->data)}}));
    } else {
      auto& emit = std::get<protocol::effect::Emit>(effect);
      Json data = Json::object();
      data["service"] = service;
      data["name"] = emit.name;
      data["data"] = std::move(emit.data);
      journal_append(kernel, "service.emitted", node, who, std::move(data));
    }
  }
  return {};
}

}  // namespace zl::kernel
