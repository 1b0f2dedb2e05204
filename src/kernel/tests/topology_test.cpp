#include "kernel/topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kernel/digest.hpp"
#include "kernel/http.hpp"
#include "kernel/run.hpp"
#include "tests/support/service_world.hpp"
#include "kernel/world.hpp"

namespace zl::kernel {
namespace {

using testing::get;
using testing::service_world;

protocol::ComputerDefinition computer_def(std::string id, std::string address,
                                          std::string node = "") {
  protocol::ComputerDefinition c;
  c.id = std::move(id);
  c.profile = "ubuntu";
  c.address = std::move(address);
  c.user = "carol";
  c.node = std::move(node);
  return c;
}

protocol::NetworkLink link(std::string from, std::string to) {
  protocol::NetworkLink l;
  l.from = std::move(from);
  l.to = std::move(to);
  l.latency_us = 5;
  return l;
}

bool has_node(const Kernel& k, std::string_view id) {
  const auto& nodes = k.state->network->config.nodes;
  return std::any_of(nodes.begin(), nodes.end(), [&](const auto& n) { return n.id == id; });
}

// What a refused edit must leave exactly as it was.
struct Unchanged {
  explicit Unchanged(const Kernel& k)
      : definition(*k.definition),
        digest(write_state_json(k).value()),
        events(k.state->events->size()) {}
  void expect(const Kernel& k) const {
    EXPECT_EQ(*k.definition, definition);
    EXPECT_EQ(write_state_json(k).value(), digest);
    EXPECT_EQ(k.state->events->size(), events);
  }
  protocol::WorldDefinition definition;
  std::string digest;
  size_t events;
};

TEST(AddComputer, JoinsTheWorldAndTheNetwork) {
  Kernel k = service_world();
  const protocol::WorldDefinition baseline = *k.baseline;
  // an empty `node` stands for the computer's id
  const protocol::ComputerDefinition laptop = computer_def("laptop", "10.0.0.7");
  const protocol::NetworkNode node{"laptop", "10.0.0.7", protocol::NodeZone::local};
  const std::vector<protocol::NetworkLink> links = {link("laptop", "srv")};
  ASSERT_TRUE(add_computer(k, laptop, node, links));

  EXPECT_EQ(k.definition->computers.back(), laptop);
  EXPECT_EQ(k.definition->network.nodes.back(), node);
  EXPECT_EQ(k.definition->network.links.back(), links[0]);
  EXPECT_EQ(*k.baseline, baseline);
  EXPECT_EQ(find_computer(k, "laptop").value()->user, "carol");
  EXPECT_TRUE(has_node(k, "laptop"));

  const EventRecord& record = k.state->events->back();
  EXPECT_EQ(record.kind, "topology.computer_added");
  EXPECT_EQ(record.machine, std::optional<std::string>("laptop"));
  EXPECT_EQ(record.actor, std::nullopt);
  EXPECT_EQ(record.data, (Json{{"computer", protocol::computer_to_value(laptop)},
                               {"links", protocol::links_to_value(links)},
                               {"node", protocol::node_to_value(node)}}));

  // the new machine can reach a service over its new link
  auto answer = request_and_wait(k, "laptop", "agent", get("http://api.test/"));
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->status, 200);
}

TEST(AddComputer, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    protocol::ComputerDefinition computer;
    protocol::NetworkNode node;
    std::vector<protocol::NetworkLink> links;
    bool busy;  // a request is queued first
    SimError error;
  };
  const protocol::NetworkNode lap{"laptop", "10.0.0.7", protocol::NodeZone::local};
  const Case cases[] = {
      {"pending work before anything else",
       computer_def("laptop", "10.0.0.5"),
       lap,
       {},
       true,
       SimError::make(ErrorCode::invalid, "drain pending work before editing topology")},
      {"address differs",
       computer_def("laptop", "10.0.0.5"),
       {"laptop", "10.0.0.6", protocol::NodeZone::local},
       {},
       false,
       SimError::make(ErrorCode::invalid, "computer and network identity differ")},
      {"node name differs",
       computer_def("laptop", "10.0.0.7", "lap"),
       lap,
       {},
       false,
       SimError::make(ErrorCode::invalid, "computer and network identity differ")},
      {"node already in the network",
       computer_def("fresh", "10.0.0.9", "cloud"),
       {"cloud", "10.0.0.9", protocol::NodeZone::local},
       {},
       false,
       SimError::make(ErrorCode::invalid, "network node already exists")},
      {"computer id taken",
       computer_def("pc", "10.0.0.7", "laptop"),
       lap,
       {},
       false,
       SimError::make(ErrorCode::invalid, "empty or duplicate computer id: pc")},
      {"unknown profile",
       [] {
         auto c = computer_def("laptop", "10.0.0.7");
         c.profile = "nope";
         return c;
       }(),
       lap,
       {},
       false,
       SimError::make(ErrorCode::invalid, "unknown profile nope")},
      {"link to nowhere",
       computer_def("laptop", "10.0.0.7"),
       lap,
       {link("laptop", "mars")},
       false,
       SimError::make(ErrorCode::invalid, "invalid network link")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    if (c.busy) {
      ASSERT_TRUE(submit_request(k, "pc", "agent", get("http://api.test/")));
    }
    const Unchanged before(k);
    auto added = add_computer(k, c.computer, c.node, c.links);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), c.error);
    before.expect(k);
  }
}

