#pragma once
// Reading the parts of a request URL that decide where it goes: scheme,
// credentials, host and port. Paths, queries and fragments are the
// receiving service's business and are not looked at here.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zl::network {

struct RequestUrl {
  std::string scheme;            // lower-case
  std::string username;          // empty when none
  std::string password;          // empty when none
  std::string host;              // ASCII letters lower-cased; IPv6 literals keep their brackets
  std::optional<uint16_t> port;  // explicit port only
  bool operator==(const RequestUrl&) const = default;
};

// The URL's parts, or a text saying why it cannot be read. Hosts are not
// required here: an empty host is reported by the caller.
std::expected<RequestUrl, std::string> read_request_url(std::string_view text);

// 80 for http, 443 for https, nothing for other schemes.
std::optional<uint16_t> default_port(std::string_view scheme);

}  // namespace zl::network
