#include <gtest/gtest.h>

#include <string>

#include "common/codec.hpp"
#include "protocol/definition.hpp"

namespace zl::protocol {
namespace {

struct Refusal {
  const char* text;
  const char* message;
  uint64_t column;
};

class DefinitionRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(DefinitionRefusal, MessageAndPosition) {
  const Refusal& c = GetParam();
  const auto result = json::read_text<WorldDefinition>(c.text);
  ASSERT_FALSE(result) << c.text;
  EXPECT_EQ(result.error().message, c.message) << c.text;
  EXPECT_EQ(result.error().line, 1u) << c.text;
  EXPECT_EQ(result.error().column, c.column) << c.text;
}

// Column: the byte where the reader stopped (1-based).
INSTANTIATE_TEST_SUITE_P(
    Reading, DefinitionRefusal,
    ::testing::Values(
        // The definition itself.
        Refusal{R"("w")", R"(invalid type: string "w", expected struct WorldDefinition)", 3},
        Refusal{R"(7)", "invalid type: integer `7`, expected struct WorldDefinition", 1},
        Refusal{R"({})", "missing field `id`", 2},
        Refusal{R"({"schema_version": 1})", "missing field `id`", 21},
        Refusal{R"([])", "invalid length 1, expected struct WorldDefinition with 7 elements", 2},
        Refusal{R"([1])", "invalid length 1, expected struct WorldDefinition with 7 elements", 3},
        Refusal{R"([1, "w", [], [], {}, [], null, 5])", "trailing characters", 32},
        Refusal{R"({"id": "w", "id": "x"})", "duplicate field `id`", 16},
        Refusal{R"({"id": "w", "schema_version": 1.5})",
                "invalid type: floating point `1.5`, expected u32", 33},
        Refusal{R"({"id": "w", "schema_version": -1})", "invalid value: integer `-1`, expected u32",
                32},
        Refusal{R"({"id": "w", "schema_version": 4294967296})",
                "invalid value: integer `4294967296`, expected u32", 40},
        Refusal{R"({"id": null})", "invalid type: unit value, expected a string", 11},
        Refusal{R"({"id": "w", "profiles": {}})", "invalid type: map, expected a sequence", 24},
        Refusal{R"({"id": "w", "services": "s"})",
                R"(invalid type: string "s", expected a sequence)", 27},
        Refusal{R"({"id": "w", "comment": [1,]})", "trailing comma", 27},
        // Profiles.
        Refusal{R"({"id": "w", "profiles": [[]]})",
                "invalid length 0, expected struct OsProfile with 6 elements", 27},
        Refusal{R"({"id": "w", "profiles": [{"id": "p", "case_sensitive": "no"}]})",
                R"(invalid type: string "no", expected a boolean)", 59},
        // Computers.
        Refusal{R"({"id": "w", "computers": [{"id": "c", "profile": "p"}]})",
                "missing field `address`", 53},
        Refusal{R"({"id": "w", "computers": [["c", "p", "10.0.0.2"]]})",
                "invalid length 3, expected struct ComputerDefinition with 10 elements", 48},
        Refusal{R"({"id": "w", "computers": [["c", "p", "a", "u", "", {}, {}, [], [], null, 1]]})",
                "trailing characters", 74},
        Refusal{R"({"id": "w", "computers": [["c", "p", "a", "u", "", {"/f": 1}]]})",
                "invalid type: integer `1`, expected a string", 59},
        Refusal{R"({"id": "w", "computers": [["c", "p", "a", "u", "", []]]})",
                "invalid type: sequence, expected a map", 51},
        Refusal{R"({"id": "w", "computers": [["c", "p", "a", "u", "", {}, {}, "x"]]})",
                R"(invalid type: string "x", expected a sequence)", 62},
        Refusal{R"({"id": "w", "computers": [["c", "p", "a", "u", "", {}, {}, [], [], 5]]})",
                "invalid type: integer `5`, expected a string", 68},
        // Services.
        Refusal{R"({"id": "w", "services": [{"id": "s"}]})", "missing field `kind`", 36},
        Refusal{R"({"id": "w", "services": [["s", "k"]]})",
                "invalid length 2, expected struct ServiceDefinition with 7 elements", 35},
        Refusal{R"({"id": "w", "services": [["s", "k", "n", [], 65536]]})",
                "invalid value: integer `65536`, expected u16", 50},
        Refusal{R"({"id": "w", "services": [["s", "k", "n", [], -1]]})",
                "invalid value: integer `-1`, expected u16", 47},
        Refusal{R"({"id": "w", "services": [["s", "k", "n", [], 80, 1]]})",
                "invalid type: integer `1`, expected a boolean", 50}));

class NetworkRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NetworkRefusal, MessageAndPosition) {
  const Refusal& c = GetParam();
  const auto result = json::read_text<NetworkDefinition>(c.text);
  ASSERT_FALSE(result) << c.text;
  EXPECT_EQ(result.error().message, c.message) << c.text;
  EXPECT_EQ(result.error().column, c.column) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Reading, NetworkRefusal,
    ::testing::Values(
        Refusal{R"(null)", "invalid type: unit value, expected struct NetworkDefinition", 4},
        Refusal{R"({"nodes": [{"address": "10.0.0.1", "id": "a", "id": "b"}]})",
                "duplicate field `id`", 50},
        Refusal{R"({"nodes": [{"address": "10.0.0.1"}]})", "missing field `id`", 34},
        Refusal{R"({"nodes": [["a"]]})",
                "invalid length 1, expected struct NetworkNode with 3 elements", 16},
        Refusal{R"({"nodes": [["a", "10.0.0.1", "local", 1]]})", "trailing characters", 39},
        Refusal{R"({"nodes": [["a", "10.0.0.1", "Local"]]})",
                "unknown variant `Local`, expected one of `local`, `internet`, `host`", 36},
        Refusal{R"({"nodes": [["a", "10.0.0.1", 1]]})", "expected value", 30},
        Refusal{R"({"nodes": [["a", "10.0.0.1", null]]})", "expected value", 30},
        Refusal{R"({"nodes": [["a", "10.0.0.1", {"lan": null}]]})",
                "unknown variant `lan`, expected one of `local`, `internet`, `host`", 35},
        Refusal{R"({"nodes": [["a", "10.0.0.1", {"host": 1}]]})",
                "invalid type: integer `1`, expected unit", 39},
        Refusal{R"({"links": [{"from": "a"}]})", "missing field `to`", 24},
        Refusal{R"({"links": [["a"]]})",
                "invalid length 1, expected struct NetworkLink with 5 elements", 16},
        Refusal{R"({"links": [["a", "b", true, 0, 4294967296]]})",
                "invalid value: integer `4294967296`, expected u32", 41},
        Refusal{R"({"links": [["a", "b", true, -5]]})", "invalid value: integer `-5`, expected u64",
                30},
        Refusal{R"({"dns": [{"name": "x"}]})", "missing field `address`", 22},
        Refusal{R"({"dns": [["x"]]})",
                "invalid length 1, expected struct DnsRecord with 4 elements", 14},
        Refusal{R"({"dns": [["x", "1.2.3.4", 0, 7]]})",
                "invalid type: integer `7`, expected a string", 30},
        Refusal{R"({"routes": [["a"]]})", "invalid length 1, expected struct Route with 3 elements",
                17},
        Refusal{R"({"gateway": "open"})",
                R"(invalid type: string "open", expected struct GatewayPolicy)", 18},
        Refusal{R"({"gateway": {"ports": [65536]}})",
                "invalid value: integer `65536`, expected u16", 28},
        Refusal{R"({"gateway": {"ports": [-1]}})", "invalid value: integer `-1`, expected u16", 25},
        Refusal{R"({"gateway": {"ports": [443.0]}})",
                "invalid type: floating point `443.0`, expected u16", 28},
        Refusal{R"({"gateway": {"max_response_bytes": -1}})",
                "invalid value: integer `-1`, expected usize", 37},
        Refusal{R"({"gateway": {"max_response_bytes": "big"}})",
                R"(invalid type: string "big", expected usize)", 40},
        Refusal{R"({"gateway": {"denied_pairs": [["a"]]}})",
                "invalid length 1, expected a tuple of size 2", 35},
        Refusal{R"({"gateway": {"denied_pairs": [["a", "b", "c"]]}})", "trailing characters", 42},
        Refusal{R"({"gateway": {"denied_pairs": ["a"]}})",
                R"(invalid type: string "a", expected a tuple of size 2)", 33},
        Refusal{R"({"implicit_lan": 1})", "invalid type: integer `1`, expected a boolean", 18}));

TEST(DefinitionRead, MinimalDefinitionTakesEveryDefault) {
  const auto d = json::read_text<WorldDefinition>(R"({"id": "w"})");
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_EQ(d->schema_version, 1u);
  EXPECT_EQ(d->id, "w");
  EXPECT_TRUE(d->profiles.empty() && d->computers.empty() && d->services.empty());
  EXPECT_TRUE(d->metadata.is_null());
  EXPECT_EQ(d->network, NetworkDefinition{});
  const GatewayPolicy& g = d->network.gateway;
  EXPECT_FALSE(d->network.implicit_lan);
  EXPECT_TRUE(g.allow_local && g.allow_internet && !g.allow_host);
  EXPECT_EQ(g.max_response_bytes, 1048576u);
  EXPECT_EQ(g.timeout_us, 30000000u);
}

TEST(DefinitionRead, ArrayAndObjectFormsAgree) {
  const auto from_array = json::read_text<WorldDefinition>(
      R"([1, "w", [["p"]], [["c", "p", "10.0.0.2", "ada"]], {}, [["s", "k", "c"]]])");
  const auto from_object = json::read_text<WorldDefinition>(
      R"({"id": "w", "profiles": [{"id": "p"}],
          "computers": [{"id": "c", "profile": "p", "address": "10.0.0.2", "user": "ada"}],
          "services": [{"node": "c", "kind": "k", "id": "s"}], "comment": {"x": [1, 2]}})");
  ASSERT_TRUE(from_array) << from_array.error().display();
  ASSERT_TRUE(from_object) << from_object.error().display();
  EXPECT_EQ(*from_array, *from_object);
  const OsProfile& p = from_array->profiles[0];
  EXPECT_TRUE(p.name.empty() && p.family.empty() && p.home.empty() && p.shell.empty());
  EXPECT_TRUE(p.case_sensitive);
  const ComputerDefinition& c = from_array->computers[0];
  EXPECT_TRUE(c.node.empty());
  EXPECT_FALSE(c.presentation.has_value());
  const ServiceDefinition& s = from_array->services[0];
  EXPECT_EQ(s.port, 80);
  EXPECT_TRUE(s.tls);
  EXPECT_TRUE(s.initial_state.is_null());
}

