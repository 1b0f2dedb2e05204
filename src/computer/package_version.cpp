#include "computer/package_version.hpp"

#include <array>
#include <charconv>
#include <string>

#include "computer/white_space.hpp"

namespace zl::computer::packages {

namespace {

using Key = std::vector<uint64_t>;

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

uint64_t parse_part(std::string_view part) {
  part = part.substr(0, part.find('-'));
  if (part.starts_with('+')) part.remove_prefix(1);
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return 0;
  return value;
}

// Same first number, and the same second number or neither has one.
bool same_minor(const Key& v, const Key& c) {
  if (v.size() < 2 || c.size() < 2) return v.size() < 2 && c.size() < 2;
  return v[1] == c[1];
}

bool token_matches(std::string_view version, const Key& v, std::string_view token) {
  if (token.starts_with('~')) {
    const Key c = parse_version(token.substr(1));
    return v >= c && v[0] == c[0] && same_minor(v, c);
  }
  if (token.starts_with('^')) {
    const Key c = parse_version(token.substr(1));
    if (!(v >= c) || v[0] != c[0]) return false;
    return c[0] != 0 || same_minor(v, c);
  }
  if (token.starts_with(">=")) return v >= parse_version(token.substr(2));
  if (token.starts_with("<=")) return v <= parse_version(token.substr(2));
  if (token.starts_with('>')) return v > parse_version(token.substr(1));
  if (token.starts_with('=')) return v == parse_version(token.substr(1));
  if (token.starts_with('<')) return v < parse_version(token.substr(1));
  if (token.find('*') != std::string_view::npos || token.find('x') != std::string_view::npos) {
    return wildcard_matches(token, version);
  }
  return parse_version(token) == v;
}

bool matches(std::string_view version, const Key& v, std::string_view constraint) {
  const std::string_view text = trim_white_space(constraint);
  if (text.empty() || text == "*" || text == "latest") return true;
  if (text.find("||") != std::string_view::npos) {
    for (const std::string_view piece : split(text, "||")) {
      if (matches(version, v, piece)) return true;
    }
    return false;
  }
  const auto tokens = split_white_space(text);
  if (tokens.size() > 1) {
    for (const std::string_view token : tokens) {
      if (!matches(version, v, token)) return false;
    }
    return true;
  }
  return token_matches(version, v, text);
}

}  // namespace

std::vector<uint64_t> parse_version(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  Key key;
  for (const std::string_view part : split(text, ".")) key.push_back(parse_part(part));
  return key;
}

bool version_greater(std::string_view a, std::string_view b) {
  // Lexicographic order of the number lists: the first differing number
  // decides, and a list that is a prefix of the other is the smaller.
  return parse_version(a) > parse_version(b);
}

bool wildcard_matches(std::string_view pattern, std::string_view version) {
  const auto want = split(pattern, ".");
  const auto have = split(version, ".");
  const size_t n = std::min(want.size(), have.size());
  for (size_t i = 0; i < n; ++i) {
    if (want[i] == "*" || want[i] == "x") continue;
    if (want[i] != have[i]) return false;
  }
  return true;
}

bool version_matches(std::string_view version, std::string_view constraint) {
  return matches(version, parse_version(version), constraint);
}

}  // namespace zl::computer::packages
