#include "protocol/address.hpp"

#include <vector>

#include "common/ascii.hpp"

namespace zl::protocol {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_ipv4_bytes(std::string_view text, uint8_t* out) {
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    const size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && is_ascii_digit(text[pos]) && pos - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    const size_t digits = pos - start;
    if (digits == 0 || value > 255) return false;
    if (digits > 1 && text[start] == '0') return false;  // no leading zero
    out[part] = static_cast<uint8_t>(value);
  }
  return pos == text.size();
}

// Reads colon-separated groups from `text` into `groups` (at most `limit`
// 16-bit groups; a trailing dotted IPv4 counts as two). Empty text gives none.
bool parse_groups(std::string_view text, size_t limit, std::vector<uint16_t>& groups) {
  groups.clear();
  if (text.empty()) return true;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find(':', pos);
    const std::string_view part =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos && part.find('.') != std::string_view::npos) {
      uint8_t v4[4];
      if (!parse_ipv4_bytes(part, v4)) return false;
      groups.push_back(static_cast<uint16_t>(v4[0] << 8 | v4[1]));
      groups.push_back(static_cast<uint16_t>(v4[2] << 8 | v4[3]));
      return groups.size() <= limit;
    }
    if (part.empty() || part.size() > 4) return false;
    unsigned value = 0;
    for (char c : part) {
      const int h = hex_value(c);
      if (h < 0) return false;
      value = value * 16 + static_cast<unsigned>(h);
    }
    groups.push_back(static_cast<uint16_t>(value));
    if (groups.size() > limit) return false;
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

}  // namespace

std::optional<IpAddress> parse_ipv4(std::string_view text) {
  IpAddress out;
  if (!parse_ipv4_bytes(text, out.bytes.data())) return std::nullopt;
  return out;
}

std::optional<IpAddress> parse_ipv6(std::string_view text) {
  std::vector<uint16_t> head, tail;
  const size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!parse_groups(text, 8, head) || head.size() != 8) return std::nullopt;
  } else {
    const std::string_view before = text.substr(0, gap);
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    // The gap stands for at least one zero group.
    if (!parse_groups(before, 7, head)) return std::nullopt;
    if (!parse_groups(after, 7 - head.size(), tail)) return std::nullopt;
    // A dotted IPv4 may only end the text.
    if (before.find('.') != std::string_view::npos) return std::nullopt;
  }
  IpAddress out;
  out.v6 = true;
  size_t i = 0;
  for (uint16_t g : head) {
    out.bytes[i++] = static_cast<uint8_t>(g >> 8);
    out.bytes[i++] = static_cast<uint8_t>(g & 0xff);
  }
  i = 16 - tail.size() * 2;
  for (uint16_t g : tail) {
    out.bytes[i++] = static_cast<uint8_t>(g >> 8);
    out.bytes[i++] = static_cast<uint8_t>(g & 0xff);
  }
  return out;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
  if (auto v4 = parse_ipv4(text)) return v4;
  return parse_ipv6(text);
}

bool is_host_name(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty() || text.size() > 253) return false;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find('.', pos);
    const std::string_view label =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      const bool ok = is_ascii_alnum(c) || c == '-';
      if (!ok) return false;
    }
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

}  // namespace zl::protocol