TEST(DefinitionRead, FieldForms) {
  const auto d = json::read_text<WorldDefinition>(R"({"id": "w",
      "computers": [{"id": "c", "profile": "p", "address": "a", "user": "u", "presentation": null,
                     "initial_files": {"/b": "1", "/a": "2", "/b": "3"}}],
      "network": {"nodes": [{"id": "n", "address": "a"}, ["m", "b", {"internet": null}],
                            ["h", "c", "host"]],
                  "links": [{"from": "n", "to": "m"}],
                  "dns": [{"name": "x", "address": "a", "resolver": null}, ["y", "b", 5, "n"]],
                  "routes": [["n", "m"], ["n", "m", "h"]],
                  "gateway": {"denied_pairs": [["n", "m"]], "ports": [80, 443]}}})");
  ASSERT_TRUE(d) << d.error().display();
  const ComputerDefinition& c = d->computers[0];
  EXPECT_FALSE(c.presentation.has_value());
  const std::map<std::string, std::string> files{{"/a", "2"}, {"/b", "3"}};
  EXPECT_EQ(c.initial_files, files);
  const NetworkDefinition& n = d->network;
  EXPECT_EQ(n.nodes[0].zone, NodeZone::local);
  EXPECT_EQ(n.nodes[1].zone, NodeZone::internet);
  EXPECT_EQ(n.nodes[2].zone, NodeZone::host);
  EXPECT_TRUE(n.links[0].bidirectional);
  EXPECT_EQ(n.links[0].latency_us, 0u);
  EXPECT_EQ(n.links[0].loss_per_million, 0u);
  EXPECT_EQ(n.dns[0].resolver, std::nullopt);
  EXPECT_EQ(n.dns[1].ttl_us, 5u);
  EXPECT_EQ(n.dns[1].resolver, "n");
  EXPECT_EQ(n.routes[0].via, std::nullopt);
  EXPECT_EQ(n.routes[1].via, "h");
  EXPECT_EQ(n.gateway.ports, (std::vector<uint16_t>{80, 443}));
  ASSERT_EQ(n.gateway.denied_pairs.size(), 1u);
  EXPECT_EQ(n.gateway.denied_pairs[0], (std::pair<std::string, std::string>{"n", "m"}));
  EXPECT_EQ(n.gateway.timeout_us, 30000000u);
}

