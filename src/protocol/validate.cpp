#include "protocol/validate.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "protocol/address.hpp"

namespace zl::protocol {

namespace {

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Trailing dots removed, ASCII letters lower-cased.
std::string normalize_name(std::string_view name) {
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::unexpected<SimError> invalid(std::string message) {
  return fail(ErrorCode::invalid, std::move(message));
}

}  // namespace

bool is_blank(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = b;
    size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      cp = b & 0x1F;
    }
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (!is_white_space(cp)) return false;
    i += len;
  }
  return true;
}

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

  // Addresses are compared as addresses, so two spellings of one address
  // ("::1", "0::1") cannot name two nodes.
  std::map<std::string_view, IpAddress> node_address;   // network node id -> address
  std::map<IpAddress, std::string_view> address_owner;  // address -> node id
  for (const NetworkNode& n : d.network.nodes) {
    if (is_blank(n.id) || node_address.contains(n.id))
      return invalid("empty or duplicate node id: " + n.id);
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
      if (record.name.empty()) return invalid("invalid DNS record");
      std::string name = normalize_name(record.name);
      const auto address = parse_ip(record.address);
      if (!names.insert(name).second || (!address && !is_host_name(record.address)) ||
          (record.resolver && !known_nodes.contains(*record.resolver)))
        return invalid("invalid DNS record");
      if (auto service = domain_node.find(name); service != domain_node.end() && address) {
        if (auto owner = address_owner.find(*address);
            owner != address_owner.end() && owner->second != service->second)
          return invalid("service domain DNS points to a different node");
      }
    }
  }
  for (const auto& [first, second] : d.network.gateway.denied_pairs) {
    if (!known_nodes.contains(first) || !known_nodes.contains(second))
      return invalid("unknown gateway policy node");
  }
  return {};
}

}  // namespace zl::protocol
