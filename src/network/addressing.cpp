// Finding nodes and address owners, and reading CIDR texts.

#include <charconv>
#include <cstdio>

#include "network/network.hpp"

namespace zl::network {

namespace {

bool is_loopback(const protocol::IpAddress& ip) {
  if (!ip.v6) return ip.bytes[0] == 127;
  for (size_t i = 0; i < 15; ++i) {
    if (ip.bytes[i] != 0) return false;
  }
  return ip.bytes[15] == 1;
}

// An unsigned decimal with at most one leading "+"; nothing else.
std::optional<uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

NetResult<const Node*> find_node(const std::vector<Node>& nodes, std::string_view id) {
  for (const Node& node : nodes) {
    if (node.id == id) return &node;
  }
  return fail_unknown_node(std::string(id));
}

NetResult<std::string> node_for_address(const std::vector<Node>& nodes, std::string_view source,
                                        std::string_view address) {
  const auto ip = protocol::parse_ip(address);
  if (!ip) return fail_invalid(std::string(address));
  if (is_loopback(*ip)) {
    const Node* node = ZL_TRY(find_node(nodes, source));
    return node->id;
  }
  for (const Node& node : nodes) {
    for (const std::string& text : node.addresses) {
      const auto other = protocol::parse_ip(text);
      if (other && *other == *ip) return node.id;
    }
  }
  return fail_unreachable(std::string(address));
}

NetResult<Cidr> parse_cidr(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return fail_invalid("CIDR expected: " + std::string(text));
  const auto ip = protocol::parse_ip(text.substr(0, slash));
  const auto prefix = parse_unsigned(text.substr(slash + 1));
  if (!ip || !prefix || *prefix > (ip->v6 ? 128u : 32u)) return fail_invalid(std::string(text));
  return Cidr{*ip, static_cast<uint8_t>(*prefix)};
}

NetResult<bool> cidr_contains(std::string_view cidr, std::string_view address) {
  const Cidr net = ZL_TRY(parse_cidr(cidr));
  auto ip = protocol::parse_ip(address);
  if (!ip) return fail_invalid(std::string(address));
  if (!net.address.v6 && ip->v6) {
    // ::ffff:a.b.c.d stands for the IPv4 address a.b.c.d.
    for (size_t i = 0; i < 10; ++i) {
      if (ip->bytes[i] != 0) return false;
    }
    if (ip->bytes[10] != 0xff || ip->bytes[11] != 0xff) return false;
    protocol::IpAddress v4;
    for (size_t i = 0; i < 4; ++i) v4.bytes[i] = ip->bytes[12 + i];
    ip = v4;
  }
  if (net.address.v6 != ip->v6) return false;
  const unsigned bits = net.prefix;
  const unsigned whole = bits / 8;
  for (unsigned i = 0; i < whole; ++i) {
    if (net.address.bytes[i] != ip->bytes[i]) return false;
  }
  const unsigned rest = bits % 8;
  if (rest == 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xff00u >> rest);
  return (net.address.bytes[whole] & mask) == (ip->bytes[whole] & mask);
}

std::string format_ip(const protocol::IpAddress& ip) {
  char buffer[48];
  if (!ip.v6) {
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", ip.bytes[0], ip.bytes[1], ip.bytes[2],
                  ip.bytes[3]);
    return buffer;
  }
  bool mapped = ip.bytes[10] == 0xff && ip.bytes[11] == 0xff;
  for (size_t i = 0; i < 10; ++i) mapped = mapped && ip.bytes[i] == 0;
  if (mapped) {
    std::snprintf(buffer, sizeof buffer, "::ffff:%u.%u.%u.%u", ip.bytes[12], ip.bytes[13],
                  ip.bytes[14], ip.bytes[15]);
    return buffer;
  }
  uint16_t groups[8];
  for (size_t i = 0; i < 8; ++i) {
    groups[i] = static_cast<uint16_t>(ip.bytes[2 * i] << 8 | ip.bytes[2 * i + 1]);
  }
  // The longest run of two or more zero groups (the first on a tie) becomes "::".
  size_t best_start = 8, best_len = 0;
  for (size_t i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_len) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  if (best_len < 2) best_start = 8;
  std::string out;
  for (size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out += "::";
      i += best_len - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
    out += buffer;
  }
  return out;
}

}  // namespace zl::network
