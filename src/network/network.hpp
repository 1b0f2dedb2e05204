#pragma once
// The simulated network: one value holding the topology and policy built from
// the world definition, the listeners, the DNS cache, open connections,
// queued data, the trace of what happened, and the network's own counters.
// Every operation is a plain function over this value; callers pass the
// simulated time.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/shared_log.hpp"
#include "network/network_error.hpp"
#include "protocol/address.hpp"
#include "protocol/definition.hpp"

namespace zl::protocol {
struct HttpRequest;
}

namespace zl::network {

using protocol::NodeZone;

struct Node {
  std::string id;
  std::vector<std::string> addresses;
  NodeZone zone = NodeZone::local;
  std::optional<std::string> resolver;  // node answering this node's DNS queries
  bool operator==(const Node&) const = default;
};
ZL_JSON_DECLARE(Node);

// Carries traffic from `a` to `b`, and back only when bidirectional.
struct Link {
  std::string a;
  std::string b;
  bool bidirectional = true;
  uint64_t latency_us = 0;
  uint32_t loss_per_million = 0;
  bool enabled = true;
  bool operator==(const Link&) const = default;
};
ZL_JSON_DECLARE(Link);

struct Route {
  std::string source;
  std::string destination;  // a node id or a CIDR text
  std::string via;          // first hop out of the source
  bool operator==(const Route&) const = default;
};
ZL_JSON_DECLARE(Route);

// An address record, or a CNAME when `cname` is set and `addresses` empty.
struct DnsRecord {
  std::string name;
  std::vector<std::string> addresses;
  std::optional<std::string> cname;
  uint64_t ttl_us = 0;
  std::optional<std::string> resolver;
  bool operator==(const DnsRecord&) const = default;
};
ZL_JSON_DECLARE(DnsRecord);

struct GatewayPolicy {
  bool enabled = false;
  std::set<std::string> sources;
  std::set<std::string> hosts;  // lower-case
  std::set<uint16_t> ports;
  std::set<std::string> schemes;
  std::vector<std::string> allowed_cidrs;
  std::vector<std::string> denied_cidrs;
  uint64_t max_response_bytes = 1048576;
  uint64_t timeout_us = 30000000;
  bool operator==(const GatewayPolicy&) const = default;
};
ZL_JSON_DECLARE(GatewayPolicy);

enum class ListenerProtocol : uint8_t { tcp = 0, udp = 1 };
std::string_view to_string(ListenerProtocol protocol);
bool json_read(json::Reader& r, ListenerProtocol& out);
void json_write(json::Writer& w, const ListenerProtocol& v);
std::string_view json_expecting(const ListenerProtocol*);

// One listening socket. The address is one of the node's addresses or a
// wildcard ("0.0.0.0", "::") standing for all of them.
struct Listener {
  std::string node;
  std::string address;
  uint16_t port = 0;
  ListenerProtocol protocol = ListenerProtocol::tcp;
  std::optional<uint64_t> process;
  std::optional<std::string> service;  // set for HTTP service listeners
  bool operator==(const Listener&) const = default;
};
ZL_JSON_DECLARE(Listener);

struct NetworkConfig {
  std::vector<Node> nodes;
  std::vector<Link> links;
  std::vector<Route> routes;
  std::vector<DnsRecord> dns;
  bool implicit_lan = false;
  GatewayPolicy gateway;
  std::vector<Listener> listeners;  // in bind order
  bool allow_local = true;
  bool allow_internet = true;
  std::set<std::pair<std::string, std::string>> denied_pairs;  // (source, destination)
  bool operator==(const NetworkConfig&) const = default;
};
ZL_JSON_DECLARE(NetworkConfig);

struct CacheEntry {
  std::vector<std::string> addresses;
  uint64_t expires = 0;
  bool operator==(const CacheEntry&) const = default;
};
ZL_JSON_DECLARE(CacheEntry);

struct Connection {
  uint64_t id = 0;
  std::string source;
  std::string destination;
  std::optional<uint64_t> source_process;
  std::optional<uint64_t> destination_process;
  uint16_t port = 0;
  bool closed = false;
  uint64_t ready_at = 0;
  std::deque<uint8_t> incoming;  // oldest byte first
  std::deque<uint8_t> outgoing;
  uint64_t capacity = 0;
  bool operator==(const Connection&) const = default;
};
ZL_JSON_DECLARE(Connection);

struct Datagram {
  std::string source;
  std::string destination;
  uint16_t port = 0;
  std::vector<uint8_t> body;
  uint64_t ready_at = 0;
  bool operator==(const Datagram&) const = default;
};
ZL_JSON_DECLARE(Datagram);

struct PendingStream {
  uint64_t id = 0;  // the connection the bytes belong to
  bool from_server = false;
  std::vector<uint8_t> bytes;
  uint64_t ready_at = 0;
  bool operator==(const PendingStream&) const = default;
};
ZL_JSON_DECLARE(PendingStream);

struct NetworkTrace {
  uint64_t sequence = 0;
  uint64_t tick = 0;
  std::string source;
  std::string destination;
  std::string kind;
  std::string detail;
  bool operator==(const NetworkTrace&) const = default;
};
ZL_JSON_DECLARE(NetworkTrace);

// Copies of a network share their traces; a trace appended after a copy
// copies at most one chunk of pointers.
using TraceLog = SharedLog<NetworkTrace>;

// What the network resolved for one HTTP request.
struct ResolvedRequest {
  std::string source;
  std::string destination;
  std::string address;
  uint16_t port = 0;
  std::string service_id;
  uint64_t ready_at = 0;
  bool operator==(const ResolvedRequest&) const = default;
};
ZL_JSON_DECLARE(ResolvedRequest);

struct Network {
  NetworkConfig config;
  std::map<std::string, CacheEntry> cache;
  std::map<uint64_t, Connection> connections;
  std::deque<Datagram> datagrams;
  TraceLog traces;       // only ever appended to
  uint64_t next_id = 1;  // sequence of the next trace
  uint64_t rng = 0;      // link-loss generator state
  uint64_t current_time = 0;
  uint64_t dns_ready_at = 0;
  std::deque<PendingStream> pending_streams;

