#include "protocol/validate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/codec.hpp"

namespace zl::protocol {
namespace {

// A sound world: two computers (one on a declared node), a bare network node,
// two services, links, a route, DNS and a gateway pair.
WorldDefinition sound_world() {
  auto d = json::read_text<WorldDefinition>(R"({
    "id": "w",
    "profiles": [{"id": "ubuntu"}, {"id": "mac"}],
    "computers": [
      {"id": "laptop", "profile": "mac", "address": "10.0.0.2", "user": "ada"},
      {"id": "server", "profile": "ubuntu", "address": "10.0.0.3", "user": "root", "node": "srv"}],
    "network": {
      "nodes": [{"id": "srv", "address": "10.0.0.3"}, {"id": "web", "address": "fd00::1"}],
      "links": [{"from": "laptop", "to": "srv"}, {"from": "srv", "to": "web",
                 "loss_per_million": 1000000}],
      "routes": [{"from": "laptop", "to": "web", "via": "srv"}],
      "dns": [{"name": "Mail.Test.", "address": "fd00::1", "resolver": "srv"},
              {"name": "alias.test", "address": "mail.test"}],
      "gateway": {"denied_pairs": [["laptop", "web"]]}},
    "services": [
      {"id": "mail", "kind": "mail", "node": "web", "domains": ["mail.test", "MAIL.test."]},
      {"id": "bank", "kind": "bank", "node": "srv", "port": 8443, "domains": ["bank.test"]}]})");
  EXPECT_TRUE(d) << d.error().display();
  return *d;
}

struct Check {
  const char* name;
  std::function<void(WorldDefinition&)> change;
  const char* message;  // nullptr: still sound
};

class Validation : public ::testing::TestWithParam<Check> {};

TEST_P(Validation, FirstFailingCheckWins) {
  const Check& c = GetParam();
  WorldDefinition d = sound_world();
  c.change(d);
  const auto result = validate_definition(d);
  if (c.message == nullptr) {
    EXPECT_TRUE(result) << result.error().display();
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ErrorCode::invalid);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().reason, std::nullopt);
  }
}

