// Paths through the links, delivery times, loss draws, and the resolution of
// an HTTP request to the listener that takes it.

#include <charconv>
#include <deque>
#include <limits>

#include "common/arith.hpp"
#include "network/network.hpp"
#include "network/request_url.hpp"
#include "protocol/http.hpp"

namespace zl::network {

namespace {

// One splitmix64 step over the network's own state (wrapping arithmetic).
uint64_t next_draw(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool zone_allowed(const NetworkConfig& config, NodeZone zone) {
  switch (zone) {
    case NodeZone::local:
      return config.allow_local;
    case NodeZone::internet:
      return config.allow_internet;
    case NodeZone::host:
      return true;
  }
  return true;
}

// The fewest links from source to destination over enabled links, the first
// hop restricted to `via` when set. Indexes into the link list.
std::optional<std::vector<size_t>> shortest_path(const std::vector<Link>& links,
                                                 std::string_view source,
                                                 std::string_view destination,
                                                 const std::string* via) {
  std::deque<std::pair<std::string, std::vector<size_t>>> queue;
  std::set<std::string, std::less<>> visited;
  queue.emplace_back(std::string(source), std::vector<size_t>{});
  visited.emplace(source);
  while (!queue.empty()) {
    auto [node, path] = std::move(queue.front());
    queue.pop_front();
    for (size_t i = 0; i < links.size(); ++i) {
      const Link& link = links[i];
      if (!link.enabled) continue;
      const std::string* neighbour = nullptr;
      if (link.a == node) {
        neighbour = &link.b;
      } else if (link.bidirectional && link.b == node) {
        neighbour = &link.a;
      } else {
        continue;
      }
      if (via != nullptr && node == source && *neighbour != *via) continue;
      if (!visited.insert(*neighbour).second) continue;
      std::vector<size_t> extended = path;
      extended.push_back(i);
      if (*neighbour == destination) return extended;
      queue.emplace_back(*neighbour, std::move(extended));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view strip_brackets(std::string_view host) {
  while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.remove_prefix(1);
  while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.remove_suffix(1);
  return host;
}

unsigned route_prefix_len(std::string_view destination) {
  const size_t slash = destination.find('/');
  if (slash == std::string_view::npos) return 255;
  std::string_view digits = destination.substr(slash + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 255) {
    return 255;
  }
  return value;
}

bool route_matches(const Route& route, std::string_view destination, std::string_view address) {
  if (route.destination == destination) return true;
  const auto inside = cidr_contains(route.destination, address);
  return inside && *inside;
}

const Route* best_route(const std::vector<Route>& routes, std::string_view source,
                        std::string_view destination, std::string_view address) {
  const Route* best = nullptr;
  unsigned best_len = 0;
  for (const Route& route : routes) {
    if (route.source != source || !route_matches(route, destination, address)) continue;
    const unsigned len = route_prefix_len(route.destination);
    if (best == nullptr || len >= best_len) {  // a later route wins a tie
      best = &route;
      best_len = len;
    }
  }
  return best;
}

NetResult<uint64_t> Network::transit(std::string_view source, std::string_view destination,
                                     std::string_view address, uint64_t start) {
  ZL_TRY(find_node(config.nodes, source));
  const Node* target = ZL_TRY(find_node(config.nodes, destination));
  const std::string pair_text = std::string(source) + " -> " + std::string(destination);
  if (config.denied_pairs.contains({std::string(source), std::string(destination)}) ||
      !zone_allowed(config, target->zone)) {
    return fail_denied(pair_text);
  }

  std::vector<size_t> path;
  if (source != destination) {
    const Route* route = best_route(config.routes, source, destination, address);
    if (route == nullptr) {
      for (const Route& r : config.routes) {
        if (r.source == source) {
          return fail_unreachable("no route from " + std::string(source) + " to " +
                                  std::string(destination));
        }
      }
    }
    if (!(config.links.empty() && config.implicit_lan)) {
      auto found = shortest_path(config.links, source, destination, route ? &route->via : nullptr);
      if (!found) return fail_unreachable(pair_text);
      path = std::move(*found);
    }
  }

  uint64_t t = start;
  for (const size_t i : path) {
    const Link& link = config.links[i];
    t = saturating_add(t, link.latency_us);
    if (link.loss_per_million == 0) continue;
    if (next_draw(rng) % 1000000 < link.loss_per_million) {
      trace(t, std::string(source), std::string(destination), "drop", "configured link loss");
      return std::unexpected(NetworkError{NetworkError::PacketLoss{}});
    }
  }
  return t;
}

NetResult<ResolvedRequest> resolve_request(Network& network, std::string_view source,
                                           const protocol::HttpRequest& request, uint64_t now) {
  auto url = read_request_url(request.url);
  if (!url) return fail_invalid(std::move(url.error()));
  if (url->scheme != "http" && url->scheme != "https") return fail_denied("unsupported scheme");
  if (!url->username.empty() || !url->password.empty()) {
    return fail_denied("URL credentials unsupported");
  }
  const std::string host(strip_brackets(url->host));
  if (host.empty()) return fail_invalid("missing hostname");
  const std::optional<uint16_t> port = url->port ? url->port : default_port(url->scheme);
  if (!port) return fail_invalid("missing port");

  const std::vector<std::string> addresses = ZL_TRY(resolve_name(network, source, host, now));
  if (addresses.empty()) return std::unexpected(NetworkError{NetworkError::Dns{host}});
  const std::string& address = addresses.front();
  auto owner = node_for_address(network.config.nodes, source, address);
  if (!owner) return fail_denied("host address " + address + " requires explicit adapter");

  const uint64_t start = std::max(network.dns_ready_at, now);
  const uint64_t ready_at = ZL_TRY(network.transit(source, *owner, address, start));

  auto listener = find_listener(network.config.listeners, *owner, address, *port);
  if (!listener) return fail_refused(address + ":" + std::to_string(*port));
  if (!listener->service) return fail_refused("listener is not HTTP service");

  network.trace(now, std::string(source), *owner, "http_request",
                request.method + " " + request.url);
  return ResolvedRequest{std::string(source), *owner, address, *port, *listener->service, ready_at};
}

NetResult<uint64_t> response_arrival(Network& network, const ResolvedRequest& resolved,
                                     uint16_t status, uint64_t at) {
  const Node* requester = ZL_TRY(find_node(network.config.nodes, resolved.source));
  // A requester without addresses still takes answers; route as loopback.
  const std::string address =
      requester->addresses.empty() ? "127.0.0.1" : requester->addresses.front();
  const uint64_t arrival =
      ZL_TRY(network.transit(resolved.destination, resolved.source, address, at));
  network.trace(arrival, resolved.destination, resolved.source, "http_response",
                std::to_string(status));
  return arrival;
}

}  // namespace zl::network
