#include "network/value.hpp"

#include "common/codec.hpp"

// Every value form is the parse of the record's own JSON text, so a record's
// fields are described once, in network_json.cpp.

namespace zl::network {

Json to_value(const Node& value) { return json::to_json(value); }
Json to_value(const Link& value) { return json::to_json(value); }
Json to_value(const Route& value) { return json::to_json(value); }
Json to_value(const DnsRecord& value) { return json::to_json(value); }
Json to_value(const GatewayPolicy& value) { return json::to_json(value); }
Json to_value(const Listener& value) { return json::to_json(value); }
Json to_value(const CacheEntry& value) { return json::to_json(value); }
Json to_value(const Connection& value) { return json::to_json(value); }
Json to_value(const Datagram& value) { return json::to_json(value); }
Json to_value(const PendingStream& value) { return json::to_json(value); }
Json to_value(const NetworkTrace& value) { return json::to_json(value); }
Json to_value(const NetworkConfig& value) { return json::to_json(value); }
Json to_value(const Network& value) { return json::to_json(value); }

Json listeners_to_value(const std::vector<Listener>& listeners) { return json::to_json(listeners); }
Json denied_pairs_to_value(const std::set<std::pair<std::string, std::string>>& pairs) {
  return json::to_json(pairs);
}
Json dns_cache_to_value(const std::map<std::string, CacheEntry>& cache) {
  return json::to_json(cache);
}
Json connections_to_value(const std::map<uint64_t, Connection>& connections) {
  return json::to_json(connections);
}
Json datagrams_to_value(const std::deque<Datagram>& datagrams) { return json::to_json(datagrams); }
Json pending_streams_to_value(const std::deque<PendingStream>& streams) {
  return json::to_json(streams);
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
