#include "network/value.hpp"

namespace zl::network {

namespace {

template <class Bytes>
Json bytes_value(const Bytes& bytes) {
  Json out = Json::array();
  for (const uint8_t b : bytes) out.push_back(static_cast<uint64_t>(b));
  return out;
}

Json texts_value(const auto& texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

Json optional_value(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json optional_value(const std::optional<uint64_t>& number) {
  return number ? Json(*number) : Json(nullptr);
}

template <class T>
Json list_value(const T& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_value(item));
  return out;
}

}  // namespace

Json to_value(const Node& node) {
  Json out = Json::object();
  out["id"] = node.id;
  out["addresses"] = texts_value(node.addresses);
  out["zone"] = std::string(protocol::to_string(node.zone));
  out["resolver"] = optional_value(node.resolver);
  return out;
}

Json to_value(const Link& link) {
  Json out = Json::object();
  out["a"] = link.a;
  out["b"] = link.b;
  out["bidirectional"] = link.bidirectional;
  out["latency_us"] = link.latency_us;
  out["loss_per_million"] = static_cast<uint64_t>(link.loss_per_million);
  out["enabled"] = link.enabled;
  return out;
}

Json to_value(const Route& route) {
  Json out = Json::object();
  out["source"] = route.source;
  out["destination"] = route.destination;
  out["via"] = route.via;
  return out;
}

Json to_value(const DnsRecord& record) {
  Json out = Json::object();
  out["name"] = record.name;
  out["addresses"] = texts_value(record.addresses);
  out["cname"] = optional_value(record.cname);
  out["ttl_us"] = record.ttl_us;
  out["resolver"] = optional_value(record.resolver);
  return out;
}

Json to_value(const GatewayPolicy& gateway) {
  Json out = Json::object();
  out["enabled"] = gateway.enabled;
  out["sources"] = texts_value(gateway.sources);
  out["hosts"] = texts_value(gateway.hosts);
  Json ports = Json::array();
  for (const uint16_t port : gateway.ports) ports.push_back(static_cast<uint64_t>(port));
  out["ports"] = std::move(ports);
  out["schemes"] = texts_value(gateway.schemes);
  out["allowed_cidrs"] = texts_value(gateway.allowed_cidrs);
  out["denied_cidrs"] = texts_value(gateway.denied_cidrs);
  out["max_response_bytes"] = gateway.max_response_bytes;
  out["timeout_us"] = gateway.timeout_us;
  return out;
}

Json to_value(const Listener& listener) {
  Json out = Json::object();
  out["node"] = listener.node;
  out["address"] = listener.address;
  out["port"] = static_cast<uint64_t>(listener.port);
  out["protocol"] = std::string(to_string(listener.protocol));
  out["process"] = optional_value(listener.process);
  out["service"] = optional_value(listener.service);
  return out;
}

Json to_value(const CacheEntry& entry) {
  Json out = Json::object();
  out["addresses"] = texts_value(entry.addresses);
  out["expires"] = entry.expires;
  return out;
}

Json to_value(const Connection& connection) {
  Json out = Json::object();
  out["id"] = connection.id;
  out["source"] = connection.source;
  out["destination"] = connection.destination;
  out["source_process"] = optional_value(connection.source_process);
  out["destination_process"] = optional_value(connection.destination_process);
  out["port"] = static_cast<uint64_t>(connection.port);
  out["closed"] = connection.closed;
  out["ready_at"] = connection.ready_at;
  out["incoming"] = bytes_value(connection.incoming);
  out["outgoing"] = bytes_value(connection.outgoing);
  out["capacity"] = connection.capacity;
  return out;
}

Json to_value(const Datagram& datagram) {
  Json out = Json::object();
  out["source"] = datagram.source;
  out["destination"] = datagram.destination;
  out["port"] = static_cast<uint64_t>(datagram.port);
  out["body"] = bytes_value(datagram.body);
  out["ready_at"] = datagram.ready_at;
  return out;
}

Json to_value(const PendingStream& stream) {
  Json out = Json::object();
  out["id"] = stream.id;
  out["from_server"] = stream.from_server;
  out["bytes"] = bytes_value(stream.bytes);
  out["ready_at"] = stream.ready_at;
  return out;
}

Json to_value(const NetworkTrace& trace) {
  Json out = Json::object();
  out["sequence"] = trace.sequence;
  out["tick"] = trace.tick;
  out["source"] = trace.source;
  out["destination"] = trace.destination;
  out["kind"] = trace.kind;
  out["detail"] = trace.detail;
  return out;
}

Json listeners_to_value(const std::vector<Listener>& listeners) { return list_value(listeners); }

Json denied_pairs_to_value(const std::set<std::pair<std::string, std::string>>& pairs) {
  Json out = Json::array();
  for (const auto& [source, destination] : pairs) out.push_back(Json::array({source, destination}));
  return out;
}

Json to_value(const NetworkConfig& config) {
  Json out = Json::object();
  out["nodes"] = list_value(config.nodes);
  out["links"] = list_value(config.links);
  out["routes"] = list_value(config.routes);
  out["dns"] = list_value(config.dns);
  out["implicit_lan"] = config.implicit_lan;
  out["gateway"] = to_value(config.gateway);
  out["listeners"] = listeners_to_value(config.listeners);
  out["allow_local"] = config.allow_local;
  out["allow_internet"] = config.allow_internet;
  out["denied_pairs"] = denied_pairs_to_value(config.denied_pairs);
  return out;
}

Json dns_cache_to_value(const std::map<std::string, CacheEntry>& cache) {
  Json out = Json::object();
  for (const auto& [key, entry] : cache) out[key] = to_value(entry);
  return out;
}

Json connections_to_value(const std::map<uint64_t, Connection>& connections) {
  Json out = Json::object();
  for (const auto& [id, connection] : connections) out[std::to_string(id)] = to_value(connection);
  return out;
}

Json datagrams_to_value(const std::deque<Datagram>& datagrams) { return list_value(datagrams); }

Json pending_streams_to_value(const std::deque<PendingStream>& streams) {
  return list_value(streams);
}

Json to_value(const Network& network) {
  Json out = Json::object();
  out["config"] = to_value(network.config);
  out["cache"] = dns_cache_to_value(network.cache);
  out["connections"] = connections_to_value(network.connections);
  out["datagrams"] = datagrams_to_value(network.datagrams);
  out["traces"] = list_value(network.traces);
  out["next_id"] = network.next_id;
  out["rng"] = network.rng;
  out["current_time"] = network.current_time;
  out["dns_ready_at"] = network.dns_ready_at;
  out["pending_streams"] = pending_streams_to_value(network.pending_streams);
  return out;
}

Json error_to_value(const NetworkError& error) {
  const std::string name(error.kind_name());
  if (const auto* closed = std::get_if<NetworkError::Closed>(&error.value)) {
    return Json::object({{name, closed->id}});
  }
  if (const std::string* text = error.text()) return Json::object({{name, *text}});
  return Json(name);
}

}  // namespace zl::network
