// od, hexdump and xxd: dumps of one input as numbers or characters, and
// xxd's way back from a dump to the bytes.

#include <array>
#include <cstring>
#include <span>

#include "common/utf8.hpp"
#include "computer/datautils/datautils.hpp"
#include "computer/datautils/tools.hpp"

namespace zl::datautils {

namespace {

constexpr char k_lower_hex[] = "0123456789abcdef";
constexpr char k_upper_hex[] = "0123456789ABCDEF";

// `value` in base 8, 10 or 16 (lower case), zero-padded to `width` digits;
// a wider value is written in full.
void append_number(std::string& out, uint64_t value, unsigned base, size_t width) {
  char buffer[24];
  size_t n = 0;
  do {
    buffer[n++] = k_lower_hex[value % base];
    value /= base;
  } while (value != 0);
  for (size_t i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buffer[--n]);
}

void append_hex_byte(std::string& out, uint8_t byte, const char* digits) {
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 15]);
}

void append_octal_byte(std::string& out, uint8_t byte) {
  out.push_back(static_cast<char>('0' + (byte >> 6)));
  out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (byte & 7)));
}

// 16-bit little-endian words; an odd last byte pairs with a zero high byte.
template <class Fn>
void for_each_word(std::span<const uint8_t> chunk, Fn&& fn) {
  for (size_t i = 0; i < chunk.size(); i += 2) {
    const uint16_t high = i + 1 < chunk.size() ? chunk[i + 1] : 0;
    fn(static_cast<uint16_t>(chunk[i] | high << 8));
  }
}

