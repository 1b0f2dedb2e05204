#include "network/request_url.hpp"

#include "common/ascii.hpp"
#include "protocol/address.hpp"

namespace zl::network {

namespace {

// Characters that cannot appear in a host name.
bool forbidden_in_host(unsigned char c) {
  if (c <= 0x20 || c == 0x7f) return true;
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Leading and trailing controls and spaces are dropped, and tabs and line
// breaks anywhere, as browsers do with typed or pasted addresses.
std::string clean(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
  }
  return out;
}

}  // namespace

std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

std::expected<RequestUrl, std::string> read_request_url(std::string_view input) {
  const std::string text = clean(input);
  RequestUrl url;

  size_t pos = 0;
  if (text.empty() || !is_ascii_alpha(text[0])) return std::unexpected("relative URL without a base");
  while (pos < text.size() && (is_ascii_alpha(text[pos]) || is_ascii_digit(text[pos]) || text[pos] == '+' ||
                               text[pos] == '-' || text[pos] == '.')) {
    url.scheme += ascii_lower(text[pos]);
    ++pos;
  }
  if (pos >= text.size() || text[pos] != ':') return std::unexpected("relative URL without a base");
  ++pos;

  const bool web = default_port(url.scheme).has_value();
  if (web) {
    // Web addresses tolerate any run of slashes and backslashes here.
    while (pos < text.size() && (text[pos] == '/' || text[pos] == '\\')) ++pos;
  } else if (text.compare(pos, 2, "//") == 0) {
    pos += 2;
  } else {
    return url;  // no authority (mailto:, data:, ...)
  }

  size_t end = pos;
  while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#' &&
         !(web && text[end] == '\\')) {
    ++end;
  }
  std::string_view authority = std::string_view(text).substr(pos, end - pos);

  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    const size_t colon = userinfo.find(':');
    url.username = std::string(userinfo.substr(0, colon));
    if (colon != std::string_view::npos) url.password = std::string(userinfo.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }

  std::string_view host = authority;
  std::optional<std::string_view> port_text;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return std::unexpected("invalid IPv6 address");
    const std::string_view rest = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!protocol::parse_ipv6(host.substr(1, host.size() - 2))) {
      return std::unexpected("invalid IPv6 address");
    }
    if (!rest.empty()) {
      if (rest.front() != ':') return std::unexpected("invalid IPv6 address");
      port_text = rest.substr(1);
    }
  } else {
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      port_text = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
    for (const char c : host) {
      if (forbidden_in_host(static_cast<unsigned char>(c))) {
        return std::unexpected("invalid host character");
      }
    }
  }
  for (const char c : host) url.host += ascii_lower(c);

  if (port_text && !port_text->empty()) {
    uint32_t value = 0;
    for (const char c : *port_text) {
      if (!is_ascii_digit(c)) return std::unexpected("invalid port number");
      value = value * 10 + static_cast<uint32_t>(c - '0');
      if (value > 65535) return std::unexpected("invalid port number");
    }
    url.port = static_cast<uint16_t>(value);
  }
  return url;
}

}  // namespace zl::network
