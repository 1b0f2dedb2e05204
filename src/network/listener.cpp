// Binding listeners, handing a service's listeners to its process, finding
// the listener that takes traffic, the TCP probe and process clean-up.

#include <algorithm>

#include "network/network.hpp"

namespace zl::network {

namespace {

bool is_wildcard(std::string_view address) { return address == "0.0.0.0" || address == "::"; }

}  // namespace

std::string_view to_string(ListenerProtocol protocol) {
  return protocol == ListenerProtocol::tcp ? "tcp" : "udp";
}

NetResult<void> Network::bind_listener(Listener listener) {
  ZL_TRY(find_node(config.nodes, listener.node));
  const bool wildcard = is_wildcard(listener.address);
  if (!wildcard) {
    const std::string owner =
        ZL_TRY(node_for_address(config.nodes, listener.node, listener.address));
    if (owner != listener.node) return fail_denied("listener address not owned by node");
  }
  for (const Listener& other : config.listeners) {
    if (other.node != listener.node || other.port != listener.port ||
        other.protocol != listener.protocol) {
      continue;
    }
    if (wildcard || is_wildcard(other.address) || other.address == listener.address) {
      return fail_refused("address already in use");
    }
  }
  config.listeners.push_back(std::move(listener));
  return {};
}

std::vector<uint16_t> service_ports(const protocol::ServiceDefinition& service) {
  std::vector<uint16_t> ports{service.port};
  if (service.tls && service.port != 443) ports.push_back(443);
  return ports;
}

NetResult<void> assign_service_listeners(std::vector<Listener>& listeners,
                                         std::string_view service_id, std::string_view node,
                                         uint64_t pid) {
  bool found = false;
  for (Listener& listener : listeners) {
    if (listener.node == node && listener.service == service_id) {
      listener.process = pid;
      found = true;
    }
  }
  if (!found) {
    return fail_refused("service listener " + std::string(service_id) + " on " + std::string(node));
  }
  return {};
}

NetResult<std::vector<Listener>> service_listeners(const NetworkConfig& config,
                                                   const protocol::ServiceDefinition& service,
                                                   std::optional<uint64_t> process,
                                                   std::string_view no_address) {
  const Node* node = ZL_TRY(find_node(config.nodes, service.node));
  if (node->addresses.empty()) return fail_invalid(std::string(no_address));
  const std::string& address = node->addresses.front();
  std::vector<Listener> out;
  for (const uint16_t port : service_ports(service)) {
    if (port != service.port) {
      // A second TLS service on a node shares the 443 listener made earlier.
      bool taken = false;
      for (const Listener& listener : config.listeners) {
        taken = taken || (listener.node == service.node && listener.port == port);
      }
      if (taken) continue;
    }
    out.push_back(
        Listener{service.node, address, port, ListenerProtocol::tcp, process, service.id});
  }
  return out;
}

NetResult<void> claim_service_listeners(Network& network, std::string_view service_id,
                                        std::string_view node, uint64_t pid) {
  return assign_service_listeners(network.config.listeners, service_id, node, pid);
}

NetResult<void> Network::start_service(const protocol::ServiceDefinition& service,
                                       std::optional<uint64_t> process) {
  bool existing = false;
  for (Listener& listener : config.listeners) {
    if (listener.node == service.node && listener.service == service.id) {
      listener.process = process;
      existing = true;
    }
  }
  if (existing) return {};
  for (Listener& listener :
       ZL_TRY(service_listeners(config, service, process, "service node has no address")))
    ZL_TRY(bind_listener(std::move(listener)));
  return {};
}

NetResult<void> bind_service(Network& network, const protocol::ServiceDefinition& service,
                             uint64_t pid) {
  return network.start_service(service, pid);
}

NetResult<Listener> find_listener(const std::vector<Listener>& listeners, std::string_view node,
                                  std::string_view address, uint16_t port,
                                  ListenerProtocol protocol) {
  for (const Listener& listener : listeners) {
    if (listener.node == node && listener.port == port && listener.protocol == protocol &&
        (listener.address == address || is_wildcard(listener.address))) {
      return listener;
    }
  }
  return fail_refused(std::string(address) + ":" + std::to_string(port));
}

NetResult<ProbeResult> tcp_probe(Network& network, std::string_view source, std::string_view host,
                                 uint16_t port, uint64_t now) {
  network.advance(now);
  const std::vector<std::string> addresses = ZL_TRY(resolve_name(network, source, host, now));
  if (addresses.empty()) return std::unexpected(NetworkError{NetworkError::Dns{std::string(host)}});
  const std::string& address = addresses.front();
  const std::string owner = ZL_TRY(node_for_address(network.config.nodes, source, address));
  const uint64_t arrival =
      ZL_TRY(network.transit(source, owner, address, std::max(network.dns_ready_at, now)));
  ZL_TRY(find_listener(network.config.listeners, owner, address, port));
  const std::string target = address + ":" + std::to_string(port);
  network.trace(arrival, std::string(source), owner, "tcp_probe", target);
  return ProbeResult{address, arrival};
}

void process_cleanup(Network& network, std::string_view node, uint64_t pid, uint64_t now) {
  std::erase_if(network.config.listeners, [&](const Listener& listener) {
    return listener.node == node && listener.process == pid;
  });
  for (auto& entry : network.connections) {
    Connection& connection = entry.second;
    if ((connection.source == node && connection.source_process == pid) ||
        (connection.destination == node && connection.destination_process == pid)) {
      connection.closed = true;
    }
  }
  network.trace(now, std::string(node), std::string(node), "process_cleanup", std::to_string(pid));
}

}  // namespace zl::network
