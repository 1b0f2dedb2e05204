#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.hpp"
#include "network/tests/fixtures.hpp"

namespace zl::network {
namespace {

using namespace testing;

TEST(Advance, ExpiresCacheAndDeliversDueStreams) {
  Network n;
  const uint64_t t = 1000;
  n.cache["a"] = CacheEntry{{"10.0.0.1"}, t};
  n.cache["b"] = CacheEntry{{"10.0.0.2"}, t + 1};
  n.connections[1].id = 1;
  n.connections[1].incoming = {9};
  n.connections[2].id = 2;
  n.pending_streams = {PendingStream{1, true, {1, 2}, t}, PendingStream{2, false, {7}, t + 5},
                       PendingStream{1, true, {3}, t + 5},
                       PendingStream{9, true, {4}, t}};  // its connection is gone

  n.advance(t);
  EXPECT_EQ(n.current_time, t);
  EXPECT_FALSE(n.cache.contains("a"));
  EXPECT_TRUE(n.cache.contains("b"));
  EXPECT_EQ(n.connections[1].incoming, (std::deque<uint8_t>{9, 1, 2}));
  ASSERT_EQ(n.pending_streams.size(), 2u);
  EXPECT_EQ(n.pending_streams[0].id, 2u);
  EXPECT_EQ(n.pending_streams[1].id, 1u);

  n.advance(t + 5);
  EXPECT_EQ(n.connections[1].incoming, (std::deque<uint8_t>{9, 1, 2, 3}));
  EXPECT_EQ(n.connections[2].outgoing, (std::deque<uint8_t>{7}));
  EXPECT_TRUE(n.connections[2].incoming.empty());
  EXPECT_TRUE(n.pending_streams.empty());
  EXPECT_TRUE(n.cache.empty());

  n.advance(3);  // never backwards
  EXPECT_EQ(n.current_time, t + 5);
}

constexpr const char* k_base = R"({"id":"w","profiles":[{"id":"p"}],
  "computers":[
    {"id":"pc1","profile":"p","address":"10.0.0.1","user":"u"},
    {"id":"pc2","profile":"p","address":"10.0.0.2","user":"u"}],
  "network":{
    "nodes":[{"id":"dns","address":"10.0.0.53"}],
    "links":[{"from":"pc1","to":"pc2"},{"from":"pc1","to":"dns","latency_us":5},
             {"from":"pc2","to":"dns","latency_us":7}],
    "dns":[{"name":"shop.test","address":"10.0.0.53"}]},
  "services":[{"id":"shop","kind":"shop","node":"dns","tls":false}]})";

// The base definition with other computers (and links, when given).
std::string with_computers(const std::string& computers, const std::string& links = "") {
  auto replace = [](std::string text, const std::string& key, const std::string& items) {
    const size_t begin = text.find("\"" + key + "\":[");
    const size_t end = text.find("],", begin);
    return text.substr(0, begin) + "\"" + key + "\":[" + items + text.substr(end);
  };
  std::string text = replace(k_base, "computers", computers);
  return links.empty() ? text : replace(text, "links", links);
}

// A living network with run-time changes on top of the base definition.
Network living() {
  Network n = *build(world(k_base), 3);
  n.config.links[0].enabled = false;
  n.config.nodes[1].resolver = "pc2";  // pc1 asks pc2
  n.config.nodes[2].resolver = "dns";  // pc2 asks dns
  n.config.allow_internet = false;
  n.config.denied_pairs = {{"pc1", "pc2"}, {"pc1", "dns"}};
  EXPECT_TRUE(claim_service_listeners(n, "shop", "dns", 40).has_value());
  EXPECT_TRUE(
      n.bind_listener(Listener{"pc2", "10.0.0.2", 22, ListenerProtocol::tcp, 41, std::nullopt})
          .has_value());
  EXPECT_TRUE(resolve_name(n, "pc2", "shop.test", 10).has_value());
  n.connections[1] = Connection{1, "pc1", "pc2", {}, {}, 22, false, 0, {}, {}, 0};
  n.connections[2] = Connection{2, "pc1", "dns", {}, {}, 80, false, 0, {}, {}, 0};
  n.datagrams = {Datagram{"pc2", "dns", 53, {1}, 0}, Datagram{"pc1", "dns", 53, {2}, 0},
                 Datagram{"dns", "pc1", 53, {3}, 0}};
  n.pending_streams = {PendingStream{1, true, {5}, 99}};
  n.rng = 1234;
  return n;
}