// A character cell right-aligned in four columns: the escape named in
// `escapes` (a byte's letter or digit after a backslash), a printable byte
// itself, anything else three octal digits.
void append_char_cell(std::string& out, uint8_t byte,
                      std::span<const std::pair<uint8_t, char>> escapes) {
  for (const auto& [value, letter] : escapes) {
    if (value == byte) {
      out.append("  \\");
      out.push_back(letter);
      return;
    }
  }
  if (byte >= 32 && byte <= 126) {
    out.append("   ");
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back(' ');
  append_octal_byte(out, byte);
}

constexpr std::array<std::pair<uint8_t, char>, 8> k_od_escapes{
    {{0, '0'}, {7, 'a'}, {8, 'b'}, {9, 't'}, {10, 'n'}, {11, 'v'}, {12, 'f'}, {13, 'r'}}};
constexpr std::array<std::pair<uint8_t, char>, 3> k_hexdump_escapes{
    {{0, '0'}, {9, 't'}, {10, 'n'}}};

char printable(uint8_t byte) { return byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.'; }

// The lines of od and hexdump: 16 bytes each, addressed from the first shown
// byte; unless `squeeze` is off, a full chunk equal to the last printed one
// is left out and the first of a run of such chunks prints "*". The line
// itself comes from `line` (address, chunk); the final address line is the
// caller's. Refuses (false) once the output passes the bound.
template <class Line>
bool sixteen_byte_lines(std::span<const uint8_t> data, bool squeeze, std::string& out,
                        Line&& line) {
  std::span<const uint8_t> last;
  bool starred = false;
  for (size_t offset = 0; offset < data.size(); offset += 16) {
    const auto chunk = data.subspan(offset, std::min<size_t>(16, data.size() - offset));
    if (squeeze && chunk.size() == 16 && last.size() == 16 &&
        std::memcmp(chunk.data(), last.data(), 16) == 0) {
      if (!starred) out.append("*\n");
      starred = true;
      continue;
    }
    line(offset, chunk);
    last = chunk;
    starred = false;
    if (too_large(out.size())) return false;
  }
  return true;
}

// The part of the data from `skip` on, at most `limit` bytes.
std::span<const uint8_t> window(const computer::Bytes& bytes, uint64_t skip,
                                std::optional<uint64_t> limit) {
  std::span<const uint8_t> data(bytes);
  data = data.subspan(std::min<uint64_t>(skip, data.size()));
  if (limit) data = data.first(std::min<uint64_t>(*limit, data.size()));
  return data;
}

// A line's worth of output for a chunk of 16 bytes, for the reservation.
constexpr size_t k_dump_line = 96;
void reserve_dump(std::string& out, size_t bytes) {
  out.reserve(std::min(shell::k_max_command_output + k_dump_line, (bytes / 16 + 2) * k_dump_line));
}

// ---- od ---------------------------------------------------------------

enum class OdType { chars, hex_bytes, octal_bytes, decimal_bytes, octal_words };

constexpr std::array<shell::LongOption, 5> k_od_long{{
    {"address-radix", 'A'},
    {"format", 't'},
    {"read-bytes", 'N'},
    {"skip-bytes", 'j'},
    {"output-duplicates", 'v'},
}};

void od_address(std::string& out, char radix, uint64_t value) {
  switch (radix) {
    case 'o':
      append_number(out, value, 8, 7);
      break;
    case 'd':
      append_number(out, value, 10, 7);
      break;
    case 'x':
      append_number(out, value, 16, 6);
      break;
    default:
      break;  // 'n': no address
  }
}

void od_items(std::string& out, OdType type, std::span<const uint8_t> chunk) {
  switch (type) {
    case OdType::chars:
      for (const uint8_t b : chunk) append_char_cell(out, b, k_od_escapes);
      break;
    case OdType::hex_bytes:
      for (const uint8_t b : chunk) {
        out.push_back(' ');
        append_hex_byte(out, b, k_lower_hex);
      }
      break;
    case OdType::octal_bytes:
      for (const uint8_t b : chunk) {
        out.push_back(' ');
        append_octal_byte(out, b);
      }
      break;
    case OdType::decimal_bytes:
      for (const uint8_t b : chunk) {
        out.push_back(' ');
        out.push_back(b >= 100 ? static_cast<char>('0' + b / 100) : ' ');
        out.push_back(b >= 10 ? static_cast<char>('0' + b / 10 % 10) : ' ');
        out.push_back(static_cast<char>('0' + b % 10));
      }
      break;
    case OdType::octal_words:
      for_each_word(chunk, [&out](uint16_t word) {
        out.push_back(' ');
        append_number(out, word, 8, 6);
      });
      break;
  }
}

}  // namespace

ToolOutput run_od(const CommandCall& call) {
  auto parsed = shell::parse_command_options("od", call.operands, "cbxdov", "AtNj", k_od_long);
  if (!parsed) return std::move(parsed.error());
  const std::string radix_text = parsed->value('A').value_or("o");
  if (radix_text.size() != 1 ||
      std::string_view("doxn").find(radix_text[0]) == std::string_view::npos) {
    return shell::usage_error_result("od: invalid output address radix '" + radix_text +
                                     "'; it must be one character from [doxn]");
  }
  const char radix = radix_text[0];
  OdType type = OdType::octal_words;
  if (const auto t = parsed->value('t')) {
    if (*t == "c" || *t == "a") {
      type = OdType::chars;
    } else if (*t == "x1") {
      type = OdType::hex_bytes;
    } else if (*t == "o1") {
      type = OdType::octal_bytes;
    } else if (*t == "d1") {
      type = OdType::decimal_bytes;
    } else if (*t != "o2") {
      return shell::usage_error_result("od: this world models -t c, a, x1, o1, d1 and o2, not '" +
                                       *t + "'");
    }
  } else if (parsed->has('c')) {
    type = OdType::chars;
  } else if (parsed->has('b')) {
    type = OdType::octal_bytes;
  } else if (parsed->has('x')) {
    type = OdType::hex_bytes;
  } else if (parsed->has('d')) {
    type = OdType::decimal_bytes;
  }
  auto bytes = shell::read_operand(call.machine, "od", single_operand(*parsed), call.stdin);
  if (!bytes) return std::move(bytes.error());
  uint64_t skip = 0;
  if (const auto j = parsed->value('j')) {
    const auto n = data_number(*j);
    if (!n) return invalid_skip_error(*j);
    skip = *n;
  }
  std::optional<uint64_t> limit;
  if (const auto value = parsed->value('N')) {
    limit = data_number(*value);
    if (!limit) return shell::usage_error_result("od: invalid byte count '" + *value + "'");
  }
  const auto data = window(*bytes, skip, limit);
  std::string out;
  reserve_dump(out, data.size());
  const bool complete =
      sixteen_byte_lines(data, !parsed->has('v'), out, [&](uint64_t address, auto chunk) {
        od_address(out, radix, address);
        od_items(out, type, chunk);
        out.push_back('\n');
      });
  if (!complete) return output_too_large("od", 1);
  if (radix != 'n') {
    od_address(out, radix, data.size());
    out.push_back('\n');
  }
  return output(std::move(out));
}

// ---- hexdump ----------------------------------------------------------

namespace {

constexpr std::array<shell::LongOption, 7> k_hexdump_long{{
    {"canonical", 'C'},
    {"one-byte-char", 'c'},
    {"one-byte-octal", 'b'},
    {"two-bytes-hex", 'x'},
    {"length", 'n'},
    {"skip", 's'},
    {"no-squeezing", 'v'},
}};

void canonical_line(std::string& out, uint64_t address, std::span<const uint8_t> chunk) {
  append_number(out, address, 16, 8);
  out.append("  ");
  const size_t start = out.size();
  for (size_t i = 0; i < chunk.size(); ++i) {
    append_hex_byte(out, chunk[i], k_lower_hex);
    out.push_back(' ');
  }
  // Bytes 0-7 padded to 24 columns, bytes 8-15 to 25: 49 in all.
  out.append(start + 49 - out.size(), ' ');
  out.push_back('|');
  for (const uint8_t b : chunk) out.push_back(printable(b));
  out.append("|\n");
}

}  // namespace

ToolOutput run_hexdump(const CommandCall& call) {
  auto parsed =
      shell::parse_command_options("hexdump", call.operands, "Ccbxdov", "ns", k_hexdump_long);
  if (!parsed) return std::move(parsed.error());
  auto bytes = shell::read_operand(call.machine, "hexdump", single_operand(*parsed), call.stdin);
  if (!bytes) return std::move(bytes.error());
  uint64_t skip = 0;
  if (const auto s = parsed->value('s')) {
    const auto n = data_number(*s);
    if (!n) return shell::usage_error_result("hexdump: invalid skip '" + *s + "'");
    skip = *n;
  }
  std::optional<uint64_t> limit;
  if (const auto value = parsed->value('n')) {
    limit = data_number(*value);
    if (!limit) return shell::usage_error_result("hexdump: invalid length '" + *value + "'");
  }
  const auto data = window(*bytes, skip, limit);
  const char form = parsed->has('C')   ? 'C'
                    : parsed->has('c') ? 'c'
                    : parsed->has('b') ? 'b'
                    : parsed->has('x') ? 'x'
                    : parsed->has('d') ? 'd'
                                       : 'o';
  std::string out;
  reserve_dump(out, data.size());
  const bool complete =
      sixteen_byte_lines(data, !parsed->has('v'), out, [&](uint64_t address, auto chunk) {
        if (form == 'C') {
          canonical_line(out, address, chunk);
          return;
        }
        append_number(out, address, 16, 7);
        switch (form) {
          case 'c':
            for (const uint8_t b : chunk) append_char_cell(out, b, k_hexdump_escapes);
            break;
          case 'b':
            for (const uint8_t b : chunk) {
              out.push_back(' ');
              append_octal_byte(out, b);
            }
            break;
          default:
            for_each_word(chunk, [&out, form](uint16_t word) {
              out.push_back(' ');
              if (form == 'x')
                append_number(out, word, 16, 4);
              else if (form == 'd')
                append_number(out, word, 10, 5);
              else
                append_number(out, word, 8, 6);
            });
        }
        out.push_back('\n');
      });
  if (!complete) return output_too_large("hexdump", 1);
  append_number(out, data.size(), 16, form == 'C' ? 8 : 7);
  out.push_back('\n');
  return output(std::move(out));
}

// ---- xxd --------------------------------------------------------------

namespace {

constexpr std::array<shell::LongOption, 7> k_xxd_long{{
    {"cols", 'c'},
    {"group", 'g'},
    {"seek", 's'},
    {"len", 'l'},
    {"plain", 'p'},
    {"uppercase", 'u'},
    {"revert", 'r'},
}};

// The hex column's padded width is a 16-bit count; wider layouts are
// refused as a bad column count.
constexpr uint64_t k_max_hex_column = 65535;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

ToolOutput xxd_revert(const CommandCall& call, const shell::ParsedOptions& parsed,
                      uint64_t columns) {
  auto text = shell::read_input_text(call.machine, "xxd", single_operand(parsed), call.stdin);
  if (!text) return std::move(text.error());
  const bool plain = parsed.has('p');
  std::string bytes;
  std::string digits;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!plain) {
      if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        line.remove_prefix(colon + 1);
      }
    }
    digits.clear();
    for (const char c : line) {
      if (is_hex_digit(c)) digits.push_back(c);
    }
    uint64_t count = digits.size() / 2;
    if (!plain) count = std::min(count, columns);
    hex_pairs(std::string_view(digits).substr(0, 2 * count), 2, bytes);
  }
  // Each byte that is not UTF-8 grows to three.
  std::string decoded = utf8_lossy(bytes);
  if (too_large(decoded.size())) return output_too_large("xxd", 1);
  return output(std::move(decoded));
}

}  // namespace

