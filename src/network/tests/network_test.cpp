#include "network/network.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.hpp"

namespace zl::network {
namespace {

protocol::WorldDefinition world(std::string_view json) {
  auto read = json::read_text<protocol::WorldDefinition>(json);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().display());
  return read ? *read : protocol::WorldDefinition{};
}

NetworkError refusal(std::string_view json) {
  const auto built = build(world(json), 0);
  EXPECT_FALSE(built.has_value()) << json;
  return built ? NetworkError{NetworkError::PacketLoss{}} : built.error();
}

std::vector<std::pair<std::string, uint16_t>> listener_ports(const Network& n) {
  std::vector<std::pair<std::string, uint16_t>> out;
  for (const Listener& l : n.config.listeners) out.emplace_back(*l.service, l.port);
  return out;
}

TEST(NetworkBuild, NodesFromDefinitionAndComputers) {
  const Network n = *build(world(R"({"id":"w",
    "computers":[
      {"id":"pc1","profile":"p","address":"10.0.0.1","user":"u"},
      {"id":"pc2","profile":"p","address":"10.0.0.9","user":"u","node":"lan"},
      {"id":"pc3","profile":"p","address":"10.0.0.3","user":"u","node":"shared"},
      {"id":"pc4","profile":"p","address":"10.0.0.4","user":"u","node":"shared"}],
    "network":{"nodes":[{"id":"lan","address":"10.0.0.2","zone":"internet"}]}})"),
                           77);
  ASSERT_EQ(n.config.nodes.size(), 3u);
  EXPECT_EQ(n.config.nodes[0], (Node{"lan", {"10.0.0.2"}, NodeZone::internet, std::nullopt}));
  EXPECT_EQ(n.config.nodes[1], (Node{"pc1", {"10.0.0.1"}, NodeZone::local, std::nullopt}));
  EXPECT_EQ(n.config.nodes[2].id, "shared");
  EXPECT_EQ(n.config.nodes[2].addresses, std::vector<std::string>{"10.0.0.3"});
  EXPECT_EQ(n.rng, 77u);
  EXPECT_EQ(n.next_id, 1u);
  EXPECT_TRUE(n.traces.empty());
  EXPECT_TRUE(n.config.listeners.empty());
}

TEST(NetworkBuild, ServiceListenersAndDomains) {
  const Network n = *build(world(R"({"id":"w",
    "network":{"nodes":[{"id":"web","address":"10.0.0.2"},{"id":"api","address":"fd00::2"}],
      "dns":[{"name":"Shop.Test","address":"10.0.0.2","ttl_us":5},
             {"name":"alias.test","address":"shop.test","resolver":"web"}]},
    "services":[
      {"id":"shop","kind":"shop","node":"web","port":8443,"domains":["shop.test","www.shop.test"]},
      {"id":"blog","kind":"blog","node":"web","port":8080},
      {"id":"plain","kind":"p","node":"web","port":81,"tls":false},
      {"id":"secure","kind":"s","node":"api","port":443,"domains":["WWW.shop.test","api.test"]}]})"),
                           0);
  const std::vector<std::pair<std::string, uint16_t>> want = {
      {"shop", 8443}, {"shop", 443}, {"blog", 8080}, {"plain", 81}, {"secure", 443}};
  EXPECT_EQ(listener_ports(n), want);
  const Listener& api = n.config.listeners.back();
  EXPECT_EQ(api.node, "api");
  EXPECT_EQ(api.address, "fd00::2");
  EXPECT_EQ(api.protocol, ListenerProtocol::tcp);
  EXPECT_FALSE(api.process.has_value());

  ASSERT_EQ(n.config.dns.size(), 4u);
  EXPECT_EQ(n.config.dns[0], (DnsRecord{"Shop.Test", {"10.0.0.2"}, std::nullopt, 5, std::nullopt}));
  EXPECT_EQ(n.config.dns[1], (DnsRecord{"alias.test", {}, "shop.test", 0, "web"}));
  EXPECT_EQ(n.config.dns[2],
            (DnsRecord{"www.shop.test", {"10.0.0.2"}, std::nullopt, 60000000, std::nullopt}));
  EXPECT_EQ(n.config.dns[3].name, "api.test");
  EXPECT_EQ(n.config.dns[3].addresses, std::vector<std::string>{"fd00::2"});
}

