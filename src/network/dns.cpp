// Name resolution: records, CNAME chains, resolver round trips and the
// per-node answer cache.

#include <limits>

#include "common/arith.hpp"
#include "common/ascii.hpp"
#include "network/network.hpp"

namespace zl::network {

namespace {

constexpr size_t k_max_chain = 32;  // records visited per resolution

std::string normalise(std::string_view name) {
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return ascii_lower(name);
}

std::string join(const std::vector<std::string>& addresses) {
  std::string out;
  for (const std::string& a : addresses) {
    if (!out.empty()) out += ',';
    out += a;
  }
  return out;
}

std::unexpected<NetworkError> fail_dns(std::string text) {
  return std::unexpected(NetworkError{NetworkError::Dns{std::move(text)}});
}

// Sends the query to resolver `via` and waits for its answer; moves
// `dns_ready_at` to the time the answer is back.
NetResult<void> round_trip(Network& network, const std::string& source, const std::string& via) {
  const Node* resolver = ZL_TRY(find_node(network.config.nodes, via));
  if (resolver->addresses.empty()) return fail_dns("resolver has no address");
  const std::string resolver_address = resolver->addresses.front();
  const uint64_t there =
      ZL_TRY(network.transit(source, via, resolver_address, network.dns_ready_at));
  const Node* asking = ZL_TRY(find_node(network.config.nodes, source));
  if (asking->addresses.empty()) return fail_dns("source has no address");
  const std::string source_address = asking->addresses.front();
  network.dns_ready_at = ZL_TRY(network.transit(via, source, source_address, there));
  return {};
}

NetResult<std::vector<std::string>> resolve(Network& network, const std::string& source,
                                            std::string_view name, uint64_t now) {
  const Node* node = ZL_TRY(find_node(network.config.nodes, source));
  const std::optional<std::string> own_resolver = node->resolver;
  const std::string wanted = normalise(name);

  if (const auto ip = protocol::parse_ip(wanted)) return std::vector<std::string>{format_ip(*ip)};
  if (wanted == "localhost") return std::vector<std::string>{"127.0.0.1"};

  std::string key = source;
  key += '\0';
  key += wanted;
  if (const auto hit = network.cache.find(key);
      hit != network.cache.end() && now < hit->second.expires) {
    std::vector<std::string> addresses = hit->second.addresses;
    network.trace(now, source, wanted, "dns_cache", join(addresses));
    return addresses;
  }

  if (own_resolver) ZL_TRY(round_trip(network, source, *own_resolver));

  std::string current = wanted;
  std::set<std::string> visited;
  uint64_t min_ttl = std::numeric_limits<uint64_t>::max();
  size_t count = 0;
  for (;;) {
    if (!visited.insert(current).second) return fail_dns("CNAME cycle");
    if (network.config.dns.empty()) return fail_dns(current);
    ++count;
    const DnsRecord* record = nullptr;
    for (const DnsRecord& candidate : network.config.dns) {
      if (own_resolver && candidate.resolver && *candidate.resolver != *own_resolver) continue;
      if (normalise(candidate.name) == current) {
        record = &candidate;
        break;
      }
    }
    if (record == nullptr) return fail_dns(current);
    const DnsRecord& found = *record;  // round trips leave the configuration alone
    if (found.resolver && (!own_resolver || *found.resolver != *own_resolver)) {
      ZL_TRY(round_trip(network, source, *found.resolver));
    }
    min_ttl = std::min(min_ttl, found.ttl_us);
    if (!found.cname) {
      bool valid = !found.addresses.empty();
      for (const std::string& a : found.addresses) valid = valid && protocol::is_ip_address(a);
      if (!valid) return fail_dns("invalid record " + current);
      const uint64_t ready = network.dns_ready_at;
      const uint64_t expires = saturating_add(ready, min_ttl);
      network.cache.insert_or_assign(key, CacheEntry{found.addresses, expires});
      network.trace(ready, source, wanted, "dns", join(found.addresses));
      return found.addresses;
    }
    current = normalise(*found.cname);
    if (count >= k_max_chain) return fail_dns("CNAME depth exceeded");
  }
}

}  // namespace

NetResult<std::vector<std::string>> resolve_name(Network& network, std::string_view source,
                                                 std::string_view name, uint64_t now) {
  network.dns_ready_at = now;
  auto answer = resolve(network, std::string(source), name, now);
  if (!answer) {
    network.trace(now, std::string(source), std::string(name), "dns_error",
                  transport_error(answer.error()));
  }
  return answer;
}

}  // namespace zl::network
