#include "protocol/base64.hpp"

namespace zl::protocol {

namespace {

int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The byte taken as the character of the same number, written as a quoted
// character literal: the usual escapes, "\u{..}" for control and invisible
// characters, the character itself otherwise.
std::string char_literal(unsigned char b) {
  std::string out = "'";
  switch (b) {
    case '\0':
      out += "\\0";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\'':
      out += "\\'";
      break;
    case '\\':
      out += "\\\\";
      break;
    default: {
      const bool hidden = b < 0x20 || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
      if (hidden) {
        static const char* digits = "0123456789abcdef";
        out += "\\u{";
        if (b >= 0x10) out += digits[b >> 4];
        out += digits[b & 0xF];
        out += "}";
      } else {
        append_utf8(out, b);
      }
    }
  }
  out += "'";
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') break;
    const int v = sextet(c);
    if (v < 0) return fail(ErrorCode::invalid, "invalid base64 character " + char_literal(c));
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  return out;
}

Result<std::vector<std::pair<std::string, std::vector<uint8_t>>>> decode_binary_files(
    const ComputerDefinition& computer) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.reserve(computer.initial_binary_files.size());
  for (const auto& [path, content] : computer.initial_binary_files) {
    auto bytes = decode_base64(content);
    if (!bytes) return fail(ErrorCode::invalid, path + ": " + bytes.error().message);
    files.emplace_back(path, std::move(*bytes));
  }
  return files;
}

}  // namespace zl::protocol
