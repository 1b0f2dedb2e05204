#include <gtest/gtest.h>

#include <string>

#include "common/codec.hpp"
#include "protocol/definition.hpp"

namespace zl::protocol {
namespace {

constexpr const char* k_default_network =
    R"({"implicit_lan":false,"nodes":[],"links":[],"dns":[],"routes":[],)"
    R"("gateway":{"sources":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],)"
    R"("max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,)"
    R"("allow_internet":true,"allow_host":false,"host_allowlist":[],"denied_pairs":[]}})";

WorldDefinition read(const std::string& text) {
  auto d = json::read_text<WorldDefinition>(text);
  EXPECT_TRUE(d) << d.error().display();
  return d ? *d : WorldDefinition{};
}

TEST(DefinitionWrite, MinimalDefinitionWritesEveryDefault) {
  EXPECT_EQ(write_definition(read(R"({"id": "w"})")),
            std::string(R"({"schema_version":1,"id":"w","profiles":[],"computers":[],"network":)") +
                k_default_network + R"(,"services":[],"metadata":null})");
}

TEST(DefinitionWrite, RecordsInDeclaredOrderWithOmissions) {
  const WorldDefinition d = read(R"({
    "metadata": {"z": 1, "a": 2, "B": [true, null]},
    "services": [{"initial_state": {"y": 1.5, "x": -3}, "tls": false, "port": 8080,
                  "domains": ["a.test"], "node": "c", "kind": "k", "id": "s", "comment": 1}],
    "computers": [{"presentation": "tablet", "packages": ["git"], "installed_apps": ["b", "a"],
                   "initial_binary_files": {"/tmp/b": "AAE="}, "initial_files": {"b": "2", "a": "1"},
                   "user": "ada", "address": "10.0.0.2", "profile": "p", "id": "c"},
                  {"id": "d", "profile": "p", "address": "10.0.0.3", "user": "bo",
                   "initial_binary_files": {}, "presentation": null}],
    "profiles": [{"shell": "posix", "case_sensitive": false, "home": "/Users/{user}",
                  "family": "macos", "name": "Mac", "id": "p"}],
    "network": {"nodes": [{"zone": {"internet": null}, "address": "10.0.0.9", "id": "n"}],
                "links": [{"to": "c", "from": "n", "loss_per_million": 7}],
                "dns": [{"name": "a.test", "address": "10.0.0.2"}],
                "routes": [{"from": "c", "to": "n", "via": "d"}],
                "gateway": {"ports": [443, 80], "denied_pairs": [["c", "n"]]}},
    "id": "w", "schema_version": 1})");
  const std::string expected =
      R"({"schema_version":1,"id":"w",)"
      R"("profiles":[{"id":"p","name":"Mac","family":"macos","home":"/Users/{user}",)"
      R"("case_sensitive":false,"shell":"posix"}],)"
      R"("computers":[{"id":"c","profile":"p","address":"10.0.0.2","user":"ada","node":"",)"
      R"("initial_files":{"a":"1","b":"2"},"initial_binary_files":{"/tmp/b":"AAE="},)"
      R"("installed_apps":["b","a"],"packages":["git"],"presentation":"tablet"},)"
      R"({"id":"d","profile":"p","address":"10.0.0.3","user":"bo","node":"","initial_files":{},)"
      R"("installed_apps":[],"packages":[]}],)"
      R"("network":{"implicit_lan":false,)"
      R"("nodes":[{"id":"n","address":"10.0.0.9","zone":"internet"}],)"
      R"("links":[{"from":"n","to":"c","bidirectional":true,"latency_us":0,"loss_per_million":7}],)"
      R"("dns":[{"name":"a.test","address":"10.0.0.2","ttl_us":0,"resolver":null}],)"
      R"("routes":[{"from":"c","to":"n","via":"d"}],)"
      R"("gateway":{"sources":[],"ports":[443,80],"schemes":[],"allowed_cidrs":[],)"
      R"("denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000,)"
      R"("allow_local":true,"allow_internet":true,"allow_host":false,"host_allowlist":[],)"
      R"("denied_pairs":[["c","n"]]}},)"
      R"("services":[{"id":"s","kind":"k","node":"c","domains":["a.test"],"port":8080,)"
      R"("tls":false,"initial_state":{"x":-3,"y":1.5}}],)"
      R"("metadata":{"B":[true,null],"a":2,"z":1}})";
  const std::string written = write_definition(d);
  EXPECT_EQ(written, expected);
  // Reading the written text gives the same definition and the same text.
  const WorldDefinition again = read(written);
  EXPECT_EQ(again, d);
  EXPECT_EQ(write_definition(again), expected);
}

TEST(DefinitionWrite, ValuesSortKeysButKeepOmissions) {
  const WorldDefinition d = read(
      R"({"id": "w", "computers": [["c", "p", "10.0.0.2", "ada"]],
          "network": {"nodes": [["n", "10.0.0.9"]], "links": [["n", "c"]]}})");
  const Json value = definition_to_value(d);
  EXPECT_EQ(value["schema_version"].get<uint64_t>(), 1u);
  const Json computer = computer_to_value(d.computers[0]);
  EXPECT_EQ(computer, value["computers"][0]);
  EXPECT_FALSE(computer.contains("initial_binary_files"));
  EXPECT_FALSE(computer.contains("presentation"));
  EXPECT_EQ(computer["initial_files"], Json::object());
  EXPECT_EQ(node_to_value(d.network.nodes[0]),
            *json::parse(R"({"address":"10.0.0.9","id":"n","zone":"local"})"));
  EXPECT_EQ(links_to_value(d.network.links),
            *json::parse(R"([{"bidirectional":true,"from":"n","latency_us":0,)"
                         R"("loss_per_million":0,"to":"c"}])"));
}

}  // namespace
}  // namespace zl::protocol
