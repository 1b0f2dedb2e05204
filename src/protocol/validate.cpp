#include "protocol/validate.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/ascii.hpp"
#include "protocol/address.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::protocol {

namespace {

// Trailing dots removed, ASCII letters lower-cased.
std::string normalize_name(std::string_view name) {
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return ascii_lower(name);
}

std::unexpected<SimError> invalid(std::string message) {
  return fail(ErrorCode::invalid, std::move(message));
}

}  // namespace

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool is_valid_host(std::string_view text) {
  return parse_ip(text).has_value() || is_host_name(text);
}

bool is_blank(std::string_view text) { return is_unicode_blank(text); }

Result<const OsProfile*> find_profile(const WorldDefinition& definition, std::string_view id) {
  for (const OsProfile& profile : definition.profiles) {
    if (profile.id == id) return &profile;
  }
  return fail(ErrorCode::not_found, "profile " + std::string(id));
}

Result<void> validate_definition(const WorldDefinition& d) {
  if (d.schema_version != 1) return invalid("unsupported world schema version");
  if (is_blank(d.id)) return invalid("world id is empty");

  {
    std::set<std::string_view> ids;
    for (const OsProfile& p : d.profiles) {
      if (is_blank(p.id) || !ids.insert(p.id).second)
        return invalid("empty or duplicate profile id: " + p.id);
    }
  }
  {
    std::set<std::string_view> ids;
    for (const ComputerDefinition& c : d.computers) {
      if (is_blank(c.id) || !ids.insert(c.id).second)
        return invalid("empty or duplicate computer id: " + c.id);
    }
  }
  {
    std::set<std::string_view> ids;
    for (const ServiceDefinition& s : d.services) {
      if (is_blank(s.id) || !ids.insert(s.id).second)
        return invalid("empty or duplicate service id: " + s.id);
    }
  }

  {
    std::set<std::string_view> ids;
    for (const NetworkNode& n : d.network.nodes) {
      if (is_blank(n.id) || !ids.insert(n.id).second)
        return invalid("empty or duplicate node id: " + n.id);
    }
  }

  // Addresses are compared as addresses, so two spellings of one address
  // ("::1", "0::1") cannot name two nodes.
  std::map<std::string_view, IpAddress> node_address;   // network node id -> address
  std::map<IpAddress, std::string_view> address_owner;  // address -> node id
  for (const NetworkNode& n : d.network.nodes) {
    const auto address = parse_ip(n.address);
    if (!address) return invalid("invalid node address " + n.address);
    if (!address_owner.emplace(*address, n.id).second) return invalid("duplicate network address");
    node_address.emplace(n.id, *address);
  }

  std::set<std::string_view> known_nodes;
  for (const NetworkNode& n : d.network.nodes) known_nodes.insert(n.id);
  {
    std::set<std::string_view> computer_nodes;
    std::map<IpAddress, std::string_view> computer_address_owner;
    for (const ComputerDefinition& c : d.computers) {
      const std::string_view node = c.node.empty() ? std::string_view(c.id) : c.node;
      if (!computer_nodes.insert(node).second) return invalid("multiple computers own one node");
      if (!find_profile(d, c.profile)) return invalid("unknown profile " + c.profile);
      if (c.user.empty()) return invalid("computer user is empty");
      if (!is_plain_name(c.user)) return invalid("invalid computer user");
      for (const std::string& package : c.packages) {
        if (!package.empty() && !is_plain_name(package)) return invalid("invalid package name");
      }
      const auto address = parse_ip(c.address);
      if (!address) return invalid("invalid computer address");
      if (auto it = address_owner.find(*address); it != address_owner.end() && it->second != node)
        return invalid("computer address belongs to another node");
      if (auto it = computer_address_owner.find(*address);
          it != computer_address_owner.end() && it->second != node)
        return invalid("computer address belongs to another node");
      if (auto it = node_address.find(node); it != node_address.end() && it->second != *address)
        return invalid("computer/node address mismatch");
      computer_address_owner.emplace(*address, node);
      known_nodes.insert(node);
    }
    // Every address that names a node, for the DNS check below.
    for (const auto& [address, node] : computer_address_owner) address_owner.emplace(address, node);
  }

  std::map<std::string, std::string_view> domain_node;  // normalized domain -> service node
  {
    std::set<std::pair<std::string_view, uint16_t>> listeners;
    for (const ServiceDefinition& s : d.services) {
      if (!known_nodes.contains(s.node)) return invalid("unknown service node " + s.node);
      if (s.kind.empty() || s.port == 0) return invalid("invalid service kind or port");
      if (!listeners.emplace(s.node, s.port).second) return invalid("duplicate service listener");
      for (const std::string& domain : s.domains) {
        std::string name = normalize_name(domain);
        if (name.empty()) return invalid("empty service domain");
        const auto [it, inserted] = domain_node.emplace(std::move(name), s.node);
        if (!inserted && it->second != s.node)
          return invalid("domain owned by different service nodes");
      }
    }
  }

  for (const NetworkLink& link : d.network.links) {
    if (!known_nodes.contains(link.from) || !known_nodes.contains(link.to) ||
        link.loss_per_million > 1000000)
      return invalid("invalid network link");
  }
  for (const Route& route : d.network.routes) {
    if (!known_nodes.contains(route.from) || !known_nodes.contains(route.to) ||
        (route.via && !known_nodes.contains(*route.via)))
      return invalid("invalid route");
  }
  {
    std::set<std::string> names;
    for (const DnsRecord& record : d.network.dns) {
      if (record.name.empty() || !names.insert(normalize_name(record.name)).second ||
          !is_valid_host(record.address) ||
          (record.resolver && !known_nodes.contains(*record.resolver)))
        return invalid("invalid DNS record");
    }
  }
  // Only once every record is sound: names are unique by now, so each claimed
  // domain has at most one record.
  for (const auto& [domain, service_node] : domain_node) {
    for (const DnsRecord& record : d.network.dns) {
      if (normalize_name(record.name) != domain) continue;
      if (const auto address = parse_ip(record.address)) {
        if (auto owner = address_owner.find(*address);
            owner != address_owner.end() && owner->second != service_node)
          return invalid("service domain DNS points to a different node");
      }
      break;
    }
  }
  for (const auto& [first, second] : d.network.gateway.denied_pairs) {
    if (!known_nodes.contains(first) || !known_nodes.contains(second))
      return invalid("unknown gateway policy node");
  }
  return {};
}

}  // namespace zl::protocol