  // Checks a configuration (nodes, links, routes, gateway CIDRs, then its
  // listeners, bound one by one) and makes the state that holds it.
  static NetResult<Network> from_config(NetworkConfig config, uint64_t seed);

  // Appends a trace under the next sequence number.
  void trace(uint64_t tick, std::string source, std::string destination, std::string kind,
             std::string detail);

  // Appends a listener after the ownership and conflict checks.
  NetResult<void> bind_listener(Listener listener);

  // When traffic leaving `source` at `start` reaches `destination`; `address`
  // is the destination address used to choose a route. Lossy links draw from
  // `rng`; a loss appends a "drop" trace.
  NetResult<uint64_t> transit(std::string_view source, std::string_view destination,
                              std::string_view address, uint64_t start);

  // Gives the service's listeners on its node to the process, or binds one
  // per service port on the node's first address when it has none yet.
  NetResult<void> start_service(const protocol::ServiceDefinition& service,
                                std::optional<uint64_t> process);

  // Rebuilds the configuration from a changed definition, keeping the
  // run-time changes that still apply. On failure nothing changes.
  NetResult<void> reconfigure(const protocol::WorldDefinition& definition);

  // Moves the clock to `now` (never backwards): purges expired DNS cache
  // entries and delivers the stream bytes that are due.
  void advance(uint64_t now);

