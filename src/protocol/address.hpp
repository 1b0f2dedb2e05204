#pragma once
// Address texts: IPv4 and IPv6 addresses and DNS host names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zl::protocol {

// A parsed IP address. IPv4 addresses use the first four bytes; two texts
// naming the same address ("::1", "0:0::1") compare equal.
struct IpAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};
  auto operator<=>(const IpAddress&) const = default;
};

// Dotted decimal: four numbers 0 to 255, one to three digits, no leading zero.
std::optional<IpAddress> parse_ipv4(std::string_view text);
// Eight groups of one to four hex digits, "::" standing once for one or more
// zero groups, the last two groups optionally written as dotted IPv4.
std::optional<IpAddress> parse_ipv6(std::string_view text);
// Either form (no brackets, no zone suffix).
std::optional<IpAddress> parse_ip(std::string_view text);
inline bool is_ip_address(std::string_view text) { return parse_ip(text).has_value(); }

// A DNS host name: at most 253 characters once one trailing dot is removed,
// dot-separated labels of 1 to 63 ASCII letters, digits and hyphens, no label
// beginning or ending with a hyphen.
bool is_host_name(std::string_view text);

}  // namespace zl::protocol
