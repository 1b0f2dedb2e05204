#include "protocol/web_url.hpp"

#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/ascii.hpp"
#include "common/utf8.hpp"

namespace zl::protocol {

namespace {

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-encode sets.
bool c0_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
bool fragment_set(unsigned char c) {
  return c0_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool query_set(unsigned char c) {
  return c0_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool special_query_set(unsigned char c) { return query_set(c) || c == '\''; }
bool path_set(unsigned char c) {
  return query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
bool userinfo_set(unsigned char c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}

void encode(std::string& out, std::string_view text, bool (*set)(unsigned char)) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (set(c)) {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0xF];
    } else {
      out += ch;
    }
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- hosts ---------------------------------------------------------------

bool forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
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

bool forbidden_domain_byte(unsigned char c) {
  return forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// One IPv4 part in decimal, octal ("0" prefix) or hexadecimal ("0x").
std::optional<uint64_t> ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (const char c : text) {
    const int d = hex_digit(c);
    if (d < 0 || static_cast<unsigned>(d) >= radix) return std::nullopt;
    // Anything above 2^32 fails later; keep the number from overflowing.
    value = std::min<uint64_t>(value * radix + static_cast<unsigned>(d), uint64_t{1} << 40);
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view text) {
  std::vector<std::string_view> parts = split_dots(text);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::string> parse_ipv6(std::string_view s) {
  std::array<uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  size_t p = 0;
  const size_t n = s.size();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (p < n && s[p] == ':') {
    if (p + 1 >= n || s[p + 1] != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < n) {
    if (piece == 8) return std::nullopt;
    if (s[p] == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && p < n && hex_digit(s[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(s[p]));
      ++p;
      ++length;
    }
    if (p < n && s[p] == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (p < n) {
        int part = -1;
        if (numbers_seen > 0) {
          if (s[p] != '.' || numbers_seen >= 4) return std::nullopt;
          ++p;
        }
        if (p >= n || !digit(s[p])) return std::nullopt;
        while (p < n && digit(s[p])) {
          const int number = s[p] - '0';
          if (part == -1) {
            part = number;
          } else if (part == 0) {
            return std::nullopt;
          } else {
            part = part * 10 + number;
          }
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (p < n && s[p] == ':') {
      ++p;
      if (p >= n) return std::nullopt;
    } else if (p < n) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // The first longest run of two or more zero pieces is written as "::".
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j == i ? i + 1 : j;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string hex;
    for (uint16_t v = address[i]; v != 0; v >>= 4) hex.insert(hex.begin(), digits[v & 0xF]);
    out += hex.empty() ? "0" : hex;
    if (i != 7) out += ':';
  }
  return out + "]";
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  bool plain = true;
  for (const char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) plain = false;
  }
  if (plain) {
    for (const std::string_view label : split_dots(domain)) {
      if (label.size() >= 4 && equal_ignoring_ascii_case(label.substr(0, 4), "xn--")) plain = false;
    }
  }
  if (plain) return ascii_lower(domain);
  static const std::unique_ptr<icu::IDNA> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::IDNA>(icu::IDNA::createUTS46Instance(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
            UIDNA_NONTRANSITIONAL_TO_UNICODE,
        status));
  }();
  if (!idna) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::IDNAInfo info;
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  idna->nameToASCII_UTF8(icu::StringPiece(domain.data(), static_cast<int32_t>(domain.size())), sink,
                         info, status);
  // Hyphen placement and DNS lengths are not checked for web addresses.
  const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                           UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                           UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.getErrors() & ~ignored) != 0 || out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::string_view text, bool special) {
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return std::nullopt;
    return parse_ipv6(text.substr(1, text.size() - 2));
  }
  if (!special) {
    for (const char c : text) {
      if (forbidden_host_byte(static_cast<unsigned char>(c))) return std::nullopt;
    }
    std::string out;
    encode(out, text, c0_set);
    return out;
  }
  const auto ascii = domain_to_ascii(utf8_lossy(percent_decode(text)));
  if (!ascii) return std::nullopt;
  for (const char c : *ascii) {
    if (forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// ---- the address ---------------------------------------------------------

bool is_single_dot(std::string_view s) { return s == "." || equal_ignoring_ascii_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equal_ignoring_ascii_case(s, ".%2e") ||
         equal_ignoring_ascii_case(s, "%2e.") || equal_ignoring_ascii_case(s, "%2e%2e");
}

bool is_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

struct Parser {
  WebUrl url;
  bool special = false;

  bool separator(char c) const { return c == '/' || (special && c == '\\'); }

  // Authority: [user[:password]@]host[:port]; `rest` starts after the slashes.
  bool authority(std::string_view& rest) {
    size_t end = 0;
    while (end < rest.size() && !separator(rest[end]) && rest[end] != '?' && rest[end] != '#')
      ++end;
    std::string_view auth = rest.substr(0, end);
    rest.remove_prefix(end);
    const size_t at = auth.rfind('@');
    if (at != std::string_view::npos) {
      const std::string_view credentials = auth.substr(0, at);
      const size_t colon = credentials.find(':');
      encode(url.username, credentials.substr(0, colon), userinfo_set);
      if (colon != std::string_view::npos)
        encode(url.password, credentials.substr(colon + 1), userinfo_set);
      auth.remove_prefix(at + 1);
      if (auth.empty()) return false;
    }
    size_t colon = std::string_view::npos;
    bool brackets = false;
    for (size_t i = 0; i < auth.size(); ++i) {
      if (auth[i] == '[') brackets = true;
      if (auth[i] == ']') brackets = false;
      if (auth[i] == ':' && !brackets) {
        colon = i;
        break;
      }
    }
    const std::string_view host_text = auth.substr(0, colon);
    if (host_text.empty() && (special || colon != std::string_view::npos)) return false;
    auto host = parse_host(host_text, special);
    if (!host) return false;
    url.host = std::move(*host);
    if (colon != std::string_view::npos) {
      const std::string_view port = auth.substr(colon + 1);
      uint32_t value = 0;
      for (const char c : port) {
        if (!is_ascii_digit(c)) return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535) return false;
      }
      if (!port.empty() && default_port(url.scheme) != value)
        url.port = static_cast<uint16_t>(value);
    }
    return true;
  }

  void path(std::string_view text) {
    std::vector<std::string> segments;
    std::string buffer;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || separator(text[i])) {
        const bool slash = i < text.size();
        if (is_double_dot(buffer)) {
          const bool keep_drive = url.scheme == "file" && segments.size() == 1 &&
                                  is_drive_letter(segments[0]) && segments[0][1] == ':';
          if (!segments.empty() && !keep_drive) segments.pop_back();
          if (!slash) segments.emplace_back();
        } else if (is_single_dot(buffer)) {
          if (!slash) segments.emplace_back();
        } else {
          if (url.scheme == "file" && segments.empty() && is_drive_letter(buffer)) buffer[1] = ':';
          segments.push_back(buffer);
        }
        buffer.clear();
      } else {
        encode(buffer, text.substr(i, 1), path_set);
      }
    }
    if (!url.host && segments.size() > 1 && segments[0].empty()) url.path = "/.";
    for (const std::string& s : segments) url.path += "/" + s;
  }

  // What follows the path: "?query" and "#fragment".
  void tail(std::string_view rest) {
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
      url.fragment.emplace();
      encode(*url.fragment, rest.substr(hash + 1), fragment_set);
      rest = rest.substr(0, hash);
    }
    if (!rest.empty() && rest.front() == '?') {
      url.query.emplace();
      encode(*url.query, rest.substr(1), special ? special_query_set : query_set);
    }
  }

  static size_t path_end(std::string_view rest) {
    const size_t end = rest.find_first_of("?#");
    return end == std::string_view::npos ? rest.size() : end;
  }

  bool run(std::string_view rest) {
    if (url.scheme == "file") {
      url.host = "";
      if (!rest.empty() && separator(rest[0])) {
        rest.remove_prefix(1);
        if (!rest.empty() && separator(rest[0])) {
          rest.remove_prefix(1);
          size_t end = 0;
          while (end < rest.size() && !separator(rest[end]) && rest[end] != '?' && rest[end] != '#')
            ++end;
          const std::string_view host_text = rest.substr(0, end);
          if (is_drive_letter(host_text)) {
            // "file://c:/x": the drive letter begins the path.
          } else {
            if (!host_text.empty()) {
              auto host = parse_host(host_text, true);
              if (!host) return false;
              url.host = *host == "localhost" ? "" : std::move(*host);
            }
            rest.remove_prefix(end);
            if (!rest.empty() && separator(rest[0])) rest.remove_prefix(1);
          }
        }
      }
      path(rest.substr(0, path_end(rest)));
      tail(rest.substr(path_end(rest)));
      return true;
    }
    if (special) {
      while (!rest.empty() && separator(rest[0])) rest.remove_prefix(1);
      if (!authority(rest)) return false;
      if (!rest.empty() && separator(rest[0])) rest.remove_prefix(1);
      path(rest.substr(0, path_end(rest)));
      tail(rest.substr(path_end(rest)));
      return true;
    }
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      if (!authority(rest)) return false;
      if (!rest.empty() && rest[0] != '?' && rest[0] != '#') {
        rest.remove_prefix(1);  // the "/" that ended the authority
        path(rest.substr(0, path_end(rest)));
      }
      tail(rest.substr(path_end(rest)));
      return true;
    }
    if (!rest.empty() && rest[0] == '/') {
      path(rest.substr(1, path_end(rest) - 1));
      tail(rest.substr(path_end(rest)));
      return true;
    }
    // An opaque path such as "mailto:someone".
    encode(url.path, rest.substr(0, path_end(rest)), c0_set);
    tail(rest.substr(path_end(rest)));
    return true;
  }
};

}  // namespace

std::optional<WebUrl> parse_web_url(std::string_view text) {
  // Surrounding controls and spaces are dropped; tabs and line breaks
  // anywhere inside are ignored.
  std::string input;
  {
    const std::string whole = utf8_lossy(text);
    size_t begin = 0, end = whole.size();
    while (begin < end && static_cast<unsigned char>(whole[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(whole[end - 1]) <= 0x20) --end;
    for (size_t i = begin; i < end; ++i) {
      if (whole[i] != '\t' && whole[i] != '\n' && whole[i] != '\r') input += whole[i];
    }
  }
  if (input.empty() || !is_ascii_alpha(input[0])) return std::nullopt;
  size_t p = 0;
  while (p < input.size() &&
         (is_ascii_alnum(input[p]) || input[p] == '+' || input[p] == '-' || input[p] == '.'))
    ++p;
  if (p >= input.size() || input[p] != ':') return std::nullopt;
  Parser parser;
  parser.url.scheme = ascii_lower(std::string_view(input).substr(0, p));
  parser.special = is_special(parser.url.scheme);
  if (!parser.run(std::string_view(input).substr(p + 1))) return std::nullopt;
  return std::move(parser.url);
}

std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t amp = text.find('&', start);
    if (amp == std::string_view::npos) amp = text.size();
    const std::string_view piece = text.substr(start, amp - start);
    start = amp + 1;
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    std::string name(piece.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1));
    std::replace(name.begin(), name.end(), '+', ' ');
    std::replace(value.begin(), value.end(), '+', ' ');
    pairs.emplace_back(utf8_lossy(percent_decode(name)), utf8_lossy(percent_decode(value)));
  }
  return pairs;
}

}  // namespace zl::protocol