TEST(DefinitionRead, ServiceValuesAtTheEdgesOfTheirRanges) {
  const auto d = json::read_text<WorldDefinition>(
      R"({"id": "w", "schema_version": 4294967295,
          "services": [["s", "k", "n", [], 65535, false, {"b": [1.5, -2]}], ["t", "k", "n", [], 0]],
          "network": {"links": [["a", "b", false, 18446744073709551615, 2000000]]}})");
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_EQ(d->schema_version, 4294967295u);
  EXPECT_EQ(d->services[0].port, 65535);
  EXPECT_FALSE(d->services[0].tls);
  EXPECT_EQ(d->services[0].initial_state["b"][1].get<int64_t>(), -2);
  EXPECT_EQ(d->services[1].port, 0);
  EXPECT_EQ(d->network.links[0].latency_us, UINT64_MAX);
  EXPECT_EQ(d->network.links[0].loss_per_million, 2000000u);
}

// The definition object is the first level; metadata's lists start at the second.
TEST(DefinitionRead, MetadataNestingLimit) {
  const auto nested = [](int depth) {
    return R"({"id": "w", "metadata": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  EXPECT_TRUE(json::read_text<WorldDefinition>(nested(126)));
  const auto refused = json::read_text<WorldDefinition>(nested(127));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "recursion limit exceeded");
}

TEST(DefinitionRead, SingleRecordsForAddComputer) {
  const auto computer =
      json::read_text<ComputerDefinition>(R"(["c", "p", "10.0.0.2", "ada", "n"])");
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->node, "n");
  const auto node =
      json::read_text<NetworkNode>(R"({"id": "n", "address": "::1", "zone": "internet"})");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->zone, NodeZone::internet);
  const auto links =
      json::read_text<std::vector<NetworkLink>>(R"([["n", "m"], {"from": "m", "to": "k"}])");
  ASSERT_TRUE(links);
  EXPECT_EQ(links->size(), 2u);
  const auto not_list = json::read_text<std::vector<NetworkLink>>(R"({"from": "n"})");
  ASSERT_FALSE(not_list);
  EXPECT_EQ(not_list.error().message, "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace zl::protocol
