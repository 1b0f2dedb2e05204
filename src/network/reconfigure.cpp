// Applying a changed world definition to a living network.

#include "network/network.hpp"

namespace zl::network {

NetResult<void> Network::reconfigure(const protocol::WorldDefinition& definition) {
  NetworkConfig next = ZL_TRY(build(definition, rng)).config;
  std::set<std::string, std::less<>> ids;
  for (const Node& node : next.nodes) ids.insert(node.id);

  // Run-time changes survive for what still exists.
  for (Node& node : next.nodes) {
    for (const Node& old : config.nodes) {
      if (old.id != node.id) continue;
      node.resolver = old.resolver && ids.contains(*old.resolver) ? old.resolver : std::nullopt;
      break;
    }
  }
  for (Link& link : next.links) {
    for (const Link& old : config.links) {
      if (old.a == link.a && old.b == link.b) {
        link.enabled = old.enabled;
        break;
      }
    }
  }
  next.listeners.clear();
  for (const Listener& listener : config.listeners) {
    if (ids.contains(listener.node)) next.listeners.push_back(listener);
  }
  next.allow_local = config.allow_local;
  next.allow_internet = config.allow_internet;
  next.denied_pairs.clear();
  for (const auto& pair : config.denied_pairs) {
    if (ids.contains(pair.first) && ids.contains(pair.second)) next.denied_pairs.insert(pair);
  }

  std::erase_if(connections, [&](const auto& entry) {
    return !ids.contains(entry.second.source) || !ids.contains(entry.second.destination);
  });
  std::erase_if(datagrams, [&](const Datagram& d) {
    return !ids.contains(d.source) || !ids.contains(d.destination);
  });
  config = std::move(next);
  cache.clear();
  return {};
}

}  // namespace zl::network
