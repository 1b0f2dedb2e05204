#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.hpp"
#include "network/tests/fixtures.hpp"

namespace zl::network {
namespace {

using namespace testing;

DnsRecord a_record(std::string name, std::string address, uint64_t ttl = 60000000,
                   std::optional<std::string> resolver = std::nullopt) {
  return DnsRecord{std::move(name), {std::move(address)}, std::nullopt, ttl, std::move(resolver)};
}

DnsRecord cname(std::string name, std::string target, uint64_t ttl = 60000000) {
  return DnsRecord{std::move(name), {}, std::move(target), ttl, std::nullopt};
}

std::string answer(const NetResult<std::vector<std::string>>& r) {
  if (!r) return transport_error(r.error());
  std::string out;
  for (const std::string& a : r.value()) out += (out.empty() ? "" : ",") + a;
  return out;
}

// c and r (c's possible resolver) are 5 ms apart; web serves shop.test.
Network dns_network(std::vector<DnsRecord> records) {
  NetworkConfig config =
      cfg({node("c", "10.0.0.1"), node("r", "10.0.0.53"), node("web", "10.0.0.2")},
          {link("c", "r", 5000), link("c", "web", 1)});
  config.dns = std::move(records);
  return make(std::move(config));
}

TEST(ResolveName, LiteralsAndLocalhostNeedNoRecords) {
  struct Case {
    const char* name;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"LOCALHOST.", "127.0.0.1"},
      {"localhost", "127.0.0.1"},
      {"10.0.0.7", "10.0.0.7"},
      {"10.0.0.7.", "10.0.0.7"},
      {"FD00:0:0::1", "fd00::1"},
      {"0:0:0:0:0:0:0:1", "::1"},
      {"::FFFF:10.0.0.1", "::ffff:10.0.0.1"},
      {"fd00:0:0:1:0:0:0:2", "fd00:0:0:1::2"},
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
      {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
  };
  for (const Case& c : cases) {
    Network n = dns_network({});
    n.config.nodes[0].resolver = "r";  // literals never travel
    EXPECT_EQ(answer(resolve_name(n, "c", c.name, 7)), c.want) << c.name;
    EXPECT_TRUE(n.traces.empty()) << c.name;
    EXPECT_TRUE(n.cache.empty()) << c.name;
    EXPECT_EQ(n.dns_ready_at, 7u);
  }
}

TEST(ResolveName, NormalisedNamesShareOneCacheEntry) {
  Network n = dns_network({a_record("Shop.Test.", "10.0.0.2")});
  EXPECT_EQ(answer(resolve_name(n, "c", "SHOP.test..", 100)), "10.0.0.2");
  EXPECT_EQ(answer(resolve_name(n, "c", "shop.test", 100)), "10.0.0.2");
  EXPECT_EQ(answer(resolve_name(n, "web", "shop.test", 100)), "10.0.0.2");
  const std::vector<NetworkTrace> want = {
      {1, 100, "c", "shop.test", "dns", "10.0.0.2"},
      {2, 100, "c", "shop.test", "dns_cache", "10.0.0.2"},
      {3, 100, "web", "shop.test", "dns", "10.0.0.2"},
  };
  EXPECT_EQ(std::vector<NetworkTrace>(n.traces.begin(), n.traces.end()), want);
  ASSERT_EQ(n.cache.size(), 2u);  // one entry per querying node
  EXPECT_EQ(n.cache.begin()->first, std::string("c\0shop.test", 11));
  EXPECT_EQ(n.cache.begin()->second, (CacheEntry{{"10.0.0.2"}, 60000100}));
}

TEST(ResolveName, CacheEntryExpiringNowIsNotUsed) {
  Network n = dns_network({a_record("shop.test", "10.0.0.2", 50)});
  ASSERT_TRUE(resolve_name(n, "c", "shop.test", 100).has_value());
  ASSERT_TRUE(resolve_name(n, "c", "shop.test", 149).has_value());
  n.config.dns[0].addresses = {"10.0.0.9"};
  EXPECT_EQ(answer(resolve_name(n, "c", "shop.test", 150)), "10.0.0.9");
  EXPECT_EQ(trace_kinds(n), (std::vector<std::string>{"dns", "dns_cache", "dns"}));
}

TEST(ResolveName, Failures) {
  struct Case {
    const char* name;
    std::vector<DnsRecord> records;
    const char* asked;
    const char* want;
  };
  std::vector<DnsRecord> chain31, chain32;
  for (int i = 0; i < 31; ++i) {
    chain31.push_back(cname("n" + std::to_string(i), "n" + std::to_string(i + 1)));
  }
  chain31.push_back(a_record("n31", "10.0.0.2"));
  for (int i = 0; i < 32; ++i) {
    chain32.push_back(cname("n" + std::to_string(i), "n" + std::to_string(i + 1)));
  }
  chain32.push_back(a_record("n32", "10.0.0.2"));
  const std::vector<Case> cases = {
      {"31 CNAMEs then an address", chain31, "N0.", "10.0.0.2"},
      {"32 CNAMEs", chain32, "n0", "DNS resolution failed: CNAME depth exceeded"},
      {"cycle",
       {cname("a.test", "b.test"), cname("b.test", "A.TEST.")},
       "a.test",
       "DNS resolution failed: CNAME cycle"},
      {"self cycle", {cname("a.test", "a.test")}, "a.test", "DNS resolution failed: CNAME cycle"},
      {"no records", {}, "Missing.Test", "DNS resolution failed: missing.test"},
      {"dangling CNAME", {cname("a.test", "B.test")}, "a.test", "DNS resolution failed: b.test"},
      {"record without addresses",
       {DnsRecord{"a.test", {}, std::nullopt, 1, std::nullopt}},
       "a.test",
       "DNS resolution failed: invalid record a.test"},
      {"record with a name for an address",
       {DnsRecord{"a.test", {"10.0.0.2", "web"}, std::nullopt, 1, std::nullopt}},
       "a.test",
       "DNS resolution failed: invalid record a.test"},
      {"several addresses in order",
       {DnsRecord{"a.test", {"10.0.0.3", "fd00::3"}, std::nullopt, 1, std::nullopt}},
       "a.test",
       "10.0.0.3,fd00::3"},
  };
  for (const Case& c : cases) {
    Network n = dns_network(c.records);
    const auto r = resolve_name(n, "c", c.asked, 9);
    EXPECT_EQ(answer(r), c.want) << c.name;
    if (!r) {
      ASSERT_EQ(n.traces.size(), 1u) << c.name;
      EXPECT_EQ(n.traces[0], (NetworkTrace{1, 9, "c", c.asked, "dns_error", c.want})) << c.name;
      EXPECT_TRUE(n.cache.empty()) << c.name;
    }
  }

  Network n = dns_network({});
  EXPECT_EQ(answer(resolve_name(n, "ghost", "Shop.Test", 3)), "unknown node: ghost");
  EXPECT_EQ(n.traces.back(),
            (NetworkTrace{1, 3, "ghost", "Shop.Test", "dns_error", "unknown node: ghost"}));
}

TEST(ResolveName, ResolverRoundTripAndCacheLifetime) {
  // a.test (ttl 300 s) -> b.test (ttl 10 s); c asks through r, 5 ms away.
  Network n =
      dns_network({cname("a.test", "b.test", 300000000), a_record("b.test", "10.0.0.2", 10000000)});
  n.config.nodes[0].resolver = "r";
  const uint64_t t = 1000000;
  EXPECT_EQ(answer(resolve_name(n, "c", "a.test", t)), "10.0.0.2");
  EXPECT_EQ(n.dns_ready_at, t + 10000);
  EXPECT_EQ(n.cache.begin()->second.expires, t + 10000 + 10000000);
  EXPECT_EQ(n.traces.back(), (NetworkTrace{1, t + 10000, "c", "a.test", "dns", "10.0.0.2"}));

  EXPECT_EQ(answer(resolve_name(n, "c", "a.test", t)), "10.0.0.2");
  EXPECT_EQ(n.dns_ready_at, t);
  EXPECT_EQ(n.traces.back().kind, "dns_cache");
}

TEST(ResolveName, RecordsServedByResolvers) {
  // Two records for one name, served by r and by web.
  auto records = [] {
    return std::vector<DnsRecord>{a_record("x.test", "10.0.0.1", 1, "r"),
                                  a_record("x.test", "10.0.0.2", 1, "web")};
  };
  Network by_web = dns_network(records());
  by_web.config.nodes[0].resolver = "web";
  EXPECT_EQ(answer(resolve_name(by_web, "c", "x.test", 0)), "10.0.0.2");
  EXPECT_EQ(by_web.dns_ready_at, 2u);  // one round trip to web only

  Network direct = dns_network(records());
  EXPECT_EQ(answer(resolve_name(direct, "c", "x.test", 0)), "10.0.0.1");
  EXPECT_EQ(direct.dns_ready_at, 10000u);  // paid a round trip to r

  Network broken = dns_network(records());
  broken.config.nodes[1].addresses.clear();
  EXPECT_EQ(answer(resolve_name(broken, "c", "x.test", 0)),
            "DNS resolution failed: resolver has no address");

  Network lonely = dns_network(records());
  lonely.config.nodes[0].addresses.clear();
  EXPECT_EQ(answer(resolve_name(lonely, "c", "x.test", 0)),
            "DNS resolution failed: source has no address");

  Network ghost = dns_network(records());
  ghost.config.nodes[0].resolver = "nowhere";
  EXPECT_EQ(answer(resolve_name(ghost, "c", "x.test", 0)), "unknown node: nowhere");

  Network cut = dns_network(records());
  cut.config.links[0].enabled = false;
  EXPECT_EQ(answer(resolve_name(cut, "c", "x.test", 0)), "unreachable: c -> r");
}

}  // namespace
}  // namespace zl::network
