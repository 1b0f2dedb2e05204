#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "network/network.hpp"
#include "network/tests/fixtures.hpp"

namespace zl::network {
namespace {

using namespace testing;
constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

TEST(Transit, PathsPolicyAndTime) {
  struct Case {
    const char* name;
    NetworkConfig config;
    const char* from;
    const char* to;
    uint64_t start;
    std::string want;  // arrival in decimal, or the error text
  };
  const auto lan = [](NetworkConfig c) {
    c.implicit_lan = true;
    return c;
  };
  const std::vector<Node> abc = {node("a", "10.0.0.1"), node("b", "10.0.0.2"),
                                 node("c", "10.0.0.3", NodeZone::internet)};
  std::vector<Case> cases = {
      {"one-way link forward", cfg(abc, {link("a", "b", 7, false)}), "a", "b", 100, "107"},
      {"one-way link backward", cfg(abc, {link("a", "b", 7, false)}), "b", "a", 100,
       "unreachable: b -> a"},
      {"latencies add up", cfg(abc, {link("a", "b", 1000), link("c", "b", 2000)}), "a", "c", 5,
       "3005"},
      {"fewest links win over lower latency",
       cfg(abc, {link("a", "b", 1), link("b", "c", 1), link("a", "c", 50)}), "a", "c", 0, "50"},
      {"latency saturates", cfg(abc, {link("a", "b", k_max - 3), link("b", "c", 10)}), "a", "c", 1,
       std::to_string(k_max)},
      {"no links, implicit LAN", lan(cfg(abc)), "a", "c", 42, "42"},
      {"no links, no implicit LAN", cfg(abc), "a", "c", 42, "unreachable: a -> c"},
      {"disabled link carries nothing", cfg(abc, {Link{"a", "b", true, 1, 0, false}}), "a", "b", 0,
       "unreachable: a -> b"},
      {"same node needs no path", cfg(abc), "b", "b", 9, "9"},
      {"unknown source first", cfg(abc), "x", "y", 0, "unknown node: x"},
      {"unknown destination", cfg(abc), "a", "y", 0, "unknown node: y"},
  };
  Case denied{
      "denied pair", cfg(abc, {link("a", "b", 1)}), "a", "b", 0, "network policy denied: a -> b"};
  denied.config.denied_pairs.insert({"a", "b"});
  cases.push_back(denied);
  Case reverse = denied;
  reverse.name = "denied pair is one-way";
  reverse.from = "b";
  reverse.to = "a";
  reverse.want = "1";
  cases.push_back(reverse);
  Case local{"local zone closed",
             cfg(abc, {link("c", "a", 1)}),
             "c",
             "a",
             0,
             "network policy denied: c -> a"};
  local.config.allow_local = false;
  cases.push_back(local);
  Case internet{"internet zone closed",         cfg(abc, {link("a", "c", 1)}), "a", "c", 0,
                "network policy denied: a -> c"};
  internet.config.allow_internet = false;
  cases.push_back(internet);

  for (Case& c : cases) {
    Network n = make(std::move(c.config));
    const auto t = n.transit(c.from, c.to, "10.0.0.9", c.start);
    EXPECT_EQ(t ? std::to_string(*t) : transport_error(t.error()), c.want) << c.name;
  }
}

TEST(Transit, RouteChoice) {
  // s reaches d (10.1.2.7) and e (10.1.9.9) through r (slow) or q (slower);
  // the arrival time tells which first hop was taken.
  const std::vector<Node> nodes = {node("s", "10.0.0.1"), node("r", "10.0.0.2"),
                                   node("q", "10.0.0.3"), node("d", "10.1.2.7"),
                                   node("e", "10.1.9.9")};
  const std::vector<Link> links = {link("s", "r", 100), link("s", "q", 200), link("r", "d", 1),
                                   link("q", "d", 1),   link("r", "e", 1),   link("q", "e", 1)};
  const Route wide{"s", "10.1.0.0/16", "r"};
  const Route narrow{"s", "10.1.2.0/24", "q"};
  struct Case {
    const char* name;
    std::vector<Route> routes;
    const char* to;
    const char* address;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no routes: shortest path, first link", {}, "d", "10.1.2.7", "101"},
      {"longest prefix", {wide, narrow}, "d", "10.1.2.7", "201"},
      {"longest prefix, listed first", {narrow, wide}, "d", "10.1.2.7", "201"},
      {"outside the narrow prefix", {wide, narrow}, "e", "10.1.9.9", "101"},
      {"node id beats CIDRs", {{"s", "d", "r"}, wide, narrow}, "d", "10.1.2.7", "101"},
      {"tie: later route wins", {{"s", "10.1.2.0/24", "r"}, narrow}, "d", "10.1.2.7", "201"},
      {"tie: later route wins (swapped)",
       {narrow, {"s", "10.1.2.0/24", "r"}},
       "d",
       "10.1.2.7",
       "101"},
      {"routes from s cover other destinations only",
       {{"s", "10.9.0.0/16", "q"}},
       "d",
       "10.1.2.7",
       "unreachable: no route from s to d"},
      {"unparsable route destination never matches",
       {{"s", "10.1.2.0/x", "q"}},
       "d",
       "10.1.2.7",
       "unreachable: no route from s to d"},
      {"routes of other sources do not count", {{"r", "10.9.0.0/16", "q"}}, "d", "10.1.2.7", "101"},
      {"via without a link", {{"s", "d", "e"}}, "d", "10.1.2.7", "unreachable: s -> d"},
      {"IPv4-mapped address in an IPv4 route", {wide, narrow}, "d", "::ffff:10.1.2.7", "201"},
  };
  for (const Case& c : cases) {
    Network n = make(cfg(nodes, links, c.routes));
    const auto t = n.transit("s", c.to, c.address, 0);
    EXPECT_EQ(t ? std::to_string(*t) : transport_error(t.error()), c.want) << c.name;
  }
}

TEST(Transit, LossDrawsFromTheSeed) {
  // With seed 0 the first two draws are 607535 and 355700 (mod one million).
  struct Case {
    uint32_t loss;
    std::vector<std::string> want;  // outcome of consecutive transits
  };
  const std::vector<Case> cases = {
      {607536, {"simulated packet loss"}},
      {607535, {"ok", "simulated packet loss"}},
      {355700, {"ok", "ok"}},
      {1000000, {"simulated packet loss", "simulated packet loss"}},
  };
  for (const Case& c : cases) {
    Network n = make(
        cfg({node("a", "10.0.0.1"), node("b", "10.0.0.2")}, {link("b", "a", 20, false, c.loss)}),
        0);
    std::vector<std::string> got;
    for (size_t i = 0; i < c.want.size(); ++i) got.push_back(outcome(n.transit("b", "a", "", 0)));
    EXPECT_EQ(got, c.want) << c.loss;
    EXPECT_EQ(n.rng, 0x9E3779B97F4A7C15ull * c.want.size()) << "one draw per lossy link";
  }

  Network n = make(
      cfg({node("a", "10.0.0.1"), node("b", "10.0.0.2")}, {link("a", "b", 10, true, 1000000)}), 5);
  EXPECT_EQ(outcome(n.transit("b", "a", "", 3)), "simulated packet loss");
  ASSERT_EQ(n.traces.size(), 1u);
  EXPECT_EQ(n.traces[0], (NetworkTrace{1, 13, "b", "a", "drop", "configured link loss"}));

  // Lossless paths never draw.
  Network quiet =
      make(cfg({node("a", "10.0.0.1"), node("b", "10.0.0.2")}, {link("a", "b", 10)}), 5);
  EXPECT_EQ(outcome(quiet.transit("a", "b", "", 0)), "ok");
  EXPECT_EQ(quiet.rng, 5u);
}

TEST(Cidr, ParseAndContain) {
  struct Case {
    const char* cidr;
    const char* address;
    std::string want;  // "true", "false" or the error text
  };
  const std::vector<Case> cases = {
      {"10.1.0.0/16", "10.1.200.3", "true"},
      {"10.1.0.0/16", "10.2.0.1", "false"},
      {"10.1.2.128/25", "10.1.2.200", "true"},
      {"10.1.2.128/25", "10.1.2.127", "false"},
      {"0.0.0.0/0", "203.0.113.9", "true"},
      {"10.0.0.0/8", "::ffff:10.9.9.9", "true"},
      {"10.0.0.0/8", "fd00::10.9.9.9", "false"},
      {"::/0", "10.0.0.1", "false"},
      {"fd00::/8", "fdff::1", "true"},
      {"fd00::/16", "fd01::1", "false"},
      {"fd00::1/128", "fd00::1", "true"},
      {"10.0.0.0/+8", "10.3.3.3", "true"},
      {"10.0.0.0", "10.0.0.1", "invalid network configuration: CIDR expected: 10.0.0.0"},
      {"10.0.0.0/33", "10.0.0.1", "invalid network configuration: 10.0.0.0/33"},
      {"fd00::/129", "fd00::1", "invalid network configuration: fd00::/129"},
      {"10.0.0.0/-1", "10.0.0.1", "invalid network configuration: 10.0.0.0/-1"},
      {"10.0.0.0/+", "10.0.0.1", "invalid network configuration: 10.0.0.0/+"},
      {"host/8", "10.0.0.1", "invalid network configuration: host/8"},
      {"10.0.0.0/8", "host", "invalid network configuration: host"},
  };
  for (const Case& c : cases) {
    const auto r = cidr_contains(c.cidr, c.address);
    EXPECT_EQ(r ? (*r ? "true" : "false") : transport_error(r.error()), c.want)
        << c.cidr << " " << c.address;
  }
}

TEST(RouteHelpers, PrefixLengthAndBrackets) {
  EXPECT_EQ(route_prefix_len("10.0.0.0/16"), 16u);
  EXPECT_EQ(route_prefix_len("10.0.0.0/+24"), 24u);
  EXPECT_EQ(route_prefix_len("fd00::/255"), 255u);
  EXPECT_EQ(route_prefix_len("fd00::/256"), 255u);
  EXPECT_EQ(route_prefix_len("node"), 255u);
  EXPECT_EQ(route_prefix_len("10.0.0.0/x"), 255u);
  EXPECT_EQ(strip_brackets("[::1]"), "::1");
  EXPECT_EQ(strip_brackets("[[fd00::1]]"), "fd00::1");
  EXPECT_EQ(strip_brackets("host"), "host");
}

// c asks web (one link of 500 us) for pages; web runs the HTTP service
// "shop" on 80 and 443 with the domain shop.test.
Network shop_network() {
  NetworkConfig config =
      cfg({node("c", "10.0.0.1"), node("web", "10.0.0.2")}, {link("c", "web", 500)});
  config.dns.push_back(DnsRecord{"shop.test", {"10.0.0.2"}, std::nullopt, 60000000, std::nullopt});
  config.listeners = {
      http_listener("web", "10.0.0.2", 80, "shop"), http_listener("web", "10.0.0.2", 443, "shop"),
      http_listener("c", "::1", 8080, "dev"), http_listener("c", "0.0.0.0", 9000, "any"),
      Listener{"web", "10.0.0.2", 22, ListenerProtocol::tcp, 4, std::nullopt}};
  return make(std::move(config));
}

TEST(ResolveRequest, UrlPolicyAndDestination) {
  struct Case {
    const char* url;
    std::string want;  // "destination address:port service ready_at" or the error text
  };
  const std::vector<Case> cases = {
      {"http://shop.test/cart?x=1", "web 10.0.0.2:80 shop 1500"},
      {"https://SHOP.Test./", "web 10.0.0.2:443 shop 1500"},
      {"http://@shop.test/", "web 10.0.0.2:80 shop 1500"},
      {"http://10.0.0.2:80", "web 10.0.0.2:80 shop 1500"},
      {"http://[::1]:8080/", "c ::1:8080 dev 1000"},
      {"http://127.0.0.5:9000/", "c 127.0.0.5:9000 any 1000"},
      {"http://localhost:9000/", "c 127.0.0.1:9000 any 1000"},
      {"ftp://shop.test/", "network policy denied: unsupported scheme"},
      {"http://:secret@shop.test/", "network policy denied: URL credentials unsupported"},
      {"http://admin@shop.test/", "network policy denied: URL credentials unsupported"},
      {"http:///", "invalid network configuration: missing hostname"},
      {"shop.test/cart", "invalid network configuration: relative URL without a base"},
      {"http://shop.test:65536/", "invalid network configuration: invalid port number"},
      {"http://nowhere.test/", "DNS resolution failed: nowhere.test"},
      {"http://10.9.9.9/",
       "network policy denied: host address 10.9.9.9 requires explicit adapter"},
      {"http://127.0.0.5:8080/", "connection refused: 127.0.0.5:8080"},
      {"http://shop.test:81/", "connection refused: 10.0.0.2:81"},
      {"http://shop.test:22/", "connection refused: listener is not HTTP service"},
  };
  for (const Case& c : cases) {
    Network n = shop_network();
    const auto r = resolve_request(n, "c", get(c.url), 1000);
    const std::string got = r ? r->destination + " " + r->address + ":" + std::to_string(r->port) +
                                    " " + r->service_id + " " + std::to_string(r->ready_at)
                              : transport_error(r.error());
    EXPECT_EQ(got, c.want) << c.url;
    if (r) {
      EXPECT_EQ(r->source, "c");
      ASSERT_FALSE(n.traces.empty());
      EXPECT_EQ(n.traces.back(), (NetworkTrace{n.traces.back().sequence, 1000, "c", r->destination,
                                               "http_request", std::string("GET ") + c.url}));
    }
  }

  // Refused schemes cost no DNS work.
  Network n = shop_network();
  ASSERT_FALSE(resolve_request(n, "c", get("ftp://shop.test/"), 0).has_value());
  EXPECT_TRUE(n.traces.empty());
  EXPECT_TRUE(n.cache.empty());
}

TEST(ResolveRequest, LeavesAfterResolverRoundTrip) {
  Network n = shop_network();
  n.config.nodes[0].resolver = "web";
  const auto r = resolve_request(n, "c", get("http://shop.test/"), 1000);
  ASSERT_TRUE(r.has_value()) << transport_error(r.error());
  EXPECT_EQ(n.dns_ready_at, 2000u);  // there and back over the 500 us link
  EXPECT_EQ(r->ready_at, 2500u);
  EXPECT_EQ(trace_kinds(n), (std::vector<std::string>{"dns", "http_request"}));
}

TEST(ResponseArrival, UsesTheAnswersOwnDirection) {
  Network n = shop_network();
  const ResolvedRequest resolved = *resolve_request(n, "c", get("http://shop.test/"), 0);
  EXPECT_EQ(outcome(response_arrival(n, resolved, 200, 700)), "ok");
  EXPECT_EQ(n.traces.back(),
            (NetworkTrace{n.traces.back().sequence, 1200, "web", "c", "http_response", "200"}));

  Network pair = shop_network();
  pair.config.denied_pairs.insert({"web", "c"});
  const auto there = resolve_request(pair, "c", get("http://shop.test/"), 0);
  ASSERT_TRUE(there.has_value());
  EXPECT_EQ(outcome(response_arrival(pair, *there, 200, 600)), "network policy denied: web -> c");

  Network closed = shop_network();
  closed.config.allow_local = false;  // both nodes are local: the request already fails
  EXPECT_EQ(outcome(resolve_request(closed, "c", get("http://shop.test/"), 0)),
            "network policy denied: c -> web");
  EXPECT_EQ(outcome(response_arrival(closed, resolved, 200, 600)),
            "network policy denied: web -> c");

  ResolvedRequest gone = resolved;
  gone.source = "ghost";
  EXPECT_EQ(outcome(response_arrival(n, gone, 200, 0)), "unknown node: ghost");
}

TEST(ResponseArrival, RequesterWithoutAddressRoutesAsLoopback) {
  // web reaches n through y (fast, found first) or z (slow); a route for
  // 127.0.0.0/8 forces the slow first hop, so it must be the address used.
  NetworkConfig config =
      cfg({node("n", ""), node("web", "10.0.0.2"), node("y", "10.0.0.3"), node("z", "10.0.0.4")},
          {link("web", "y", 1), link("web", "z", 900), link("y", "n", 1), link("z", "n", 1)});
  config.routes.push_back(Route{"web", "127.0.0.0/8", "z"});
  Network net = make(std::move(config));
  const ResolvedRequest resolved{"n", "web", "10.0.0.2", 80, "shop", 0};
  const auto t = response_arrival(net, resolved, 404, 100);
  ASSERT_TRUE(t.has_value()) << transport_error(t.error());
  EXPECT_EQ(*t, 1001u);
  EXPECT_EQ(net.traces.back().detail, "404");
}

}  // namespace
}  // namespace zl::network
