// cmp, which compares two files byte by byte, and base64, which encodes
// bytes as text and decodes such text.

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/datautils/tools.hpp"
#include "computer/white_space.hpp"

namespace zl::datautils {

namespace {

constexpr std::array<shell::LongOption, 3> k_cmp_long{{
    {"silent", 's'},
    {"quiet", 's'},
    {"verbose", 'l'},
}};

constexpr std::array<shell::LongOption, 3> k_base64_long{{
    {"decode", 'd'},
    {"ignore-garbage", 'i'},
    {"wrap", 'w'},
}};

constexpr char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_octal(std::string& out, uint8_t value) {
  if (value >= 64) out.push_back(static_cast<char>('0' + (value >> 6)));
  if (value >= 8) out.push_back(static_cast<char>('0' + ((value >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (value & 7)));
}

ToolOutput finished(std::string out, std::string err, uint32_t status) {
  ToolOutput result;
  result.stdout = std::move(out);
  result.stderr = std::move(err);
  result.exit_code = status;
  return result;
}

}  // namespace

ToolOutput run_cmp(const CommandCall& call) {
  auto parsed = shell::parse_command_options("cmp", call.operands, "sl", "", k_cmp_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->operands.size() < 2) {
    return shell::usage_error_result("cmp: missing operand\n" + shell::usage_text("cmp"));
  }
  const std::string& first = parsed->operands[0];
  const std::string& second = parsed->operands[1];
  auto a = shell::read_operand(call.machine, "cmp", first, call.stdin);
  if (!a) return std::move(a.error());
  auto b = shell::read_operand(call.machine, "cmp", second, call.stdin);
  if (!b) return std::move(b.error());
  const size_t common = std::min(a->size(), b->size());
  const std::string eof_message = a->size() == b->size()
                                      ? std::string()
                                      : "cmp: EOF on " + (a->size() < b->size() ? first : second) +
                                            " after byte " + std::to_string(common);
  if (parsed->has('l')) {
    std::string out;
    for (size_t i = 0; i < common; ++i) {
      if ((*a)[i] == (*b)[i]) continue;
      const std::string position = std::to_string(i + 1);
      if (position.size() < 6) out.append(6 - position.size(), ' ');
      out.append(position).push_back(' ');
      append_octal(out, (*a)[i]);
      out.push_back(' ');
      append_octal(out, (*b)[i]);
      out.push_back('\n');
      // 2 rather than 1: status 1 would read as "the files differ".
      if (too_large(out.size())) return output_too_large("cmp", 2);
    }
    if (!eof_message.empty()) return finished(std::move(out), eof_message, 1);
    if (!out.empty()) return finished(std::move(out), "", 1);
    return output("");
  }
  const auto [pa, pb] =
      std::mismatch(a->begin(), a->begin() + static_cast<ptrdiff_t>(common), b->begin());
  if (pa != a->begin() + static_cast<ptrdiff_t>(common)) {
    if (parsed->has('s')) return finished("", "", 1);
    const auto i = static_cast<size_t>(pa - a->begin());
    const auto line = 1 + std::count(a->begin(), pa, uint8_t{'\n'});
    return finished(first + " " + second + " differ: byte " + std::to_string(i + 1) + ", line " +
                        std::to_string(line) + "\n",
                    "", 1);
  }
  if (eof_message.empty()) return output("");
  return finished("", parsed->has('s') ? "" : eof_message, 1);
}

ToolOutput run_base64(const CommandCall& call) {
  auto parsed = shell::parse_command_options("base64", call.operands, "di", "w", k_base64_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has('d')) {
    auto text = shell::read_input_text(call.machine, "base64", single_operand(*parsed), call.stdin);
    if (!text) return std::move(text.error());
    const bool ignore_garbage = parsed->has('i');
    std::array<int8_t, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
      values[static_cast<uint8_t>(k_alphabet[i])] = static_cast<int8_t>(i);
    std::string bytes;
    bytes.reserve(text->size() / 4 * 3 + 3);
    uint32_t buffer = 0;
    int bits = 0;
    std::string_view rest = *text;
    while (!rest.empty()) {
      const int value = values[static_cast<uint8_t>(rest.front())];
      if (value >= 0) {
        buffer = (buffer << 6 | static_cast<uint32_t>(value)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
          bits -= 8;
          bytes.push_back(static_cast<char>(buffer >> bits));
        }
        rest.remove_prefix(1);
        continue;
      }
      if (rest.front() == '=') break;
      if (const size_t n = computer::white_space_at(rest)) {
        rest.remove_prefix(n);
        continue;
      }
      if (!ignore_garbage) return shell::failure_result("base64: invalid input");
      // Skip one whole character, not one byte of it.
      size_t n = 1;
      while (n < rest.size() && (static_cast<uint8_t>(rest[n]) & 0xc0) == 0x80) ++n;
      rest.remove_prefix(n);
    }
    std::string decoded = utf8_lossy(bytes);
    if (too_large(decoded.size())) return output_too_large("base64", 1);
    return output(std::move(decoded));
  }
  auto bytes = shell::read_operand(call.machine, "base64", single_operand(*parsed), call.stdin);
  if (!bytes) return std::move(bytes.error());
  uint64_t wrap = 76;
  if (const auto w = parsed->value('w')) {
    const auto n = data_number(*w);
    if (!n) return shell::usage_error_result("base64: invalid wrap size: '" + *w + "'");
    wrap = *n;
  }
  const size_t encoded = (bytes->size() + 2) / 3 * 4;
  const uint64_t lines = wrap == 0 ? 1 : std::max<uint64_t>(1, ceil_div(encoded, wrap));
  if (too_large(encoded + lines)) return output_too_large("base64", 1);
  std::string out;
  out.reserve(encoded + lines);
  uint64_t column = 0;
  const auto put = [&](char c) {
    out.push_back(c);
    if (wrap != 0 && ++column == wrap) {
      out.push_back('\n');
      column = 0;
    }
  };
  const uint8_t* p = bytes->data();
  size_t n = bytes->size();
  for (; n >= 3; n -= 3, p += 3) {
    const uint32_t group = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    put(k_alphabet[group >> 18]);
    put(k_alphabet[(group >> 12) & 63]);
    put(k_alphabet[(group >> 6) & 63]);
    put(k_alphabet[group & 63]);
  }
  if (n > 0) {
    const uint32_t group = uint32_t{p[0]} << 16 | (n == 2 ? uint32_t{p[1]} << 8 : 0);
    put(k_alphabet[group >> 18]);
    put(k_alphabet[(group >> 12) & 63]);
    put(n == 2 ? k_alphabet[(group >> 6) & 63] : '=');
    put('=');
  }
  // The last line ends with a line feed too; an empty encoding is one line feed.
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  return output(std::move(out));
}

}  // namespace zl::datautils