  bool operator==(const Network&) const = default;
};
ZL_JSON_DECLARE(Network);

// The network of a world, from its validated definition and the world seed.
NetResult<Network> build(const protocol::WorldDefinition& definition, uint64_t seed);

// A service's listener ports: its port, then 443 when it uses TLS on another port.
std::vector<uint16_t> service_ports(const protocol::ServiceDefinition& service);

// The listeners a service needs on its node's first address: its port, and
// 443 for TLS unless the node listens there already. `no_address` is the
// refusal text for a node without addresses.
NetResult<std::vector<Listener>> service_listeners(const NetworkConfig& config,
                                                   const protocol::ServiceDefinition& service,
                                                   std::optional<uint64_t> process,
                                                   std::string_view no_address);

// The kernel's names for assign_service_listeners (below) on the network's
// listeners and for Network::start_service with a process.
NetResult<void> claim_service_listeners(Network& network, std::string_view service_id,
                                        std::string_view node, uint64_t pid);

NetResult<void> bind_service(Network& network, const protocol::ServiceDefinition& service,
                             uint64_t pid);

void record_trace(Network& network, uint64_t tick, std::string source, std::string destination,
                  std::string kind, std::string detail);

// ---- requests --------------------------------------------------------------

// Checks the request's URL, resolves its host from `source`, finds the owner
// node, the path with its delivery time and the HTTP listener that takes it.
NetResult<ResolvedRequest> resolve_request(Network& network, std::string_view source,
                                           const protocol::HttpRequest& request, uint64_t now);

// When the answer to a resolved request, sent at `at`, is back at the requester.
NetResult<uint64_t> response_arrival(Network& network, const ResolvedRequest& resolved,
                                     uint16_t status, uint64_t at);

// The kernel's names for the two above.
inline NetResult<ResolvedRequest> parse_request_url(Network& network, std::string_view source,
                                                    const protocol::HttpRequest& request,
                                                    uint64_t tick) {
  return resolve_request(network, source, request, tick);
}
inline NetResult<uint64_t> route_response(Network& network, const ResolvedRequest& resolved,
                                          uint16_t status, uint64_t tick) {
  return response_arrival(network, resolved, status, tick);
}

// ---- routes ----------------------------------------------------------------

// Whether the route's destination is the node id itself or a CIDR holding
// the address.
bool route_matches(const Route& route, std::string_view destination, std::string_view address);
// The prefix length of a route destination; 255 for a node id (no "/" or no
// number after it), so an exact node route beats every CIDR route.
unsigned route_prefix_len(std::string_view destination);
// Among the routes leaving `source` that match, the one with the longest
// prefix, the later one on a tie; nullptr when none matches.
const Route* best_route(const std::vector<Route>& routes, std::string_view source,
                        std::string_view destination, std::string_view address);
// The host text without its leading and trailing square brackets.
std::string_view strip_brackets(std::string_view host);

// ---- DNS -------------------------------------------------------------------

// The addresses of `name` as seen from `source` at `now`, through records,
// resolvers and the per-node cache. Sets `dns_ready_at` to when the answer
// is available.
NetResult<std::vector<std::string>> resolve_name(Network& network, std::string_view source,
                                                 std::string_view name, uint64_t now);

// ---- listeners, probe, clean-up --------------------------------------------

// Gives every listener of the service on the node to the process; refused
// when there is none.
NetResult<void> assign_service_listeners(std::vector<Listener>& listeners,
                                         std::string_view service_id, std::string_view node,
                                         uint64_t pid);

// The first listener on the node for the port and protocol whose address is
// the given text or a wildcard; refused with "address:port" when none.
NetResult<Listener> find_listener(const std::vector<Listener>& listeners, std::string_view node,
                                  std::string_view address, uint16_t port,
                                  ListenerProtocol protocol = ListenerProtocol::tcp);

struct ProbeResult {
  std::string address;   // the address probed
  uint64_t arrival = 0;  // when the probe reaches the listener
  bool operator==(const ProbeResult&) const = default;
};

// Whether a TCP listener on `port` of `host` is reachable from `source`.
NetResult<ProbeResult> tcp_probe(Network& network, std::string_view source, std::string_view host,
                                 uint16_t port, uint64_t now);

// Releases what a finished process held on the node: its listeners go, its
// connections are marked closed.
void process_cleanup(Network& network, std::string_view node, uint64_t pid, uint64_t now);

// ---- time and reconfiguration (the kernel's names) -------------------------

inline void advance_to(Network& network, uint64_t tick) { network.advance(tick); }
inline NetResult<void> apply_definition(Network& network,
                                        const protocol::WorldDefinition& definition) {
  return network.reconfigure(definition);
}

// The first node with that id, or UnknownNode.
NetResult<const Node*> find_node(const std::vector<Node>& nodes, std::string_view id);

// The node that owns an address; a loopback address belongs to the source.
NetResult<std::string> node_for_address(const std::vector<Node>& nodes, std::string_view source,
                                        std::string_view address);

struct Cidr {
  protocol::IpAddress address;
  uint8_t prefix = 0;
};
// "<address>/<prefix>", the prefix at most 32 (IPv4) or 128 (IPv6).
NetResult<Cidr> parse_cidr(std::string_view text);
// Whether the CIDR holds the address; an IPv4-mapped IPv6 address is tested
// as its IPv4 address against an IPv4 CIDR, other family mixes never match.
NetResult<bool> cidr_contains(std::string_view cidr, std::string_view address);

// The standard text of an address: dotted IPv4, compressed lower-case IPv6
// (IPv4-mapped addresses end in dotted IPv4).
std::string format_ip(const protocol::IpAddress& ip);

}  // namespace zl::network

namespace zl::json {
template <class T>
struct Codec;
template <>
struct Codec<network::TraceLog> {
  static bool read(Reader& r, network::TraceLog& out);
  static void write(Writer& w, const network::TraceLog& v);
  static std::string expecting();
};
}  // namespace zl::json
