#include "kernel/network_stream.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Every record below writes its keys in ascending byte order by hand: that is
// the order in which the value form's objects print them.

namespace zl::kernel {

namespace {

void optional_text(JsonStream& out, const std::optional<std::string>& text) {
  if (text) {
    out.string(*text);
  } else {
    out.null();
  }
}

void optional_number(JsonStream& out, const std::optional<uint64_t>& number) {
  if (number) {
    out.u64(*number);
  } else {
    out.null();
  }
}

// A byte queue as one array, oldest byte first; copied out in steps since
// its storage is not contiguous.
void byte_queue(JsonStream& out, const std::deque<uint8_t>& bytes) {
  out.begin_array();
  uint8_t step[4096];
  size_t n = 0;
  for (const uint8_t b : bytes) {
    step[n++] = b;
    if (n == sizeof(step)) {
      out.byte_items({step, n});
      n = 0;
    }
  }
  out.byte_items({step, n});
  out.end_array();
}

void node(JsonStream& out, const network::Node& n) {
  out.begin_object();
  out.key("addresses");
  write_texts(out, n.addresses);
  out.key("id");
  out.string(n.id);
  out.key("resolver");
  optional_text(out, n.resolver);
  out.key("zone");
  out.string(protocol::to_string(n.zone));
  out.end_object();
}

void link(JsonStream& out, const network::Link& l) {
  out.begin_object();
  out.key("a");
  out.string(l.a);
  out.key("b");
  out.string(l.b);
  out.key("bidirectional");
  out.boolean(l.bidirectional);
  out.key("enabled");
  out.boolean(l.enabled);
  out.key("latency_us");
  out.u64(l.latency_us);
  out.key("loss_per_million");
  out.u64(l.loss_per_million);
  out.end_object();
}

void route(JsonStream& out, const network::Route& r) {
  out.begin_object();
  out.key("destination");
  out.string(r.destination);
  out.key("source");
  out.string(r.source);
  out.key("via");
  out.string(r.via);
  out.end_object();
}

void dns_record(JsonStream& out, const network::DnsRecord& r) {
  out.begin_object();
  out.key("addresses");
  write_texts(out, r.addresses);
  out.key("cname");
  optional_text(out, r.cname);
  out.key("name");
  out.string(r.name);
  out.key("resolver");
  optional_text(out, r.resolver);
  out.key("ttl_us");
  out.u64(r.ttl_us);
  out.end_object();
}

void gateway(JsonStream& out, const network::GatewayPolicy& g) {
  out.begin_object();
  out.key("allowed_cidrs");
  write_texts(out, g.allowed_cidrs);
  out.key("denied_cidrs");
  write_texts(out, g.denied_cidrs);
  out.key("enabled");
  out.boolean(g.enabled);
  out.key("hosts");
  write_texts(out, g.hosts);
  out.key("max_response_bytes");
  out.u64(g.max_response_bytes);
  out.key("ports");
  out.begin_array();
  for (const uint16_t port : g.ports) out.u64(port);
  out.end_array();
  out.key("schemes");
  write_texts(out, g.schemes);
  out.key("sources");
  write_texts(out, g.sources);
  out.key("timeout_us");
  out.u64(g.timeout_us);
  out.end_object();
}

void listener(JsonStream& out, const network::Listener& l) {
  out.begin_object();
  out.key("address");
  out.string(l.address);
  out.key("node");
  out.string(l.node);
  out.key("port");
  out.u64(l.port);
  out.key("process");
  optional_number(out, l.process);
  out.key("protocol");
  out.string(network::to_string(l.protocol));
  out.key("service");
  optional_text(out, l.service);
  out.end_object();
}

template <class T, class F>
void list(JsonStream& out, const T& items, F write) {
  out.begin_array();
  for (const auto& item : items) write(out, item);
  out.end_array();
}

void config(JsonStream& out, const network::NetworkConfig& c) {
  out.begin_object();
  out.key("allow_internet");
  out.boolean(c.allow_internet);
  out.key("allow_local");
  out.boolean(c.allow_local);
  out.key("denied_pairs");
  out.begin_array();
  for (const auto& [source, destination] : c.denied_pairs) {
    out.begin_array();
    out.string(source);
    out.string(destination);
    out.end_array();
  }
  out.end_array();
  out.key("dns");
  list(out, c.dns, dns_record);
  out.key("gateway");
  gateway(out, c.gateway);
  out.key("implicit_lan");
  out.boolean(c.implicit_lan);
  out.key("links");
  list(out, c.links, link);
  out.key("listeners");
  list(out, c.listeners, listener);
  out.key("nodes");
  list(out, c.nodes, node);
  out.key("routes");
  list(out, c.routes, route);
  out.end_object();
}

void connection(JsonStream& out, const network::Connection& c) {
  out.begin_object();
  out.key("capacity");
  out.u64(c.capacity);
  out.key("closed");
  out.boolean(c.closed);
  out.key("destination");
  out.string(c.destination);
  out.key("destination_process");
  optional_number(out, c.destination_process);
  out.key("id");
  out.u64(c.id);
  out.key("incoming");
  byte_queue(out, c.incoming);
  out.key("outgoing");
  byte_queue(out, c.outgoing);
  out.key("port");
  out.u64(c.port);
  out.key("ready_at");
  out.u64(c.ready_at);
  out.key("source");
  out.string(c.source);
  out.key("source_process");
  optional_number(out, c.source_process);
  out.end_object();
}

void datagram(JsonStream& out, const network::Datagram& d) {
  out.begin_object();
  out.key("body");
  out.bytes(d.body);
  out.key("destination");
  out.string(d.destination);
  out.key("port");
  out.u64(d.port);
  out.key("ready_at");
  out.u64(d.ready_at);
  out.key("source");
  out.string(d.source);
  out.end_object();
}

void pending_stream(JsonStream& out, const network::PendingStream& s) {
  out.begin_object();
  out.key("bytes");
  out.bytes(s.bytes);
  out.key("from_server");
  out.boolean(s.from_server);
  out.key("id");
  out.u64(s.id);
  out.key("ready_at");
  out.u64(s.ready_at);
  out.end_object();
}

}  // namespace

void write_network_digest(JsonStream& out, const network::Network& network) {
  out.begin_object();
  out.key("cache");
  out.begin_object();
  for (const auto& [name, entry] : network.cache) {
    out.key(name);
    out.begin_object();
    out.key("addresses");
    write_texts(out, entry.addresses);
    out.key("expires");
    out.u64(entry.expires);
    out.end_object();
  }
  out.end_object();
  out.key("config");
  config(out, network.config);
  out.key("connections");
  // keyed by the decimal id, which sorts as text ("10" before "2")
  std::vector<std::pair<std::string, const network::Connection*>> connections;
  connections.reserve(network.connections.size());
  for (const auto& [id, c] : network.connections) connections.emplace_back(std::to_string(id), &c);
  std::sort(connections.begin(), connections.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out.begin_object();
  for (const auto& [id, c] : connections) {
    out.key(id);
    connection(out, *c);
  }
  out.end_object();
  out.key("current_time");
  out.u64(network.current_time);
  out.key("datagrams");
  list(out, network.datagrams, datagram);
  out.key("next_id");
  out.u64(network.next_id);
  out.key("pending_streams");
  list(out, network.pending_streams, pending_stream);
  out.key("rng");
  out.u64(network.rng);
  out.end_object();
}

}  // namespace zl::kernel
