#pragma once
// Small builders shared by the network test suites.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/codec.hpp"
#include "network/network.hpp"
#include "protocol/http.hpp"

namespace zl::network::testing {

inline protocol::WorldDefinition world(std::string_view json) {
  auto read = json::read_text<protocol::WorldDefinition>(json);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().display());
  return read ? *read : protocol::WorldDefinition{};
}

inline Node node(std::string id, std::string address, NodeZone zone = NodeZone::local) {
  std::vector<std::string> addresses;
  if (!address.empty()) addresses.push_back(std::move(address));
  return Node{std::move(id), std::move(addresses), zone, std::nullopt};
}

inline Link link(std::string a, std::string b, uint64_t latency, bool bidirectional = true,
                 uint32_t loss = 0) {
  return Link{std::move(a), std::move(b), bidirectional, latency, loss, true};
}

inline Listener http_listener(std::string node, std::string address, uint16_t port,
                              std::string service) {
  return Listener{std::move(node),       std::move(address), port,
                  ListenerProtocol::tcp, std::nullopt,       std::move(service)};
}

inline NetworkConfig cfg(std::vector<Node> nodes, std::vector<Link> links = {},
                         std::vector<Route> routes = {}) {
  NetworkConfig config;
  config.nodes = std::move(nodes);
  config.links = std::move(links);
  config.routes = std::move(routes);
  return config;
}

// A network made from the configuration; fails the test when it is refused.
inline Network make(NetworkConfig config, uint64_t seed = 0) {
  auto built = Network::from_config(std::move(config), seed);
  EXPECT_TRUE(built.has_value()) << (built ? "" : transport_error(built.error()));
  return built ? std::move(*built) : Network{};
}

inline protocol::HttpRequest get(std::string url) {
  return protocol::HttpRequest{"GET", std::move(url), {}, {}};
}

// The display text of a result's error, or "ok".
template <class T>
std::string outcome(const NetResult<T>& result) {
  return result ? "ok" : transport_error(result.error());
}

inline std::vector<std::string> trace_kinds(const Network& network) {
  std::vector<std::string> out;
  for (const NetworkTrace& t : network.traces) out.push_back(t.kind);
  return out;
}

}  // namespace zl::network::testing
