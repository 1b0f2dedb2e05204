// Building the network from a world definition and checking a configuration.

#include "network/network.hpp"

#include "common/ascii.hpp"

namespace zl::network {

namespace {

bool is_reserved(const protocol::IpAddress& ip) {
  if (!ip.v6) {
    return ip.bytes[0] == 127 ||
           (ip.bytes[0] == 0 && ip.bytes[1] == 0 && ip.bytes[2] == 0 && ip.bytes[3] == 0);
  }
  for (size_t i = 0; i < 15; ++i) {
    if (ip.bytes[i] != 0) return false;
  }
  return ip.bytes[15] <= 1;  // "::" or "::1"
}

bool has_node(const std::vector<Node>& nodes, std::string_view id) {
  for (const Node& node : nodes) {
    if (node.id == id) return true;
  }
  return false;
}

// Adds the service's listeners (without a process) and its domain records.
NetResult<void> add_service(NetworkConfig& config, const protocol::ServiceDefinition& service) {
  for (Listener& listener :
       ZL_TRY(service_listeners(config, service, std::nullopt, "service node without address")))
    config.listeners.push_back(std::move(listener));
  // the node and its address were checked just above
  const std::string address = ZL_TRY(find_node(config.nodes, service.node))->addresses.front();
  for (const std::string& domain : service.domains) {
    bool known = false;
    for (const DnsRecord& record : config.dns) {
      known = known || equal_ignoring_ascii_case(record.name, domain);
    }
    if (known) continue;
    config.dns.push_back(DnsRecord{domain, {address}, std::nullopt, 60000000, std::nullopt});
  }
  return {};
}

}  // namespace

void Network::trace(uint64_t tick, std::string source, std::string destination, std::string kind,
                    std::string detail) {
  traces.push_back(NetworkTrace{next_id, tick, std::move(source), std::move(destination),
                                std::move(kind), std::move(detail)});
  ++next_id;  // u64: a world cannot record 2^64 traces, so no overflow rule is needed
}

void record_trace(Network& network, uint64_t tick, std::string source, std::string destination,
                  std::string kind, std::string detail) {
  network.trace(tick, std::move(source), std::move(destination), std::move(kind),
                std::move(detail));
}

NetResult<Network> Network::from_config(NetworkConfig config, uint64_t seed) {
  std::set<std::string> ids;
  std::set<protocol::IpAddress> seen;
  for (const Node& node : config.nodes) {
    if (!ids.insert(node.id).second) return fail_invalid("duplicate node " + node.id);
    if (node.zone == NodeZone::host) {
      return fail_invalid("host nodes are adapters, not synthetic nodes");
    }
    for (const std::string& text : node.addresses) {
      const auto ip = protocol::parse_ip(text);
      if (!ip) return fail_invalid("invalid address " + text);
      if (is_reserved(*ip) || !seen.insert(*ip).second) {
        return fail_invalid("reserved or duplicate address " + text);
      }
    }
  }
  for (const Link& link : config.links) {
    if (!ids.contains(link.a) || !ids.contains(link.b) || link.loss_per_million > 1000000) {
      return fail_invalid("invalid link");
    }
  }
  for (const Route& route : config.routes) {
    if (!ids.contains(route.source) || !ids.contains(route.via)) {
      return fail_invalid("route references unknown node");
    }
  }
  for (const std::string& cidr : config.gateway.allowed_cidrs) ZL_TRY(parse_cidr(cidr));
  for (const std::string& cidr : config.gateway.denied_cidrs) ZL_TRY(parse_cidr(cidr));

  Network network;
  std::vector<Listener> listeners = std::move(config.listeners);
  config.listeners.clear();
  network.config = std::move(config);
  network.rng = seed;
  for (Listener& listener : listeners) ZL_TRY(network.bind_listener(std::move(listener)));
  return network;
}

NetResult<Network> build(const protocol::WorldDefinition& definition, uint64_t seed) {
  const protocol::NetworkDefinition& net = definition.network;
  NetworkConfig config;
  for (const protocol::NetworkNode& node : net.nodes) {
    config.nodes.push_back(Node{node.id, {node.address}, node.zone, std::nullopt});
  }
  for (const protocol::ComputerDefinition& computer : definition.computers) {
    const std::string& id = computer.node.empty() ? computer.id : computer.node;
    if (has_node(config.nodes, id)) continue;
    config.nodes.push_back(Node{id, {computer.address}, NodeZone::local, std::nullopt});
  }
  for (const protocol::DnsRecord& record : net.dns) {
    if (protocol::is_ip_address(record.address)) {
      config.dns.push_back(
          DnsRecord{record.name, {record.address}, std::nullopt, record.ttl_us, record.resolver});
    } else {
      config.dns.push_back(
          DnsRecord{record.name, {}, record.address, record.ttl_us, record.resolver});
    }
  }
  for (const protocol::ServiceDefinition& service : definition.services) {
    ZL_TRY(add_service(config, service));
  }
  for (const protocol::NetworkLink& link : net.links) {
    config.links.push_back(
        Link{link.from, link.to, link.bidirectional, link.latency_us, link.loss_per_million, true});
  }
  for (const protocol::Route& route : net.routes) {
    config.routes.push_back(Route{route.from, route.to, route.via.value_or(route.to)});
  }
  const protocol::GatewayPolicy& policy = net.gateway;
  GatewayPolicy& gateway = config.gateway;
  gateway.enabled = policy.allow_host;
  gateway.sources.insert(policy.sources.begin(), policy.sources.end());
  gateway.ports.insert(policy.ports.begin(), policy.ports.end());
  gateway.schemes.insert(policy.schemes.begin(), policy.schemes.end());
  for (const std::string& host : policy.host_allowlist) gateway.hosts.insert(ascii_lower(host));
  gateway.allowed_cidrs = policy.allowed_cidrs;
  gateway.denied_cidrs = policy.denied_cidrs;
  gateway.max_response_bytes = policy.max_response_bytes;
  gateway.timeout_us = policy.timeout_us;
  config.implicit_lan = net.implicit_lan;
  config.allow_local = policy.allow_local;
  config.allow_internet = policy.allow_internet;
  config.denied_pairs.insert(policy.denied_pairs.begin(), policy.denied_pairs.end());
  return Network::from_config(std::move(config), seed);
}

}  // namespace zl::network
