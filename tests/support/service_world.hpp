#pragma once
// A small world for the HTTP, delivery and run tests: two computers, one
// bare network node, and two services of a scriptable kind whose requests
// say, in headers, what the service is to do.
//
//   pc (10.0.0.1) --100us-- cloud (10.0.0.9, service "web", web.test)
//   pc            --10us--- srv   (10.0.0.2, computer "box", service "api", api.test)
//   cloud         --50us--- srv

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/journal.hpp"
#include "kernel/kernel.hpp"
#include "kernel/world.hpp"
#include "protocol/service.hpp"
#include "tests/support/two_computers.hpp"

namespace zl::kernel::testing {

// Request headers it understands:
//   x-fail: <message>     refuse with "service_failed"
//   x-emit: <n>           ask for n Emit effects "e0".."e<n-1>"
//   x-timer: <delay>      ask for a timer, token from x-token (default "timer")
//   x-fetch: <url>        ask for a GET of url, token "fetch"
// Callback tokens: "fail" refuses; "spawn" asks for one "spawned" timer at
// once; "again" asks for another "again" timer at once and "quiet" does
// nothing, both without logging (cheap enough to run by the hundred
// thousand). Other calls are logged in the state: "hits" counts requests,
// "log" lists callbacks.
class ScriptedService : public protocol::Service {
 public:
  std::string_view kind() const override { return "scripted"; }
  Result<Json> init(Json, const protocol::ServiceContext&) const override {
    return Json{{"hits", 0u}, {"log", Json::array()}};
  }
  Result<protocol::HttpResponse> handle(Json&, const protocol::ServiceContext&,
                                        const protocol::HttpRequest&) const override {
    return fail(ErrorCode::unused, "handle_with_effects is the entry point");
  }
  Result<protocol::ServiceReply> handle_with_effects(
      Json& state, const protocol::ServiceContext& ctx,
      const protocol::HttpRequest& request) const override {
    state["hits"] = state["hits"].get<uint64_t>() + 1;
    const auto& h = request.headers;
    if (h.contains("x-fail")) return fail(ErrorCode::service_failed, h.at("x-fail"));
    protocol::ServiceReply reply;
    reply.response.status = 200;
    reply.response.headers["x-service"] = ctx.service_id;
    reply.response.body = request.body;
    if (h.contains("x-emit")) {
      const uint64_t n = std::stoull(h.at("x-emit"));
      for (uint64_t i = 0; i < n; ++i)
        reply.effects.push_back(protocol::effect::Emit{"e" + std::to_string(i), Json(i)});
    }
    if (h.contains("x-timer")) {
      const std::string token = h.contains("x-token") ? h.at("x-token") : "timer";
      reply.effects.push_back(
          protocol::effect::Timer{token, Json{{"set_at", ctx.now}}, std::stoull(h.at("x-timer"))});
    }
    if (h.contains("x-fetch")) {
      reply.effects.push_back(
          protocol::effect::Http{protocol::HttpRequest{"GET", h.at("x-fetch"), {}, {}}, "fetch"});
    }
    return reply;
  }
  Result<std::vector<protocol::ServiceEffect>> on_timer(
      Json& state, const protocol::ServiceContext& ctx, const std::string& token,
      const protocol::ServiceEffectResult& result) const override {
    if (token == "again")
      return std::vector<protocol::ServiceEffect>{
          protocol::effect::Timer{"again", Json(nullptr), 0}};
    if (token == "quiet") return std::vector<protocol::ServiceEffect>{};
    state["log"].push_back(Json{{"token", token},
                                {"machine", ctx.machine},
                                {"actor", ctx.actor},
                                {"now", ctx.now},
                                {"result", protocol::effect_result_to_value(result)}});
    if (token == "fail") return fail(ErrorCode::callback_failed, "refused " + token);
    std::vector<protocol::ServiceEffect> effects;
    if (token == "spawn") effects.push_back(protocol::effect::Timer{"spawned", Json(nullptr), 0});
    return effects;
  }
};

inline protocol::ServiceDefinition scripted_service(std::string id, std::string node,
                                                    std::string domain) {
  protocol::ServiceDefinition s;
  s.id = std::move(id);
  s.kind = "scripted";
  s.node = std::move(node);
  s.domains = {std::move(domain)};
  s.port = 80;
  s.tls = false;
  return s;
}

inline protocol::WorldDefinition service_world_definition() {
  protocol::WorldDefinition d = two_computer_definition("services");
  d.network.nodes.push_back(protocol::NetworkNode{"cloud", "10.0.0.9", protocol::NodeZone::local});
  auto link = [](std::string a, std::string b, uint64_t latency) {
    protocol::NetworkLink l;
    l.from = std::move(a);
    l.to = std::move(b);
    l.bidirectional = true;
    l.latency_us = latency;
    return l;
  };
  d.network.links = {link("pc", "cloud", 100), link("pc", "srv", 10), link("cloud", "srv", 50)};
  d.services.push_back(scripted_service("web", "cloud", "web.test"));
  d.services.push_back(scripted_service("api", "srv", "api.test"));
  return d;
}

inline Kernel service_world() {
  protocol::ServiceRegistry registry;
  registry.services["scripted"] = std::make_shared<ScriptedService>();
  auto k = build_world(service_world_definition(), 7, std::move(registry));
  if (!k) ADD_FAILURE() << k.error().display();
  return std::move(*k);
}

inline protocol::HttpRequest get(std::string url, std::map<std::string, std::string> headers = {}) {
  return protocol::HttpRequest{"GET", std::move(url), std::move(headers), {}};
}

inline const Journal& journal(const Kernel& k) { return *k.state->events; }

// The journal records from position `from` on, leaving out DNS lookups:
// whether a lookup is traced depends on the network's cache, not on the
// HTTP path these tests follow.
inline std::vector<const EventRecord*> records(const Kernel& k, size_t from = 0) {
  std::vector<const EventRecord*> out;
  const auto& events = journal(k);
  for (size_t i = from; i < events.size(); ++i) {
    if (events[i].kind != "network.dns") out.push_back(&events[i]);
  }
  return out;
}

inline std::vector<std::string> kinds(const Kernel& k, size_t from = 0) {
  std::vector<std::string> out;
  for (const EventRecord* r : records(k, from)) out.push_back(r->kind);
  return out;
}

// The last record of a kind; fails the test when there is none.
inline const EventRecord& last_of(const Kernel& k, std::string_view kind) {
  const auto& events = journal(k);
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->kind == kind) return *it;
  }
  ADD_FAILURE() << "no journal record " << kind;
  static const EventRecord none{};
  return none;
}

// Queues a timer callback to a service directly, as its own effect would.
inline void queue_callback(Kernel& k, uint64_t due, std::string token,
                           std::string service = "web") {
  State& state = k.state.mut();
  auto queued = state.scheduler.schedule(
      state.clock.tick, due, k_phase_callback,
      task::Callback{std::move(service), "agent", "cloud", std::move(token),
                     protocol::effect_result::Timer{Json(nullptr)}});
  if (!queued) ADD_FAILURE() << queued.error().display();
}

inline const Json& service_state(const Kernel& k, const std::string& id) {
  return *k.state->services.at(id).state;
}

}  // namespace zl::kernel::testing
