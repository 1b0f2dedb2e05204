// The JSON text form of the network's records, as checkpoints hold them:
// fields in declared order, sets as ascending arrays, queues oldest first,
// bytes as arrays of numbers, the connection table under decimal ids.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec.hpp"
#include "network/network.hpp"

namespace zl::network {

bool json_read(json::Reader& r, ListenerProtocol& out) {
  std::string name;
  if (!r.read_string(name, "enum ListenerProtocol")) return false;
  if (name == "tcp") {
    out = ListenerProtocol::tcp;
  } else if (name == "udp") {
    out = ListenerProtocol::udp;
  } else {
    return r.fail(json::unknown_variant_message(name, {"tcp", "udp"}));
  }
  return true;
}
void json_write(json::Writer& w, const ListenerProtocol& v) { w.string(to_string(v)); }
std::string_view json_expecting(const ListenerProtocol*) { return "enum ListenerProtocol"; }

ZL_JSON_RECORD(Node, "Node", field<&Node::id>("id", required),
               field<&Node::addresses>("addresses", required), field<&Node::zone>("zone", required),
               field<&Node::resolver>("resolver"))
ZL_JSON_RECORD(Link, "Link", field<&Link::a>("a", required), field<&Link::b>("b", required),
               field<&Link::bidirectional>("bidirectional", required),
               field<&Link::latency_us>("latency_us", required),
               field<&Link::loss_per_million>("loss_per_million", required),
               field<&Link::enabled>("enabled", required))
ZL_JSON_RECORD(Route, "Route", field<&Route::source>("source", required),
               field<&Route::destination>("destination", required),
               field<&Route::via>("via", required))
ZL_JSON_RECORD(DnsRecord, "DnsRecord", field<&DnsRecord::name>("name", required),
               field<&DnsRecord::addresses>("addresses", required),
               field<&DnsRecord::cname>("cname"), field<&DnsRecord::ttl_us>("ttl_us", required),
               field<&DnsRecord::resolver>("resolver"))
ZL_JSON_RECORD(GatewayPolicy, "GatewayPolicy", field<&GatewayPolicy::enabled>("enabled", required),
               field<&GatewayPolicy::sources>("sources", required),
               field<&GatewayPolicy::hosts>("hosts", required),
               field<&GatewayPolicy::ports>("ports", required),
               field<&GatewayPolicy::schemes>("schemes", required),
               field<&GatewayPolicy::allowed_cidrs>("allowed_cidrs", required),
               field<&GatewayPolicy::denied_cidrs>("denied_cidrs", required),
               field<&GatewayPolicy::max_response_bytes>("max_response_bytes", required),
               field<&GatewayPolicy::timeout_us>("timeout_us", required))
ZL_JSON_RECORD(Listener, "Listener", field<&Listener::node>("node", required),
               field<&Listener::address>("address", required),
               field<&Listener::port>("port", required),
               field<&Listener::protocol>("protocol", required),
               field<&Listener::process>("process"), field<&Listener::service>("service"))
ZL_JSON_RECORD(NetworkConfig, "NetworkConfig", field<&NetworkConfig::nodes>("nodes", required),
               field<&NetworkConfig::links>("links", required),
               field<&NetworkConfig::routes>("routes", required),
               field<&NetworkConfig::dns>("dns", required),
               field<&NetworkConfig::implicit_lan>("implicit_lan", required),
               field<&NetworkConfig::gateway>("gateway", required),
               field<&NetworkConfig::listeners>("listeners", required),
               field<&NetworkConfig::allow_local>("allow_local", required),
               field<&NetworkConfig::allow_internet>("allow_internet", required),
               field<&NetworkConfig::denied_pairs>("denied_pairs", required))
ZL_JSON_RECORD(CacheEntry, "CacheEntry", field<&CacheEntry::addresses>("addresses", required),
               field<&CacheEntry::expires>("expires", required))
ZL_JSON_RECORD(Connection, "Connection", field<&Connection::id>("id", required),
               field<&Connection::source>("source", required),
               field<&Connection::destination>("destination", required),
               field<&Connection::source_process>("source_process"),
               field<&Connection::destination_process>("destination_process"),
               field<&Connection::port>("port", required),
               field<&Connection::closed>("closed", required),
               field<&Connection::ready_at>("ready_at", required),
               field<&Connection::incoming>("incoming", required),
               field<&Connection::outgoing>("outgoing", required),
               field<&Connection::capacity>("capacity", required))
ZL_JSON_RECORD(Datagram, "Datagram", field<&Datagram::source>("source", required),
               field<&Datagram::destination>("destination", required),
               field<&Datagram::port>("port", required), field<&Datagram::body>("body", required),
               field<&Datagram::ready_at>("ready_at", required))
ZL_JSON_RECORD(PendingStream, "PendingStream", field<&PendingStream::id>("id", required),
               field<&PendingStream::from_server>("from_server", required),
               field<&PendingStream::bytes>("bytes", required),
               field<&PendingStream::ready_at>("ready_at", required))
ZL_JSON_RECORD(NetworkTrace, "NetworkTrace", field<&NetworkTrace::sequence>("sequence", required),
               field<&NetworkTrace::tick>("tick", required),
               field<&NetworkTrace::source>("source", required),
               field<&NetworkTrace::destination>("destination", required),
               field<&NetworkTrace::kind>("kind", required),
               field<&NetworkTrace::detail>("detail", required))
ZL_JSON_RECORD(ResolvedRequest, "ResolvedRequest",
               field<&ResolvedRequest::source>("source", required),
               field<&ResolvedRequest::destination>("destination", required),
               field<&ResolvedRequest::address>("address", required),
               field<&ResolvedRequest::port>("port", required),
               field<&ResolvedRequest::service_id>("service_id", required),
               field<&ResolvedRequest::ready_at>("ready_at", required))
ZL_JSON_RECORD(Network, "Network", field<&Network::config>("config", required),
               field<&Network::cache>("cache", required),
               field<&Network::connections>("connections", required),
               field<&Network::datagrams>("datagrams", required),
               field<&Network::traces>("traces", required),
               field<&Network::next_id>("next_id", required), field<&Network::rng>("rng", required),
               field<&Network::current_time>("current_time", required),
               field<&Network::dns_ready_at>("dns_ready_at", required),
               field<&Network::pending_streams>("pending_streams", required))

}  // namespace zl::network

namespace zl::json {

bool Codec<network::TraceLog>::read(Reader& r, network::TraceLog& out) {
  std::vector<network::NetworkTrace> traces;
  if (!Codec<std::vector<network::NetworkTrace>>::read(r, traces)) return false;
  out = network::TraceLog();
  for (network::NetworkTrace& trace : traces) out.push_back(std::move(trace));
  return true;
}

void Codec<network::TraceLog>::write(Writer& w, const network::TraceLog& v) {
  w.begin_array();
  for (const network::NetworkTrace& trace : v) Codec<network::NetworkTrace>::write(w, trace);
  w.end_array();
}

std::string Codec<network::TraceLog>::expecting() {
  return Codec<std::vector<network::NetworkTrace>>::expecting();
}

}  // namespace zl::json
