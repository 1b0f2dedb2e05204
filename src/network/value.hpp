#pragma once
// The JSON value form of the network's state, for inspection and journal
// data: the parse of each record's own JSON text (network_json.cpp). Records become objects keyed by field name;
// absent optionals are null; sets are ascending arrays; queues and byte
// buffers run oldest first; bytes are arrays of 0..255; the connection
// table is keyed by the decimal connection id.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/json_fwd.hpp"
#include "network/network.hpp"

namespace zl::network {

Json to_value(const Node& node);
Json to_value(const Link& link);
Json to_value(const Route& route);
Json to_value(const DnsRecord& record);
Json to_value(const GatewayPolicy& gateway);
Json to_value(const Listener& listener);
Json to_value(const CacheEntry& entry);
Json to_value(const Connection& connection);
Json to_value(const Datagram& datagram);
Json to_value(const PendingStream& stream);
Json to_value(const NetworkTrace& trace);
Json to_value(const NetworkConfig& config);
// All ten fields; the digest leaves out `traces` and `dns_ready_at` itself.
Json to_value(const Network& network);

Json listeners_to_value(const std::vector<Listener>& listeners);
Json denied_pairs_to_value(const std::set<std::pair<std::string, std::string>>& pairs);
Json dns_cache_to_value(const std::map<std::string, CacheEntry>& cache);
Json connections_to_value(const std::map<uint64_t, Connection>& connections);
Json datagrams_to_value(const std::deque<Datagram>& datagrams);
Json pending_streams_to_value(const std::deque<PendingStream>& streams);

// The journal form of a refusal: {"Dns": text}, {"Closed": id}, or the bare
// name of a kind without data ("WouldBlock", "PacketLoss").
Json error_to_value(const NetworkError& error);

}  // namespace zl::network