TEST(Reconfigure, AddingAComputerKeepsRunTimeState) {
  Network n = living();
  const TraceLog traces = n.traces;
  const auto done = n.reconfigure(world(with_computers(
      R"({"id":"pc1","profile":"p","address":"10.0.0.1","user":"u"},
         {"id":"pc2","profile":"p","address":"10.0.0.2","user":"u"},
         {"id":"pc3","profile":"p","address":"10.0.0.3","user":"u"})")));
  ASSERT_TRUE(done.has_value()) << transport_error(done.error());
  ASSERT_EQ(n.config.nodes.size(), 4u);
  EXPECT_EQ(n.config.nodes[1].resolver, "pc2");
  EXPECT_EQ(n.config.nodes[2].resolver, "dns");
  EXPECT_EQ(n.config.nodes[3].resolver, std::nullopt);
  EXPECT_FALSE(n.config.links[0].enabled);
  EXPECT_TRUE(n.config.links[1].enabled);
  EXPECT_FALSE(n.config.allow_internet);
  EXPECT_EQ(n.config.denied_pairs.size(), 2u);
  ASSERT_EQ(n.config.listeners.size(), 2u);
  EXPECT_EQ(n.config.listeners[0].process, 40u);
  EXPECT_EQ(n.config.listeners[1].process, 41u);
  EXPECT_TRUE(n.cache.empty());
  EXPECT_EQ(n.connections.size(), 2u);
  EXPECT_EQ(n.datagrams.size(), 3u);
  EXPECT_EQ(n.traces, traces);
  EXPECT_EQ(n.rng, 1234u);
  EXPECT_EQ(n.pending_streams.size(), 1u);

  // The emptied cache makes the next lookup pay its resolver round trip.
  ASSERT_TRUE(resolve_name(n, "pc2", "shop.test", 100).has_value());
  EXPECT_GT(n.dns_ready_at, 100u);
}

TEST(Reconfigure, RemovingAComputerDropsWhatReferredToIt) {
  Network n = living();
  const size_t trace_count = n.traces.size();
  ASSERT_TRUE(n.reconfigure(world(with_computers(
                                R"({"id":"pc1","profile":"p","address":"10.0.0.1","user":"u"})",
                                R"({"from":"pc1","to":"dns","latency_us":5})")))
                  .has_value());
  ASSERT_EQ(n.config.nodes.size(), 2u);
  EXPECT_EQ(n.config.nodes[1].id, "pc1");
  EXPECT_EQ(n.config.nodes[1].resolver, std::nullopt);  // pc2 is gone
  EXPECT_EQ(n.config.denied_pairs, (std::set<std::pair<std::string, std::string>>{{"pc1", "dns"}}));
  ASSERT_EQ(n.config.listeners.size(), 1u);
  EXPECT_EQ(n.config.listeners[0].node, "dns");
  EXPECT_EQ(n.connections.size(), 1u);
  EXPECT_TRUE(n.connections.contains(2));
  ASSERT_EQ(n.datagrams.size(), 2u);
  EXPECT_EQ(n.datagrams[0].body, std::vector<uint8_t>{2});
  EXPECT_EQ(n.datagrams[1].body, std::vector<uint8_t>{3});
  EXPECT_EQ(n.traces.size(), trace_count);
}

TEST(Reconfigure, FailedBuildChangesNothing) {
  Network n = living();
  const Network before = n;
  const auto failed = n.reconfigure(world(with_computers(
      R"({"id":"pc1","profile":"p","address":"10.0.0.1","user":"u"},
         {"id":"pc9","profile":"p","address":"10.0.0.1","user":"u"})")));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(transport_error(failed.error()),
            "invalid network configuration: reserved or duplicate address 10.0.0.1");
  EXPECT_EQ(n, before);
}

}  // namespace
}  // namespace zl::network
