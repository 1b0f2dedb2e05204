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

#include "common/codec.hpp"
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
ZL_JSON_RECORD_INLINE(NetworkNode, "NetworkNode", field<&NetworkNode::id>("id", required),
               field<&NetworkNode::address>("address", required), field<&NetworkNode::zone>("zone"))

struct NetworkLink {
  std::string from;
  std::string to;
  bool bidirectional = true;
  uint64_t latency_us = 0;
  uint32_t loss_per_million = 0;
  bool operator==(const NetworkLink&) const = default;
};
ZL_JSON_RECORD_INLINE(NetworkLink, "NetworkLink", field<&NetworkLink::from>("from", required),
               field<&NetworkLink::to>("to", required),
               field<&NetworkLink::bidirectional>("bidirectional"),
               field<&NetworkLink::latency_us>("latency_us"),
               field<&NetworkLink::loss_per_million>("loss_per_million"))

struct DnsRecord {
  std::string name;
  std::string address;  // an IP address text or another host name
  uint64_t ttl_us = 0;
  std::optional<std::string> resolver;
  bool operator==(const DnsRecord&) const = default;
};
ZL_JSON_RECORD_INLINE(DnsRecord, "DnsRecord", field<&DnsRecord::name>("name", required),
               field<&DnsRecord::address>("address", required), field<&DnsRecord::ttl_us>("ttl_us"),
               field<&DnsRecord::resolver>("resolver"))

struct Route {
  std::string from;
  std::string to;
  std::optional<std::string> via;
  bool operator==(const Route&) const = default;
};
ZL_JSON_RECORD_INLINE(Route, "Route", field<&Route::from>("from", required),
               field<&Route::to>("to", required), field<&Route::via>("via"))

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

// A size field: an unsigned 64-bit number whose refusals name "usize".
template <auto MP>
constexpr json::Field<typename json::member_traits<decltype(MP)>::owner> usize_field(
    std::string_view name) {
  using C = typename json::member_traits<decltype(MP)>::owner;
  return json::Field<C>{name, false,
                        [](json::Reader& r, C& c) {
                          uint64_t v = 0;
                          if (!r.read_u64(v, UINT64_MAX, "usize")) return false;
                          c.*MP = v;
                          return true;
                        },
                        [](json::Writer& w, const C& c) { w.u64(c.*MP); }, nullptr};
}

ZL_JSON_RECORD_INLINE(
    GatewayPolicy, "GatewayPolicy", field<&GatewayPolicy::sources>("sources"),
    field<&GatewayPolicy::ports>("ports"), field<&GatewayPolicy::schemes>("schemes"),
    field<&GatewayPolicy::allowed_cidrs>("allowed_cidrs"),
    field<&GatewayPolicy::denied_cidrs>("denied_cidrs"),
    ::zl::protocol::usize_field<&GatewayPolicy::max_response_bytes>("max_response_bytes"),
    field<&GatewayPolicy::timeout_us>("timeout_us"),
    field<&GatewayPolicy::allow_local>("allow_local"),
    field<&GatewayPolicy::allow_internet>("allow_internet"),
    field<&GatewayPolicy::allow_host>("allow_host"),
    field<&GatewayPolicy::host_allowlist>("host_allowlist"),
    field<&GatewayPolicy::denied_pairs>("denied_pairs"))

struct NetworkDefinition {
  bool implicit_lan = false;
  std::vector<NetworkNode> nodes;
  std::vector<NetworkLink> links;
  std::vector<DnsRecord> dns;
  std::vector<Route> routes;
  GatewayPolicy gateway;
  bool operator==(const NetworkDefinition&) const = default;
};
ZL_JSON_RECORD_INLINE(NetworkDefinition, "NetworkDefinition",
               field<&NetworkDefinition::implicit_lan>("implicit_lan"),
               field<&NetworkDefinition::nodes>("nodes"), field<&NetworkDefinition::links>("links"),
               field<&NetworkDefinition::dns>("dns"), field<&NetworkDefinition::routes>("routes"),
               field<&NetworkDefinition::gateway>("gateway"))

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
ZL_JSON_RECORD_INLINE(OsProfile, "OsProfile", field<&OsProfile::id>("id", required),
               field<&OsProfile::name>("name"), field<&OsProfile::family>("family"),
               field<&OsProfile::home>("home"), field<&OsProfile::case_sensitive>("case_sensitive"),
               field<&OsProfile::shell>("shell"))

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
ZL_JSON_RECORD_INLINE(
    ComputerDefinition, "ComputerDefinition", field<&ComputerDefinition::id>("id", required),
    field<&ComputerDefinition::profile>("profile", required),
    field<&ComputerDefinition::address>("address", required),
    field<&ComputerDefinition::user>("user", required), field<&ComputerDefinition::node>("node"),
    field<&ComputerDefinition::initial_files>("initial_files"),
    field<&ComputerDefinition::initial_binary_files>("initial_binary_files", optional, if_nonempty),
    field<&ComputerDefinition::installed_apps>("installed_apps"),
    field<&ComputerDefinition::packages>("packages"),
    field<&ComputerDefinition::presentation>("presentation", optional, if_present))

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
ZL_JSON_RECORD_INLINE(ServiceDefinition, "ServiceDefinition",
               field<&ServiceDefinition::id>("id", required),
               field<&ServiceDefinition::kind>("kind", required),
               field<&ServiceDefinition::node>("node", required),
               field<&ServiceDefinition::domains>("domains"),
               field<&ServiceDefinition::port>("port"), field<&ServiceDefinition::tls>("tls"),
               field<&ServiceDefinition::initial_state>("initial_state"))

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
ZL_JSON_RECORD_INLINE(
    WorldDefinition, "WorldDefinition", field<&WorldDefinition::schema_version>("schema_version"),
    field<&WorldDefinition::id>("id", required), field<&WorldDefinition::profiles>("profiles"),
    field<&WorldDefinition::computers>("computers"), field<&WorldDefinition::network>("network"),
    field<&WorldDefinition::services>("services"), field<&WorldDefinition::metadata>("metadata"))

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