TEST(NetworkBuild, LinksRoutesAndGateway) {
  const Network n = *build(world(R"({"id":"w",
    "network":{"implicit_lan":true,
      "nodes":[{"id":"a","address":"10.0.0.1"},{"id":"b","address":"10.0.0.2"}],
      "links":[{"from":"a","to":"b","bidirectional":false,"latency_us":9,"loss_per_million":1000000}],
      "routes":[{"from":"a","to":"b"},{"from":"a","to":"10.1.0.0/16","via":"b"}],
      "gateway":{"sources":["z","a","z"],"ports":[443,80,443],"schemes":["https","http"],
        "allowed_cidrs":["10.0.0.0/8","::/0"],"denied_cidrs":["10.9.0.0/16"],
        "max_response_bytes":5,"timeout_us":6,"allow_local":false,"allow_internet":false,
        "allow_host":true,"host_allowlist":["Example.COM","example.com","b.test"],
        "denied_pairs":[["b","a"],["a","b"],["a","b"]]}}})"),
                           0);
  const NetworkConfig& c = n.config;
  ASSERT_EQ(c.links.size(), 1u);
  EXPECT_EQ(c.links[0], (Link{"a", "b", false, 9, 1000000, true}));
  // Without a via, a route's first hop is its destination.
  const std::vector<Route> routes = {{"a", "b", "b"}, {"a", "10.1.0.0/16", "b"}};
  EXPECT_EQ(c.routes, routes);
  EXPECT_TRUE(c.implicit_lan);
  EXPECT_FALSE(c.allow_local);
  EXPECT_FALSE(c.allow_internet);
  EXPECT_TRUE(c.gateway.enabled);
  EXPECT_EQ(c.gateway.sources, (std::set<std::string>{"a", "z"}));
  EXPECT_EQ(c.gateway.ports, (std::set<uint16_t>{80, 443}));
  EXPECT_EQ(c.gateway.schemes, (std::set<std::string>{"http", "https"}));
  EXPECT_EQ(c.gateway.hosts, (std::set<std::string>{"b.test", "example.com"}));
  EXPECT_EQ(c.gateway.allowed_cidrs, (std::vector<std::string>{"10.0.0.0/8", "::/0"}));
  EXPECT_EQ(c.gateway.denied_cidrs, std::vector<std::string>{"10.9.0.0/16"});
  EXPECT_EQ(c.gateway.max_response_bytes, 5u);
  EXPECT_EQ(c.gateway.timeout_us, 6u);
  const std::set<std::pair<std::string, std::string>> pairs = {{"a", "b"}, {"b", "a"}};
  EXPECT_EQ(c.denied_pairs, pairs);
}

TEST(NetworkBuild, DefaultGateway) {
  const Network n = *build(world(R"({"id":"w"})"), 0);
  EXPECT_FALSE(n.config.gateway.enabled);
  EXPECT_TRUE(n.config.allow_local);
  EXPECT_TRUE(n.config.allow_internet);
  EXPECT_EQ(n.config.gateway.max_response_bytes, 1048576u);
  EXPECT_EQ(n.config.gateway.timeout_us, 30000000u);
  EXPECT_TRUE(n.config.nodes.empty());
}

TEST(NetworkBuild, Refusals) {
  using E = NetworkError;
  struct Case {
    const char* network;  // the "network" member
    const char* extra;    // more members of the world
    NetworkError want;
  };
  const std::vector<Case> cases = {
      {R"({"nodes":[{"id":"a","address":"10.0.0.1"},{"id":"a","address":"10.0.0.2"}]})",
       "",
       {E::Invalid{"duplicate node a"}}},
      {R"({"nodes":[{"id":"a","address":"10.0.0.1","zone":"host"}]})",
       "",
       {E::Invalid{"host nodes are adapters, not synthetic nodes"}}},
      {R"({})",
       R"(,"computers":[{"id":"pc","profile":"p","address":"","user":"u"}])",
       {E::Invalid{"invalid address "}}},
      {R"({"nodes":[{"id":"a","address":"127.0.0.2"}]})",
       "",
       {E::Invalid{"reserved or duplicate address 127.0.0.2"}}},
      {R"({"nodes":[{"id":"a","address":"0.0.0.0"}]})",
       "",
       {E::Invalid{"reserved or duplicate address 0.0.0.0"}}},
      {R"({"nodes":[{"id":"a","address":"::1"}]})",
       "",
       {E::Invalid{"reserved or duplicate address ::1"}}},
      {R"({"nodes":[{"id":"a","address":"fd00::1"},{"id":"b","address":"fd00:0::1"}]})",
       "",
       {E::Invalid{"reserved or duplicate address fd00:0::1"}}},
      {R"({"nodes":[{"id":"a","address":"10.0.0.1"}],
           "links":[{"from":"a","to":"a","loss_per_million":1000001}]})",
       "",
       {E::Invalid{"invalid link"}}},
      {R"({"links":[{"from":"a","to":"b"}]})", "", {E::Invalid{"invalid link"}}},
      {R"({"nodes":[{"id":"a","address":"10.0.0.1"}],"routes":[{"from":"a","to":"x","via":"q"}]})",
       "",
       {E::Invalid{"route references unknown node"}}},
      {R"({"gateway":{"allowed_cidrs":["10.0.0.0"]}})",
       "",
       {E::Invalid{"CIDR expected: 10.0.0.0"}}},
      {R"({"gateway":{"allowed_cidrs":["10.0.0.0/8"],"denied_cidrs":["10.0.0.0/33"]}})",
       "",
       {E::Invalid{"10.0.0.0/33"}}},
      {R"({})", R"(,"services":[{"id":"s","kind":"k","node":"ghost"}])", {E::UnknownNode{"ghost"}}},
      {R"({"nodes":[{"id":"a","address":"10.0.0.1"}]})",
       R"(,"services":[{"id":"s","kind":"k","node":"a"},{"id":"t","kind":"k","node":"a"}])",
       {E::Refused{"address already in use"}}},
  };
  for (const Case& c : cases) {
    const std::string json = std::string(R"({"id":"w","network":)") + c.network + c.extra + "}";
    EXPECT_EQ(transport_error(refusal(json)), transport_error(c.want)) << json;
    EXPECT_EQ(refusal(json).kind_name(), c.want.kind_name()) << json;
  }
}

