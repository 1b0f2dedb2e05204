#pragma once
// Absolute web addresses, read the way browsers read them, and the
// form-encoded name/value lists of queries and form posts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zl::protocol {

struct WebUrl {
  std::string scheme;                   // lower-case, without ":"
  std::string username;                 // percent-encoded
  std::string password;                 // percent-encoded
  std::optional<std::string> host;      // serialised: domain, dotted IPv4 or [IPv6]
  std::optional<uint16_t> port;         // none when it is the scheme's default
  std::string path;                     // serialised and percent-encoded ("/a/b")
  std::optional<std::string> query;     // percent-encoded, without "?"
  std::optional<std::string> fragment;  // percent-encoded, without "#"
  bool operator==(const WebUrl&) const = default;
};

// An absolute address (there is no base to resolve against), or nothing when
// the text is not one.
std::optional<WebUrl> parse_web_url(std::string_view text);

// "&"-separated pairs; the first "=" splits name and value, "+" is a space,
// percent escapes are decoded and invalid UTF-8 becomes U+FFFD. Empty pieces
// are skipped; a piece without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view text);

}  // namespace zl::protocol