NetworkNode node(std::string id, std::string address) {
  return NetworkNode{std::move(id), std::move(address), NodeZone::local};
}
ComputerDefinition computer(std::string id, std::string address, std::string node = "") {
  ComputerDefinition c;
  c.id = std::move(id);
  c.profile = "ubuntu";
  c.address = std::move(address);
  c.user = "u";
  c.node = std::move(node);
  return c;
}
ServiceDefinition service(std::string id, std::string node, uint16_t port = 80) {
  ServiceDefinition s;
  s.id = std::move(id);
  s.kind = "k";
  s.node = std::move(node);
  s.port = port;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Validation,
    ::testing::Values(
        Check{"Sound", [](WorldDefinition&) {}, nullptr},
        Check{"SchemaVersion",
              [](WorldDefinition& d) {
                d.schema_version = 2;
                d.id = "";
              },
              "unsupported world schema version"},
        Check{"BlankWorldId", [](WorldDefinition& d) { d.id = " \t\u00a0\u3000"; },
              "world id is empty"},
        Check{"WorldIdWithText", [](WorldDefinition& d) { d.id = " x "; }, nullptr},
        Check{"DuplicateProfile",
              [](WorldDefinition& d) {
                d.profiles.push_back(d.profiles[1]);
                d.computers[0].id = "";
              },
              "empty or duplicate profile id: mac"},
        Check{"BlankProfile", [](WorldDefinition& d) { d.profiles[0].id = "\n"; },
              "empty or duplicate profile id: \n"},
        Check{"DuplicateComputer",
              [](WorldDefinition& d) {
                d.computers[1].id = "laptop";
                d.services[1].id = "mail";
              },
              "empty or duplicate computer id: laptop"},
        Check{"EmptyService", [](WorldDefinition& d) { d.services[1].id = ""; },
              "empty or duplicate service id: "},
        Check{"DuplicateService", [](WorldDefinition& d) { d.services[1].id = "mail"; },
              "empty or duplicate service id: mail"},
        Check{"IdsAreCaseSensitive", [](WorldDefinition& d) { d.services[1].id = "Mail"; },
              nullptr},
        Check{"ProfileIdsDifferByTrailingBlank",
              [](WorldDefinition& d) { d.profiles.push_back(OsProfile{"mac ", "", "", "", true, ""}); },
              nullptr},
        Check{"TwoBlanksProfile", [](WorldDefinition& d) { d.profiles[0].id = "  "; },
              "empty or duplicate profile id:   "},
        Check{"BlankNode",
              [](WorldDefinition& d) { d.network.nodes.push_back(node("  ", "10.9.9.9")); },
              "empty or duplicate node id:   "},
        Check{"DuplicateNode",
              [](WorldDefinition& d) { d.network.nodes.push_back(node("web", "10.9.9.9")); },
              "empty or duplicate node id: web"},
        Check{"NodeIdsBeforeNodeAddresses",
              [](WorldDefinition& d) {
                d.network.nodes.push_back(node("x", "not an address"));
                d.network.nodes.push_back(node("web", "10.9.9.9"));
              },
              "empty or duplicate node id: web"},
        Check{"NodeAddress",
              [](WorldDefinition& d) { d.network.nodes.push_back(node("x", "10.0.0.256")); },
              "invalid node address 10.0.0.256"},
        Check{"DuplicateNodeAddress",
              [](WorldDefinition& d) { d.network.nodes.push_back(node("x", "fd00:0::0:1")); },
              "duplicate network address"},
        Check{"ComputersShareNode", [](WorldDefinition& d) { d.computers[1].node = "laptop"; },
              "multiple computers own one node"},
        Check{"ComputerNodeDefaultsToId",
              [](WorldDefinition& d) { d.computers.push_back(computer("srv", "10.0.0.3")); },
              "multiple computers own one node"},
        Check{"UnknownProfile", [](WorldDefinition& d) { d.computers[1].profile = "Ubuntu"; },
              "unknown profile Ubuntu"},
        Check{"EmptyUser", [](WorldDefinition& d) { d.computers[1].user = ""; },
              "computer user is empty"},
        Check{"BlankUserIsNotEmpty", [](WorldDefinition& d) { d.computers[1].user = " "; },
              nullptr},
        Check{"ComputerAddress", [](WorldDefinition& d) { d.computers[0].address = "laptop"; },
              "invalid computer address"},
        Check{"ComputerTakesNodeAddress",
              [](WorldDefinition& d) { d.computers[0].address = "fd00::1"; },
              "computer address belongs to another node"},
        Check{"ComputerTakesEarlierComputerAddress",
              [](WorldDefinition& d) { d.computers.push_back(computer("tablet", "10.0.0.2")); },
              "computer address belongs to another node"},
        Check{"ComputerNodeAddressMismatch",
              [](WorldDefinition& d) { d.computers[1].address = "10.0.0.4"; },
              "computer/node address mismatch"},
        Check{"ComputerOnNodeOfItsId",
              [](WorldDefinition& d) { d.computers.push_back(computer("web", "fd00:0::1")); },
              nullptr},
        Check{"ComputerOnNodeOfItsIdElsewhere",
              [](WorldDefinition& d) { d.computers.push_back(computer("web", "10.0.0.9")); },
              "computer/node address mismatch"},
        Check{"UnknownServiceNode", [](WorldDefinition& d) { d.services[0].node = "nowhere"; },
              "unknown service node nowhere"},
        Check{"ServiceOnComputerNode", [](WorldDefinition& d) { d.services[1].node = "laptop"; },
              nullptr},
        Check{"EmptyKind", [](WorldDefinition& d) { d.services[0].kind = ""; },
              "invalid service kind or port"},
        Check{"PortZero", [](WorldDefinition& d) { d.services[1].port = 0; },
              "invalid service kind or port"},
        Check{"DuplicateListener",
              [](WorldDefinition& d) { d.services.push_back(service("x", "srv", 8443)); },
              "duplicate service listener"},
        Check{"OtherPortSameNode",
              [](WorldDefinition& d) { d.services.push_back(service("x", "srv", 8444)); }, nullptr},
        Check{"EmptyDomain", [](WorldDefinition& d) { d.services[1].domains.push_back(".."); },
              "empty service domain"},
        Check{"DomainOnTwoNodes",
              [](WorldDefinition& d) { d.services[1].domains.push_back("Mail.Test"); },
              "domain owned by different service nodes"},
        Check{"DomainTwiceOnOneNode",
              [](WorldDefinition& d) {
                d.services.push_back(service("x", "web", 81));
                d.services.back().domains = {"mail.test"};
              },
              nullptr},
        Check{"LinkToUnknownNode", [](WorldDefinition& d) { d.network.links[0].to = "x"; },
              "invalid network link"},
        Check{"LinkLoss", [](WorldDefinition& d) { d.network.links[0].loss_per_million = 1000001; },
              "invalid network link"},
        Check{"RouteVia", [](WorldDefinition& d) { d.network.routes[0].via = "x"; },
              "invalid route"},
        Check{"RouteWithoutVia", [](WorldDefinition& d) { d.network.routes[0].via.reset(); },
              nullptr},
        Check{"RouteFrom", [](WorldDefinition& d) { d.network.routes[0].from = ""; },
              "invalid route"},
        Check{"DnsEmptyName", [](WorldDefinition& d) { d.network.dns[1].name = ""; },
              "invalid DNS record"},
        Check{"DnsDuplicateName", [](WorldDefinition& d) { d.network.dns[1].name = "mail.TEST"; },
              "invalid DNS record"},
        Check{"DnsBadAddress", [](WorldDefinition& d) { d.network.dns[1].address = "-x.test"; },
              "invalid DNS record"},
        Check{"DnsUnknownResolver", [](WorldDefinition& d) { d.network.dns[1].resolver = "x"; },
              "invalid DNS record"},
        Check{"DnsPointsElsewhere",
              [](WorldDefinition& d) { d.network.dns[0].address = "10.0.0.2"; },
              "service domain DNS points to a different node"},
        Check{"DnsPointsAtUnknownAddress",
              [](WorldDefinition& d) { d.network.dns[0].address = "192.0.2.1"; }, nullptr},
        Check{"DnsRecordsBeforeDomainCheck",
              [](WorldDefinition& d) {
                d.network.dns[0].address = "10.0.0.2";
                d.network.dns[1].address = "a_b.test";
              },
              "invalid DNS record"},
        Check{"GatewayPair",
              [](WorldDefinition& d) { d.network.gateway.denied_pairs.emplace_back("web", "x"); },
              "unknown gateway policy node"}),
    [](const ::testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

// A user names the home folder and a package its program file in /usr/bin:
// a name that is no single plain entry would build a machine whose working
// folder cannot be restored, or one that writes over its own initial files.
TEST(Validation, UsersAndPackagesArePlainNames) {
  for (const std::string& user :
       {std::string(".."), std::string("."), std::string("/"), std::string("a/.."),
        std::string("../x"), std::string("a\\b"), std::string("a\0b", 3)}) {
    WorldDefinition d = sound_world();
    d.computers[1].user = user;
    const auto result = validate_definition(d);
    ASSERT_FALSE(result) << user;
    EXPECT_EQ(result.error(), SimError::make(ErrorCode::invalid, "invalid computer user"));
  }
  for (const char* package : {"../../home/ada/notes.txt", "/etc/passwd", "..", ".", "a/b"}) {
    WorldDefinition d = sound_world();
    d.computers[0].packages = {"git", package};
    const auto result = validate_definition(d);
    ASSERT_FALSE(result) << package;
    EXPECT_EQ(result.error(), SimError::make(ErrorCode::invalid, "invalid package name"));
  }
  // Unusual but plain names pass; an empty package name is left to the build.
  for (const char* name : {"a b", "\xc3\xa9", "...", "..x", "a.b"}) {
    WorldDefinition d = sound_world();
    d.computers[1].user = name;
    d.computers[1].packages = {name, ""};
    const auto result = validate_definition(d);
    EXPECT_TRUE(result) << name << ": " << result.error().display();
  }
}

TEST(ValidHost, AddressesAndHostNames) {
  const std::string label63(63, 'a');
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"10.0.0.1", true},    {"fd00::1", true},      {"::ffff:10.0.0.1", true},
      {"x", true},           {"Mail-1.test.", true}, {name253, true},
      {name253 + ".", true}, {name253 + "b", false}, {label63 + "a.test", false},
      {"", false},           {".", false},           {"a.test..", false},
      {"a..test", false},    {"-a.test", false},     {"a-.test", false},
      {"a_b.test", false},   {"10.0.0.1:80", false}, {"caf\xc3\xa9.test", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_host(c.text), c.valid) << c.text;
}

TEST(FindProfile, FirstExactMatch) {
  WorldDefinition d = sound_world();
  d.profiles.push_back(d.profiles[1]);
  d.profiles.back().name = "second";
  const auto found = find_profile(d, "mac");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, &d.profiles[1]);
  const auto missing = find_profile(d, "MAC");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), SimError::make(ErrorCode::not_found, "profile MAC"));
}

}  // namespace
}  // namespace zl::protocol