TEST(NetworkBuild, AcceptedEdges) {
  const std::vector<const char*> networks = {
      R"({"nodes":[{"id":"a","address":"::ffff:127.0.0.1"}]})",
      R"({"nodes":[{"id":"a","address":"10.0.0.1"}],
          "links":[{"from":"a","to":"a","loss_per_million":1000000}]})",
      R"({"nodes":[{"id":"a","address":"10.0.0.1"}],
          "routes":[{"from":"a","to":"10.1.0.0/16","via":"a"},{"from":"a","to":"unknown","via":"a"}]})",
      R"({"gateway":{"allowed_cidrs":["fd00::/128","10.0.0.0/+8","0.0.0.0/0"]}})",
  };
  for (const char* network : networks) {
    const std::string json = std::string(R"({"id":"w","network":)") + network + "}";
    const auto built = build(world(json), 0);
    EXPECT_TRUE(built.has_value()) << json << " " << transport_error(built.error());
  }
}

TEST(ServicePorts, TlsAddsPort443) {
  struct Case {
    uint16_t port;
    bool tls;
    std::vector<uint16_t> want;
  };
  const std::vector<Case> cases = {
      {8080, true, {8080, 443}}, {443, true, {443}}, {80, false, {80}}, {443, false, {443}}};
  for (const Case& c : cases) {
    protocol::ServiceDefinition s;
    s.port = c.port;
    s.tls = c.tls;
    EXPECT_EQ(service_ports(s), c.want) << c.port;
  }
}

Network two_nodes() {
  return *build(world(R"({"id":"w","network":{"nodes":[
      {"id":"web","address":"10.0.0.2"},{"id":"db","address":"10.0.0.3"}]},
      "services":[{"id":"shop","kind":"k","node":"web"}]})"),
                0);
}

TEST(ServiceListeners, ClaimGivesEveryListenerToTheProcess) {
  Network n = two_nodes();
  ASSERT_TRUE(claim_service_listeners(n, "shop", "web", 7).has_value());
  for (const Listener& l : n.config.listeners) EXPECT_EQ(l.process, 7u);

  const auto wrong_node = claim_service_listeners(n, "shop", "db", 8);
  ASSERT_FALSE(wrong_node.has_value());
  EXPECT_EQ(to_sim_error(wrong_node.error()).display(),
            "connection_refused: connection refused: service listener shop on db");
  EXPECT_FALSE(claim_service_listeners(n, "blog", "web", 8).has_value());
}

TEST(ServiceListeners, BindServiceReusesOrCreates) {
  Network n = two_nodes();
  protocol::ServiceDefinition shop;
  shop.id = "shop";
  shop.node = "web";
  ASSERT_TRUE(bind_service(n, shop, 5).has_value());
  ASSERT_EQ(n.config.listeners.size(), 2u);
  for (const Listener& l : n.config.listeners) EXPECT_EQ(l.process, 5u);

  protocol::ServiceDefinition db;
  db.id = "store";
  db.node = "db";
  db.port = 5432;
  ASSERT_TRUE(bind_service(n, db, 6).has_value());
  ASSERT_EQ(n.config.listeners.size(), 4u);
  EXPECT_EQ(n.config.listeners[2],
            (Listener{"db", "10.0.0.3", 5432, ListenerProtocol::tcp, 6, "store"}));
  EXPECT_EQ(n.config.listeners[3].port, 443);

  // A second TLS service on the node leaves 443 to the first.
  protocol::ServiceDefinition other = db;
  other.id = "other";
  other.port = 5433;
  ASSERT_TRUE(bind_service(n, other, 9).has_value());
  EXPECT_EQ(n.config.listeners.size(), 5u);

  protocol::ServiceDefinition ghost = db;
  ghost.id = "ghost";
  ghost.node = "nowhere";
  EXPECT_EQ(bind_service(n, ghost, 1).error(),
            (NetworkError{NetworkError::UnknownNode{"nowhere"}}));

  n.config.nodes[1].addresses.clear();
  ghost.node = "db";
  EXPECT_EQ(bind_service(n, ghost, 1).error(),
            (NetworkError{NetworkError::Invalid{"service node has no address"}}));
}

