#include "network/value.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/json_writer.hpp"
#include "network/tests/fixtures.hpp"

namespace zl::network {
namespace {

using namespace testing;

std::string text(const Json& value) { return json::to_text(value); }

TEST(NetworkValue, RecordsWithNullsSetsAndBytes) {
  EXPECT_EQ(text(to_value(Node{"a", {"10.0.0.1", "fd00::1"}, NodeZone::internet, std::nullopt})),
            R"({"addresses":["10.0.0.1","fd00::1"],"id":"a","resolver":null,"zone":"internet"})");
  EXPECT_EQ(
      text(to_value(
          Listener{"a", "0.0.0.0", 80, ListenerProtocol::udp, std::nullopt, std::nullopt})),
      R"({"address":"0.0.0.0","node":"a","port":80,"process":null,"protocol":"udp","service":null})");
  EXPECT_EQ(
      text(to_value(DnsRecord{"x.test", {}, "y.test", 18446744073709551615u, "r"})),
      R"({"addresses":[],"cname":"y.test","name":"x.test","resolver":"r","ttl_us":18446744073709551615})");
  EXPECT_EQ(text(to_value(Datagram{"a", "b", 53, {}, 4})),
            R"({"body":[],"destination":"b","port":53,"ready_at":4,"source":"a"})");

  GatewayPolicy gateway;
  gateway.ports = {443, 80, 443};
  gateway.hosts = {"b.test", "a.test"};
  gateway.allowed_cidrs = {"10.0.0.0/8", "0.0.0.0/0"};
  EXPECT_EQ(text(to_value(gateway)),
            R"({"allowed_cidrs":["10.0.0.0/8","0.0.0.0/0"],"denied_cidrs":[],"enabled":false,)"
            R"("hosts":["a.test","b.test"],"max_response_bytes":1048576,"ports":[80,443],)"
            R"("schemes":[],"sources":[],"timeout_us":30000000})");

  Connection c{7, "a", "b", 3, std::nullopt, 22, true, 9, {}, {}, 64};
  c.outgoing = {1, 2, 3};
  c.outgoing.pop_front();  // the oldest byte left is 2
  c.outgoing.push_back(255);
  EXPECT_EQ(text(to_value(c)),
            R"({"capacity":64,"closed":true,"destination":"b","destination_process":null,"id":7,)"
            R"("incoming":[],"outgoing":[2,3,255],"port":22,"ready_at":9,"source":"a",)"
            R"("source_process":3})");
}

TEST(NetworkValue, WholeNetwork) {
  Network n;
  n.config.nodes = {node("a", "10.0.0.1")};
  n.config.links = {link("a", "a", 5)};
  n.config.routes = {Route{"a", "10.0.0.0/8", "a"}};
  n.config.denied_pairs = {{"b", "a"}, {"a", "b"}, {"a", "a"}};
  n.cache[std::string("a\0x.test", 8)] = CacheEntry{{"10.0.0.1"}, 5};
  n.connections[10].id = 10;
  n.connections[2].id = 2;
  n.pending_streams = {PendingStream{2, true, {0, 255}, 8}};
  n.trace(3, "a", "b", "dns", "10.0.0.1");
  n.rng = 18446744073709551615u;
  n.dns_ready_at = 6;

  const Json value = to_value(n);
  const std::string config_text =
      R"({"allow_internet":true,"allow_local":true,"denied_pairs":[["a","a"],["a","b"],["b","a"]],)"
      R"("dns":[],"gateway":{"allowed_cidrs":[],"denied_cidrs":[],"enabled":false,"hosts":[],)"
      R"("max_response_bytes":1048576,"ports":[],"schemes":[],"sources":[],"timeout_us":30000000},)"
      R"("implicit_lan":false,"links":[{"a":"a","b":"a","bidirectional":true,"enabled":true,)"
      R"("latency_us":5,"loss_per_million":0}],"listeners":[],)"
      R"("nodes":[{"addresses":["10.0.0.1"],"id":"a","resolver":null,"zone":"local"}],)"
      R"("routes":[{"destination":"10.0.0.0/8","source":"a","via":"a"}]})";
  EXPECT_EQ(text(value["config"]), config_text);
  EXPECT_EQ(text(value["cache"]), R"({"a\u0000x.test":{"addresses":["10.0.0.1"],"expires":5}})");
  ASSERT_EQ(value["connections"].size(), 2u);
  EXPECT_EQ(value["connections"].begin().key(), "10");
  EXPECT_EQ(value["connections"]["2"]["id"], 2u);
  EXPECT_EQ(text(value["datagrams"]), "[]");
  EXPECT_EQ(text(value["pending_streams"]),
            R"([{"bytes":[0,255],"from_server":true,"id":2,"ready_at":8}])");
  EXPECT_EQ(
      text(value["traces"]),
      R"([{"destination":"b","detail":"10.0.0.1","kind":"dns","sequence":1,"source":"a","tick":3}])");
  EXPECT_EQ(text(value["rng"]), "18446744073709551615");
  EXPECT_EQ(value["next_id"], 2u);
  EXPECT_EQ(value["current_time"], 0u);
  EXPECT_EQ(value["dns_ready_at"], 6u);
  EXPECT_EQ(value.size(), 10u);

  const Json empty = to_value(Network{});
  EXPECT_EQ(text(empty["cache"]), "{}");
  EXPECT_EQ(text(empty["connections"]), "{}");
  EXPECT_EQ(text(empty["traces"]), "[]");
}

TEST(NetworkValue, ErrorJournalForms) {
  using E = NetworkError;
  EXPECT_EQ(text(error_to_value(E{E::Dns{"x.test"}})), R"({"Dns":"x.test"})");
  EXPECT_EQ(text(error_to_value(E{E::Closed{18446744073709551615u}})),
            R"({"Closed":18446744073709551615})");
  EXPECT_EQ(text(error_to_value(E{E::WouldBlock{}})), R"("WouldBlock")");
  EXPECT_EQ(text(error_to_value(E{E::PacketLoss{}})), R"("PacketLoss")");
}

}  // namespace
}  // namespace zl::network
