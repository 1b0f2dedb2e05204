#pragma once
// The world definition: the records a world is built from, their JSON form
// (read with zl::json::read_text<WorldDefinition>) and the definition writer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/json.hpp"

namespace zl::protocol {

// ---- network records --------------------------------------------------------

enum class NodeZone : uint8_t { local = 0, internet = 1, host = 2 };

std::string_view to_string(NodeZone zone);
std::optional<NodeZone> zone_from_string(std::string_view text);

// A zone is a lower-case name, or an object whose one key is the name and
// whose value is null.
bool json_read(json::Reader& r, NodeZone& out);
void json_write(json::Writer& w, const NodeZone& zone);
inline std::string_view json_expecting(const NodeZone*) { return "enum NodeZone"; }

struct NetworkNode {
  std::string id;
  std::string address;
  NodeZone zone = NodeZone::local;
  bool operator==(const NetworkNode&) const = default;
};
ZL_JSON_DECLARE(NetworkNode);

struct NetworkLink {
  std::string from;
  std::string to;
  bool bidirectional = true;
  uint64_t latency_us = 0;
  uint32_t loss_per_million = 0;
  bool operator==(const NetworkLink&) const = default;
};
ZL_JSON_DECLARE(NetworkLink);

struct DnsRecord {
  std::string name;
  std::string address;  // an IP address text or another host name
  uint64_t ttl_us = 0;
  std::optional<std::string> resolver;
  bool operator==(const DnsRecord&) const = default;
};
ZL_JSON_DECLARE(DnsRecord);

struct Route {
  std::string from;
  std::string to;
  std::optional<std::string> via;
  bool operator==(const Route&) const = default;
};
ZL_JSON_DECLARE(Route);

struct GatewayPolicy {
  std::vector<std::string> sources;
  std::vector<uint16_t> ports;
  std::vector<std::string> schemes;
  std::vector<std::string> allowed_cidrs;
  std::vector<std::string> denied_cidrs;
  uint64_t max_response_bytes = 1048576;
  uint64_t timeout_us = 30000000;
  bool allow_local = true;
  bool allow_internet = true;
  bool allow_host = false;
  std::vector<std::string> host_allowlist;
  std::vector<std::pair<std::string, std::string>> denied_pairs;
  bool operator==(const GatewayPolicy&) const = default;
};

ZL_JSON_DECLARE(GatewayPolicy);

struct NetworkDefinition {
  bool implicit_lan = false;
  std::vector<NetworkNode> nodes;
  std::vector<NetworkLink> links;
  std::vector<DnsRecord> dns;
  std::vector<Route> routes;
  GatewayPolicy gateway;
  bool operator==(const NetworkDefinition&) const = default;
};
ZL_JSON_DECLARE(NetworkDefinition);

// ---- world records ------------------------------------------------------------

struct OsProfile {
  std::string id;
  std::string name;
  std::string family;  // "macos", "windows", "ubuntu", "ios", "android" (unchecked)
  std::string home;    // "{user}" stands for the user; empty: "/home/<user>"
  bool case_sensitive = true;
  std::string shell;  // empty: "winshell" for family "windows", else "posix"
  bool operator==(const OsProfile&) const = default;
};
ZL_JSON_DECLARE(OsProfile);

struct ComputerDefinition {
  std::string id;
  std::string profile;
  std::string address;
  std::string user;
  std::string node;  // empty: the node whose id is the computer's id
  std::map<std::string, std::string> initial_files;
  std::map<std::string, std::string> initial_binary_files;  // base64 content
  std::vector<std::string> installed_apps;
  std::vector<std::string> packages;
  std::optional<std::string> presentation;
  bool operator==(const ComputerDefinition&) const = default;
};
ZL_JSON_DECLARE(ComputerDefinition);

struct ServiceDefinition {
  std::string id;
  std::string kind;
  std::string node;
  std::vector<std::string> domains;
  uint16_t port = 80;
  bool tls = true;
  Json initial_state;  // null when absent
  bool operator==(const ServiceDefinition&) const = default;
};
ZL_JSON_DECLARE(ServiceDefinition);

struct WorldDefinition {
  uint32_t schema_version = 1;
  std::string id;
  std::vector<OsProfile> profiles;
  std::vector<ComputerDefinition> computers;
  NetworkDefinition network;
  std::vector<ServiceDefinition> services;
  Json metadata;  // null when absent
  bool operator==(const WorldDefinition&) const = default;
};
ZL_JSON_DECLARE(WorldDefinition);

// ---- writing --------------------------------------------------------------------

// Compact JSON text of the definition: keys in declared order, every default
// written, except a computer's empty `initial_binary_files` and absent
// `presentation`, which are left out.
std::string write_definition(const WorldDefinition& definition);

// The same forms as JSON values (objects then order their keys bytewise).
Json definition_to_value(const WorldDefinition& definition);
Json computer_to_value(const ComputerDefinition& computer);
Json node_to_value(const NetworkNode& node);
Json links_to_value(const std::vector<NetworkLink>& links);

}  // namespace zl::protocol