TEST(BindListener, OwnershipAndConflicts) {
  using E = NetworkError;
  Network n = *build(world(R"({"id":"w","network":{"nodes":[
      {"id":"a","address":"10.0.0.1"},{"id":"b","address":"10.0.0.2"}]}})"),
                     0);
  n.config.nodes[0].addresses.push_back("10.0.0.11");
  const auto tcp = ListenerProtocol::tcp;
  const auto udp = ListenerProtocol::udp;
  struct Case {
    Listener listener;
    std::optional<NetworkError> want;  // nullopt: bound
  };
  const std::vector<Case> cases = {
      {{"a", "0.0.0.0", 80, tcp, {}, {}}, std::nullopt},
      {{"a", "10.0.0.1", 80, tcp, {}, {}}, E{E::Refused{"address already in use"}}},
      {{"a", "10.0.0.1", 80, udp, {}, {}}, std::nullopt},
      {{"a", "::", 80, udp, {}, {}}, E{E::Refused{"address already in use"}}},
      {{"a", "10.0.0.1", 81, tcp, {}, {}}, std::nullopt},
      {{"a", "10.0.0.11", 81, tcp, {}, {}}, std::nullopt},
      {{"b", "127.0.0.1", 81, tcp, {}, {}}, std::nullopt},
      {{"b", "::1", 81, tcp, {}, {}}, std::nullopt},
      {{"b", "10.0.0.1", 82, tcp, {}, {}}, E{E::Denied{"listener address not owned by node"}}},
      {{"b", "10.9.9.9", 82, tcp, {}, {}}, E{E::Unreachable{"10.9.9.9"}}},
      {{"b", "host.test", 82, tcp, {}, {}}, E{E::Invalid{"host.test"}}},
      {{"c", "0.0.0.0", 82, tcp, {}, {}}, E{E::UnknownNode{"c"}}},
  };
  for (const Case& c : cases) {
    const auto r = n.bind_listener(c.listener);
    if (!c.want) {
      EXPECT_TRUE(r.has_value()) << c.listener.node << " " << c.listener.address << ":"
                                 << c.listener.port << " " << transport_error(r.error());
    } else {
      ASSERT_FALSE(r.has_value()) << c.listener.address;
      EXPECT_EQ(r.error(), *c.want) << c.listener.address;
    }
  }
}

TEST(RecordTrace, NumbersFromOne) {
  Network n;
  record_trace(n, 5, "a", "b", "http_error", "boom");
  record_trace(n, 6, "b", "a", "http_response", "200");
  ASSERT_EQ(n.traces.size(), 2u);
  EXPECT_EQ(n.traces[0], (NetworkTrace{1, 5, "a", "b", "http_error", "boom"}));
  EXPECT_EQ(n.traces[1].sequence, 2u);
  EXPECT_EQ(n.next_id, 3u);
}

TEST(RecordTrace, CopiesKeepTheirOwnTracesAndReadBack) {
  // More traces than one shared chunk holds, so both the full chunks and
  // the unfinished last one are shared when the copy is made.
  Network original;
  for (uint64_t i = 0; i < 300; ++i) record_trace(original, i, "a", "b", "dns", std::to_string(i));
  Network copy = original;
  record_trace(original, 400, "a", "b", "drop", "original");
  record_trace(copy, 500, "b", "a", "drop", "copy");
  ASSERT_EQ(original.traces.size(), 301u);
  ASSERT_EQ(copy.traces.size(), 301u);
  EXPECT_EQ(original.traces.back(), (NetworkTrace{301, 400, "a", "b", "drop", "original"}));
  EXPECT_EQ(copy.traces.back(), (NetworkTrace{301, 500, "b", "a", "drop", "copy"}));
  EXPECT_EQ(copy.traces[299], (NetworkTrace{300, 299, "a", "b", "dns", "299"}));

  const auto back = json::read_text<Network>(json::write_text(copy));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, copy);
  EXPECT_NE(*back, original);
}

}  // namespace
}  // namespace zl::network
