#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.hpp"
#include "network/tests/fixtures.hpp"

namespace zl::network {
namespace {

using namespace testing;

TEST(FindListener, SpecificWildcardAndOrder) {
  const auto tcp = ListenerProtocol::tcp;
  const auto udp = ListenerProtocol::udp;
  const std::vector<Listener> listeners = {
      {"a", "10.0.0.1", 53, udp, 1, std::nullopt},
      {"a", "0.0.0.0", 80, tcp, 2, "any"},
      {"a", "10.0.0.1", 80, tcp, 3, "own"},
      {"a", "10.0.0.11", 81, tcp, 4, "second"},
      {"b", "::", 80, tcp, 5, "b"},
  };
  struct Case {
    const char* node;
    const char* address;
    uint16_t port;
    ListenerProtocol protocol;
    std::string want;  // owning process, or the error text
  };
  const std::vector<Case> cases = {
      {"a", "10.0.0.1", 80, tcp, "2"},  // the wildcard comes first in the list
      {"a", "10.0.0.11", 81, tcp, "4"},
      {"a", "10.0.0.1", 81, tcp, "connection refused: 10.0.0.1:81"},
      {"a", "10.0.0.1", 53, udp, "1"},
      {"a", "10.0.0.1", 53, tcp, "connection refused: 10.0.0.1:53"},
      {"b", "10.0.0.2", 80, tcp, "5"},  // either wildcard covers either family
      {"c", "10.0.0.3", 80, tcp, "connection refused: 10.0.0.3:80"},
  };
  for (const Case& c : cases) {
    const auto found = find_listener(listeners, c.node, c.address, c.port, c.protocol);
    EXPECT_EQ(found ? std::to_string(*found->process) : transport_error(found.error()), c.want)
        << c.node << " " << c.address << ":" << c.port;
  }
}

TEST(StartService, WithoutProcessAndOnLoopbackRequests) {
  Network n = make(cfg({node("web", "10.0.0.2")}));
  protocol::ServiceDefinition dev;
  dev.id = "dev";
  dev.node = "web";
  dev.port = 8443;
  ASSERT_TRUE(n.start_service(dev, std::nullopt).has_value());
  ASSERT_EQ(n.config.listeners.size(), 2u);
  EXPECT_EQ(n.config.listeners[1],
            (Listener{"web", "10.0.0.2", 443, ListenerProtocol::tcp, std::nullopt, "dev"}));
  ASSERT_TRUE(n.start_service(dev, 12).has_value());
  EXPECT_EQ(n.config.listeners.size(), 2u);
  EXPECT_EQ(n.config.listeners[0].process, 12u);
  EXPECT_EQ(n.config.listeners[1].process, 12u);

  // A listener on 127.0.0.1 takes what the node sends to itself there.
  ASSERT_TRUE(n.bind_listener(http_listener("web", "127.0.0.1", 5000, "loop")).has_value());
  const auto r = resolve_request(n, "web", get("http://127.0.0.1:5000/"), 3);
  ASSERT_TRUE(r.has_value()) << transport_error(r.error());
  EXPECT_EQ(r->service_id, "loop");
  EXPECT_EQ(r->ready_at, 3u);
}

TEST(ProcessCleanup, ReleasesListenersAndClosesConnections) {
  NetworkConfig config =
      cfg({node("c", "10.0.0.1"), node("web", "10.0.0.2")}, {link("c", "web", 10)});
  config.dns.push_back(DnsRecord{"shop.test", {"10.0.0.2"}, std::nullopt, 1, std::nullopt});
  config.listeners = {
      Listener{"web", "10.0.0.2", 80, ListenerProtocol::tcp, 7, "shop"},
      Listener{"web", "10.0.0.2", 81, ListenerProtocol::tcp, 8, "other"},
      Listener{"web", "10.0.0.2", 443, ListenerProtocol::tcp, 7, "shop"},
      Listener{"c", "10.0.0.1", 80, ListenerProtocol::tcp, 7, "same pid, other node"},
  };
  Network n = make(std::move(config));
  auto connection = [](uint64_t id, std::string src, std::optional<uint64_t> sp, std::string dst,
                       std::optional<uint64_t> dp) {
    Connection c;
    c.id = id;
    c.source = std::move(src);
    c.source_process = sp;
    c.destination = std::move(dst);
    c.destination_process = dp;
    return c;
  };
  n.connections[1] = connection(1, "c", 3, "web", 7);  // to the process
  n.connections[2] = connection(2, "web", 7, "c", 3);  // from the process
  n.connections[3] = connection(3, "c", 7, "web", 8);  // pid 7 of another node
  n.connections[4] = connection(4, "web", std::nullopt, "c", 7);

  process_cleanup(n, "web", 7, 55);

  std::vector<std::string> services;
  for (const Listener& l : n.config.listeners) services.push_back(*l.service);
  EXPECT_EQ(services, (std::vector<std::string>{"other", "same pid, other node"}));
  EXPECT_TRUE(n.connections[1].closed);
  EXPECT_TRUE(n.connections[2].closed);
  EXPECT_FALSE(n.connections[3].closed);
  EXPECT_FALSE(n.connections[4].closed);
  EXPECT_EQ(n.connections.size(), 4u);
  EXPECT_EQ(n.traces.back(), (NetworkTrace{1, 55, "web", "web", "process_cleanup", "7"}));
  EXPECT_EQ(outcome(resolve_request(n, "c", get("http://shop.test/"), 60)),
            "connection refused: 10.0.0.2:80");
}

TEST(TcpProbe, ReachesAnyTcpListener) {
  NetworkConfig config =
      cfg({node("c", "10.0.0.1"), node("web", "10.0.0.2")}, {link("c", "web", 10)});
  config.dns.push_back(DnsRecord{"shop.test", {"10.0.0.2"}, std::nullopt, 1, std::nullopt});
  config.listeners = {http_listener("web", "10.0.0.2", 22, "shop"),
                      Listener{"web", "0.0.0.0", 5432, ListenerProtocol::tcp, 4, std::nullopt},
                      Listener{"web", "0.0.0.0", 53, ListenerProtocol::udp, 4, std::nullopt}};
  struct Case {
    const char* host;
    uint16_t port;
    std::string want;  // "address arrival", or the error text
  };
  const std::vector<Case> cases = {
      {"shop.test", 22, "10.0.0.2 110"},
      {"10.0.0.2", 5432, "10.0.0.2 110"},
      {"localhost", 22, "connection refused: 127.0.0.1:22"},
      {"10.0.0.2", 53, "connection refused: 10.0.0.2:53"},
      {"10.0.0.9", 22, "unreachable: 10.0.0.9"},
      {"nowhere.test", 22, "DNS resolution failed: nowhere.test"},
  };
  for (const Case& c : cases) {
    Network n = make(config);
    n.pending_streams.push_back(PendingStream{1, true, {1}, 100});
    const auto probe = tcp_probe(n, "c", c.host, c.port, 100);
    EXPECT_EQ(probe ? probe->address + " " + std::to_string(probe->arrival)
                    : transport_error(probe.error()),
              c.want)
        << c.host << ":" << c.port;
    EXPECT_EQ(n.current_time, 100u) << "the probe advances the clock first";
    EXPECT_TRUE(n.pending_streams.empty());
    if (probe) {
      EXPECT_EQ(n.traces.back(), (NetworkTrace{n.traces.back().sequence, 110, "c", "web",
                                               "tcp_probe", "10.0.0.2:" + std::to_string(c.port)}));
    }
  }
}

}  // namespace
}  // namespace zl::network