// pc's node carries links, routes to, from and through it, and DNS records
// naming its address or using it as resolver.
Kernel wired_world() {
  protocol::WorldDefinition d = testing::service_world_definition();
  d.network.routes = {{"cloud", "srv", "pc"},
                      {"pc", "srv", std::nullopt},
                      {"srv", "pc", std::nullopt},
                      {"cloud", "srv", std::nullopt}};
  d.network.dns = {{"pc.test", "10.0.0.1", 0, std::nullopt},
                   {"via-pc.test", "10.0.0.9", 0, "pc"},
                   {"keep.test", "10.0.0.9", 0, std::nullopt}};
  protocol::ServiceRegistry registry = service_world().registry;
  auto k = build_world(std::move(d), 7, std::move(registry));
  if (!k) ADD_FAILURE() << k.error().display();
  return std::move(*k);
}

TEST(RemoveComputer, TakesItsNodeWithIt) {
  Kernel k = wired_world();
  ASSERT_TRUE(remove_computer(k, "pc"));
  const protocol::WorldDefinition& d = *k.definition;
  EXPECT_EQ(d.computers.size(), 1u);
  EXPECT_EQ(d.computers[0].id, "box");
  for (const auto& n : d.network.nodes) EXPECT_NE(n.id, "pc");
  ASSERT_EQ(d.network.links.size(), 1u);
  EXPECT_EQ(d.network.links[0].from, "cloud");
  ASSERT_EQ(d.network.routes.size(), 1u);
  EXPECT_EQ(d.network.routes[0], (protocol::Route{"cloud", "srv", std::nullopt}));
  ASSERT_EQ(d.network.dns.size(), 1u);
  EXPECT_EQ(d.network.dns[0].name, "keep.test");
  EXPECT_EQ(d.services.size(), 2u);
  EXPECT_EQ(k.baseline->computers.size(), 2u);

  EXPECT_EQ(find_computer(k, "pc").error(), SimError::make(ErrorCode::not_found, "computer pc"));
  EXPECT_FALSE(has_node(k, "pc"));
  const EventRecord& record = k.state->events->back();
  EXPECT_EQ(record.kind, "topology.computer_removed");
  EXPECT_EQ(record.machine, std::optional<std::string>("pc"));
  EXPECT_EQ(record.actor, std::nullopt);
  EXPECT_EQ(record.data, (Json{{"node", "pc"}}));
}

TEST(RemoveComputer, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* id;
    bool busy;
    SimError error;
  };
  const Case cases[] = {
      {"pending work", "pc", true,
       SimError::make(ErrorCode::invalid, "drain pending work before editing topology")},
      {"unknown id names no one", "nobody", false, SimError::make(ErrorCode::not_found, "computer")},
      {"its node hosts a service", "box", false,
       SimError::make(ErrorCode::invalid, "migrate hosted services before removing computer")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = wired_world();
    if (c.busy) {
      ASSERT_TRUE(submit_request(k, "pc", "agent", get("http://api.test/")));
    }
    const Unchanged before(k);
    auto removed = remove_computer(k, c.id);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), c.error);
    before.expect(k);
  }
}

TEST(Topology, AddThenRemoveRestoresTheDefinition) {
  Kernel k = service_world();
  const protocol::WorldDefinition original = *k.definition;
  ASSERT_TRUE(add_computer(k, computer_def("laptop", "10.0.0.7"),
                           {"laptop", "10.0.0.7", protocol::NodeZone::local},
                           {link("laptop", "pc")}));
  ASSERT_TRUE(remove_computer(k, "laptop"));
  EXPECT_EQ(*k.definition, original);
  EXPECT_EQ(k.state->computers.size(), 2u);
  EXPECT_FALSE(has_node(k, "laptop"));
}

}  // namespace
}  // namespace zl::kernel