ToolOutput run_xxd(const CommandCall& call) {
  auto parsed = shell::parse_command_options("xxd", call.operands, "pur", "clsg", k_xxd_long);
  if (!parsed) return std::move(parsed.error());
  const bool plain = parsed->has('p');
  uint64_t columns = plain ? 30 : 16;
  const auto columns_text = parsed->value('c');
  const auto bad_columns = [&] {
    return shell::usage_error_result("xxd: invalid number of columns: '" + *columns_text + "'");
  };
  if (columns_text) {
    const auto n = data_number(*columns_text);
    if (!n) return bad_columns();
    columns = std::max<uint64_t>(*n, 1);
  }
  uint64_t group = 2;
  if (const auto g = parsed->value('g')) {
    const auto n = data_number(*g);
    if (!n) return shell::usage_error_result("xxd: invalid group size: '" + *g + "'");
    group = *n;
  }
  if (parsed->has('r')) return xxd_revert(call, *parsed, columns);
  // Checked: 2 × columns cannot overflow once columns is below the bound.
  uint64_t width = 0;
  if (!plain) {
    if (columns > k_max_hex_column) return bad_columns();
    width = 2 * columns + (group == 0 ? 0 : ceil_div(columns, group) - 1);
    if (width > k_max_hex_column) return bad_columns();
  }
  auto bytes = shell::read_operand(call.machine, "xxd", single_operand(*parsed), call.stdin);
  if (!bytes) return std::move(bytes.error());
  uint64_t seek = 0;
  if (const auto s = parsed->value('s')) {
    const auto n = data_number(*s);
    if (!n) return shell::usage_error_result("xxd: invalid seek '" + *s + "'");
    seek = *n;
  }
  std::optional<uint64_t> length;
  if (const auto l = parsed->value('l')) {
    length = data_number(*l);
    if (!length) return shell::usage_error_result("xxd: invalid length '" + *l + "'");
  }
  const auto data = window(*bytes, seek, length);
  const char* digits = parsed->has('u') ? k_upper_hex : k_lower_hex;
  std::string out;
  if (plain) {
    const uint64_t lines = ceil_div(data.size(), columns);
    if (too_large(2 * data.size() + lines)) return output_too_large("xxd", 1);
    out.reserve(2 * data.size() + lines);
    for (size_t offset = 0; offset < data.size(); offset += columns) {
      const size_t n = std::min<uint64_t>(columns, data.size() - offset);
      for (size_t i = 0; i < n; ++i) append_hex_byte(out, data[offset + i], digits);
      out.push_back('\n');
    }
    return output(std::move(out));
  }
  const uint64_t lines = ceil_div(data.size(), columns);
  const uint64_t line_size = 10 + width + 2 + columns + 1;
  if (lines > 0 && (lines > shell::k_max_command_output / line_size)) {
    return output_too_large("xxd", 1);
  }
  out.reserve(lines * line_size);
  for (size_t offset = 0; offset < data.size(); offset += columns) {
    const auto chunk = data.subspan(offset, std::min<uint64_t>(columns, data.size() - offset));
    append_number(out, offset, 16, 8);
    out.append(": ");
    const size_t start = out.size();
    for (size_t i = 0; i < chunk.size(); ++i) {
      if (i != 0 && group != 0 && i % group == 0) out.push_back(' ');
      append_hex_byte(out, chunk[i], digits);
    }
    out.append(start + width - out.size(), ' ');
    out.append("  ");
    for (const uint8_t b : chunk) out.push_back(printable(b));
    out.push_back('\n');
  }
  return output(std::move(out));
}

}  // namespace zl::datautils
