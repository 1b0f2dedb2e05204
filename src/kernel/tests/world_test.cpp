#include "kernel/world.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

#include "kernel/value.hpp"
#include "tests/support/two_computers.hpp"

namespace zl::kernel {
namespace {

// Echoes what it was started with, so tests see the context and the copy of
// the initial state it received.
class EchoService : public protocol::Service {
 public:
  EchoService(std::string kind, uint32_t version) : kind_(std::move(kind)), version_(version) {}
  std::string_view kind() const override { return kind_; }
  uint32_t version() const override { return version_; }
  Result<Json> init(Json initial, const protocol::ServiceContext& ctx) const override {
    if (initial.is_object() && initial.contains("fail"))
      return fail(ErrorCode::service_failed, "init refused");
    return Json{{"initial", initial},           {"actor", ctx.actor}, {"machine", ctx.machine},
                {"service_id", ctx.service_id}, {"now", ctx.now},     {"seed", ctx.seed}};
  }
  Result<protocol::HttpResponse> handle(Json&, const protocol::ServiceContext&,
                                        const protocol::HttpRequest&) const override {
    return protocol::HttpResponse{};
  }

 private:
  std::string kind_;
  uint32_t version_;
};

protocol::ServiceRegistry test_registry() {
  protocol::ServiceRegistry r;
  r.services["echo"] = std::make_shared<EchoService>("echo", 1);
  r.services["mail"] = std::make_shared<EchoService>("mail", 7);
  return r;
}

protocol::ServiceDefinition service(std::string id, std::string kind, std::string node,
                                    uint16_t port = 80, bool tls = true) {
  protocol::ServiceDefinition s;
  s.id = std::move(id);
  s.kind = std::move(kind);
  s.node = std::move(node);
  s.port = port;
  s.tls = tls;
  return s;
}

// One profile, computers "pc" (node "pc") and "box" (node "srv"), and a
// network node "cloud" that no computer occupies.
protocol::WorldDefinition base_definition() {
  protocol::WorldDefinition d = testing::two_computer_definition("world");
  d.network.nodes.push_back(
      protocol::NetworkNode{"cloud", "10.0.0.9", protocol::NodeZone::internet});
  return d;
}

Kernel build_ok(protocol::WorldDefinition d, uint64_t seed = 0) {
  auto k = build_world(std::move(d), seed, test_registry());
  if (!k) ADD_FAILURE() << k.error().display();
  return std::move(*k);
}

uint64_t first_draw(uint64_t seed, const std::string& label) {
  Determinism d{seed, {}, {}};
  return d.draw(label);
}

TEST(WorldBuild, EmptyDefinition) {
  protocol::WorldDefinition d;
  d.id = "empty";
  Kernel k = build_ok(d, 3);
  EXPECT_EQ(k.state->clock.tick, 0u);
  EXPECT_TRUE(k.state->events->empty());
  EXPECT_TRUE(k.state->scheduler.queue.empty());
  EXPECT_EQ(k.state->scheduler.next_sequence, 0u);
  EXPECT_TRUE(k.state->computers.empty());
  EXPECT_TRUE(k.state->services.empty());
  EXPECT_TRUE(k.state->responses.empty());
  EXPECT_EQ(to_value(k.state->determinism),
            (Json{{"seed", 3u}, {"streams", Json::object()}, {"ids", Json::object()}}));
  EXPECT_TRUE(k.modules.empty());
  EXPECT_EQ(k.host_generation, 0u);
  EXPECT_TRUE(k.baseline_state.shares_with(k.state));
  EXPECT_EQ(*k.baseline, *k.definition);
}

TEST(WorldBuild, ServicesStartWithTheirContextAndSeed) {
  protocol::WorldDefinition d = base_definition();
  d.services.push_back(service("inbox", "mail", "srv"));
  d.services.back().initial_state = Json{{"users", Json::array({"alice"})}};
  d.services.push_back(service("floating", "echo", "cloud"));  // no computer on its node
  d.services.push_back(service("outbox", "mail", "pc", 8025));
  Kernel k = build_ok(d, 11);

  const auto& services = k.state->services;
  ASSERT_EQ(services.size(), 3u);
  for (const char* id : {"inbox", "floating", "outbox"}) {
    SCOPED_TRACE(id);
    const ServiceInstance& inst = services.at(id);
    const uint64_t seed = first_draw(11, std::string("service/") + id + "/initialize");
    EXPECT_EQ(inst.seed, seed);
    EXPECT_EQ((*inst.state)["seed"], seed);
    EXPECT_EQ((*inst.state)["service_id"], id);
    EXPECT_EQ((*inst.state)["actor"], "");
    EXPECT_EQ((*inst.state)["machine"], "");
    EXPECT_EQ((*inst.state)["now"], 0u);
  }
  EXPECT_EQ(services.at("inbox").kind, "mail");
  EXPECT_EQ((*services.at("inbox").state)["initial"], (Json{{"users", Json::array({"alice"})}}));
  EXPECT_TRUE((*services.at("floating").state)["initial"].is_null());
  // the definition keeps its own copy of the initial state
  EXPECT_EQ(k.definition->services[0].initial_state, (Json{{"users", Json::array({"alice"})}}));

  // two services of one kind leave one entry
  EXPECT_EQ(k.modules, (std::map<std::string, std::string>{{"echo", "1"}, {"mail", "7"}}));
  // only the service streams are drawn, no identifiers
  EXPECT_EQ(k.state->determinism.streams.size(), 3u);
  EXPECT_TRUE(k.state->determinism.ids.empty());
  EXPECT_TRUE(k.state->events->empty());
}

TEST(WorldBuild, ServiceSeedsDoNotDependOnOrder) {
  protocol::WorldDefinition forward = base_definition();
  forward.services = {service("a", "echo", "pc"), service("b", "echo", "srv", 81)};
  protocol::WorldDefinition backward = base_definition();
  backward.services = {service("b", "echo", "srv", 81), service("a", "echo", "pc")};
  Kernel k1 = build_ok(forward, 5);
  Kernel k2 = build_ok(backward, 5);
  for (const char* id : {"a", "b"}) {
    EXPECT_EQ(k1.state->services.at(id).seed, k2.state->services.at(id).seed) << id;
  }
  EXPECT_NE(k1.state->services.at("a").seed, k1.state->services.at("b").seed);
  EXPECT_EQ(k1.state->determinism, k2.state->determinism);
}

TEST(WorldBuild, ServiceProcessesAndListeners) {
  struct Case {
    const char* name;
    uint16_t port;
    bool tls;
    std::set<std::string> listeners;
  };
  const Case cases[] = {
      {"tls on 443 listens once", 443, true, {"srv:443"}},
      {"tls on 8080 adds 443 after it", 8080, true, {"srv:8080", "srv:443"}},
      {"plain", 80, false, {"srv:80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    protocol::WorldDefinition d = base_definition();
    d.services.push_back(service("web", "echo", "srv", c.port, c.tls));
    Kernel k = build_ok(d);
    const computer::Computer& box = *find_computer(k, "box").value();
    const computer::Process* proc = nullptr;
    for (const auto& [pid, p] : *box.processes.processes) {
      if (p.command == "service web") proc = &p;
    }
    ASSERT_NE(proc, nullptr);
    EXPECT_TRUE(proc->state.alive());
    EXPECT_EQ(proc->parent, 1u);
    EXPECT_EQ(proc->owner, "ops");
    EXPECT_EQ(proc->listeners, c.listeners);
    // the network's listeners of the service now belong to that process
    size_t owned = 0;
    for (const network::Listener& l : k.state->network->config.listeners) {
      if (l.service == std::optional<std::string>("web")) {
        EXPECT_EQ(l.process, std::optional<uint64_t>(proc->pid));
        ++owned;
      }
    }
    EXPECT_EQ(owned, c.listeners.size());
    // the other machine runs no service
    for (const auto& [pid, p] : *find_computer(k, "pc").value()->processes.processes) {
      EXPECT_NE(p.command, "service web");
    }
  }
}

TEST(WorldBuild, FailuresAreReturnedUnchanged) {
  struct Case {
    const char* name;
    protocol::WorldDefinition definition;
    ErrorCode code;
    std::string message;
  };
  protocol::WorldDefinition unknown_kind = base_definition();
  unknown_kind.services.push_back(service("x", "nosuch", "pc"));
  protocol::WorldDefinition failing_init = base_definition();
  failing_init.services.push_back(service("x", "echo", "pc"));
  failing_init.services.back().initial_state = Json{{"fail", true}};
  protocol::WorldDefinition invalid = base_definition();
  invalid.schema_version = 2;
  const Case cases[] = {
      {"unregistered kind", unknown_kind, ErrorCode::unknown_service, "unregistered service nosuch"},
      {"init failure", failing_init, ErrorCode::service_failed, "init refused"},
      {"invalid definition", invalid, ErrorCode::invalid, "unsupported world schema version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto k = build_world(c.definition, 0, test_registry());
    ASSERT_FALSE(k.has_value());
    EXPECT_EQ(k.error(), SimError::make(c.code, c.message));
  }
}

TEST(WorldKernel, FindComputer) {
  Kernel k = build_ok(base_definition());
  EXPECT_EQ(find_computer(k, "pc").value()->user, "alice");
  for (const char* id : {"nosuch", "srv", ""}) {
    auto missing = find_computer(k, id);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), SimError::make(ErrorCode::not_found, std::string("computer ") + id));
    EXPECT_EQ(find_computer_mut(k, id).error(), missing.error());
  }
  // a failed lookup leaves the state shared with the baseline
  EXPECT_TRUE(k.state.shares_with(k.baseline_state));

  // changing one machine copies only that machine
  const Cow<State> before = k.state;
  find_computer_mut(k, "pc").value()->user = "mallory";
  EXPECT_EQ(find_computer(k, "pc").value()->user, "mallory");
  EXPECT_EQ(before->computers.at("pc")->user, "alice");
  EXPECT_TRUE(k.state->computers.at("box").shares_with(before->computers.at("box")));
  EXPECT_TRUE(k.state->network.shares_with(before->network));
}

TEST(WorldKernel, ResetToTheBuildSeedSharesTheBaseline) {
  protocol::WorldDefinition d = base_definition();
  d.services.push_back(service("inbox", "mail", "srv"));
  Kernel k = build_ok(d, 9);
  k.state.mut().clock.tick = 500;
  journal_append(k, "terminal.input", "pc", "agent", Json{{"command", "ls"}});
  k.external_pending["http:0"] = PendingHostEffect{"pc", "agent"};

  ASSERT_TRUE(rebuild(k, 9).has_value());
  EXPECT_TRUE(k.state.shares_with(k.baseline_state));
  EXPECT_TRUE(k.definition.shares_with(k.baseline));
  EXPECT_EQ(k.state->clock.tick, 0u);
  EXPECT_TRUE(k.state->events->empty());
  EXPECT_TRUE(k.external_pending.empty());
  EXPECT_EQ(k.host_generation, 1u);
}

TEST(WorldKernel, ResetToAnotherSeedBecomesTheBaseline) {
  protocol::WorldDefinition d = base_definition();
  d.services.push_back(service("inbox", "mail", "srv"));
  Kernel k = build_ok(d, 1);
  const uint64_t seed_at_one = k.state->services.at("inbox").seed;

  ASSERT_TRUE(rebuild(k, 2).has_value());
  EXPECT_EQ(k.host_generation, 1u);
  EXPECT_EQ(k.state->determinism.seed, 2u);
  EXPECT_EQ(k.baseline_state->determinism.seed, 2u);
  EXPECT_NE(k.state->services.at("inbox").seed, seed_at_one);
  EXPECT_EQ(k.state->services.at("inbox").seed, first_draw(2, "service/inbox/initialize"));

  journal_append(k, "terminal.input", "pc", "agent", Json::object());
  const Cow<State> built_at_two = k.baseline_state;
  ASSERT_TRUE(rebuild(k, 2).has_value());
  EXPECT_TRUE(k.state.shares_with(built_at_two));
  EXPECT_EQ(k.host_generation, 2u);

  ASSERT_TRUE(rebuild(k, 1).has_value());
  EXPECT_EQ(k.state->services.at("inbox").seed, seed_at_one);
  EXPECT_EQ(k.host_generation, 3u);
}

TEST(WorldKernel, RestoreAdoptsTheSnapshot) {
  Kernel k = build_ok(base_definition());
  journal_append(k, "a", std::nullopt, std::nullopt, Json::object());
  const Snapshot snap = checkpoint(k);
  journal_append(k, "b", std::nullopt, std::nullopt, Json::object());
  k.external_pending["http:1"] = PendingHostEffect{};
  const Cow<State> baseline = k.baseline_state;

  ASSERT_TRUE(restore(k, snap).has_value());
  EXPECT_TRUE(k.state.shares_with(snap.state));
  EXPECT_TRUE(k.definition.shares_with(snap.definition));
  EXPECT_EQ(k.state->events->size(), 1u);
  EXPECT_TRUE(k.external_pending.empty());
  EXPECT_TRUE(k.baseline_state.shares_with(baseline));
  EXPECT_EQ(k.host_generation, 1u);
}

TEST(WorldKernel, ExhaustedGenerationRefusesAndChangesNothing) {
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  Kernel k = build_ok(base_definition(), 4);
  journal_append(k, "a", std::nullopt, std::nullopt, Json::object());
  Snapshot snap = checkpoint(k);
  snap.definition = k.baseline;
  snap.state = k.baseline_state;
  k.host_generation = max;
  const Cow<State> live = k.state;
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    auto r = which == 0 ? rebuild(k, 4) : which == 1 ? rebuild(k, 5) : restore(k, snap);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, "host generation exhausted"));
    EXPECT_EQ(k.host_generation, max);
    EXPECT_TRUE(k.state.shares_with(live));
  }
}

TEST(WorldKernel, FailedResetLeavesTheKernelAsItWas) {
  protocol::WorldDefinition d = base_definition();
  d.services.push_back(service("inbox", "mail", "srv"));
  Kernel k = build_ok(d, 1);
  // a registry that lost the kind makes the rebuild for a new seed fail
  k.registry = protocol::ServiceRegistry{};
  const Cow<State> live = k.state;
  auto r = rebuild(k, 2);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code, ErrorCode::unknown_service);
  EXPECT_TRUE(k.state.shares_with(live));
  EXPECT_EQ(k.host_generation, 0u);
  EXPECT_EQ(k.modules.at("mail"), "7");
}

}  // namespace
}  // namespace zl::kernel
