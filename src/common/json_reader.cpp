#include "common/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/json.hpp"
#include "common/utf8.hpp"

namespace zl::json {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that end the fast scan inside a string: the quote, the backslash and
// the control characters.
struct StringStops {
  bool stop[256] = {};
  constexpr StringStops() {
    for (int i = 0; i < 0x20; ++i) stop[i] = true;
    stop[static_cast<unsigned char>('"')] = true;
    stop[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StringStops k_stops{};

}  // namespace

std::string ReadError::display() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

void Reader::position_at(size_t index, uint64_t& line, uint64_t& column) const {
  line = 1;
  size_t line_start = 0;
  const char* p = data_;
  const char* end = data_ + index;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (nl == nullptr) break;
    ++line;
    p = static_cast<const char*>(nl) + 1;
    line_start = static_cast<size_t>(p - data_);
  }
  column = index - line_start;
}

bool Reader::fail(std::string message) {
  if (!failed_) {
    failed_ = true;
    error_.message = std::move(message);
    position_at(pos_ < size_ ? pos_ : size_, error_.line, error_.column);
  }
  return false;
}

bool Reader::fail_peek(std::string message) {
  if (!failed_) {
    failed_ = true;
    error_.message = std::move(message);
    position_at(pos_ + 1 < size_ ? pos_ + 1 : size_, error_.line, error_.column);
  }
  return false;
}

bool Reader::enter() {
  if (--remaining_depth_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

bool Reader::seq_has_next(bool& first, bool& has) {
  const int c = peek();
  if (c < 0) return fail_peek("EOF while parsing a list");
  if (c == ']') {
    has = false;
    return true;
  }
  if (first) {
    first = false;
    has = true;
    return true;
  }
  if (c != ',') return fail_peek("expected `,` or `]`");
  bump();
  const int n = peek();
  if (n == ']') return fail_peek("trailing comma");
  if (n < 0) return fail_peek("EOF while parsing a value");
  has = true;
  return true;
}

bool Reader::seq_end() {
  const int c = peek();
  if (c == ']') {
    bump();
    return true;
  }
  if (c == ',') {
    bump();
    if (peek() == ']') return fail_peek("trailing comma");
    return fail_peek("trailing characters");
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  return fail_peek("trailing characters");
}

bool Reader::map_next_key(bool& first, bool& has, std::string& key) {
  int c = peek();
  if (c < 0) return fail_peek("EOF while parsing an object");
  if (c == '}') {
    has = false;
    return true;
  }
  if (first) {
    first = false;
    if (c != '"') return fail_peek("key must be a string");
  } else {
    if (c != ',') return fail_peek("expected `,` or `}`");
    bump();
    c = peek();
    if (c == '}') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing a value");
    if (c != '"') return fail_peek("key must be a string");
  }
  bump();
  key.clear();
  if (!read_string_body(key)) return false;
  has = true;
  return true;
}

bool Reader::map_colon() {
  const int c = peek();
  if (c == ':') {
    bump();
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("expected `:`");
}

bool Reader::map_end() {
  const int c = peek();
  if (c == '}') {
    bump();
    return true;
  }
  if (c == ',') return fail_peek("trailing comma");
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("trailing characters");
}

bool Reader::finish() {
  if (peek() >= 0) return fail_peek("trailing characters");
  return true;
}

bool Reader::parse_ident(const char* rest) {
  for (const char* p = rest; *p != 0; ++p) {
    if (pos_ >= size_) return fail("EOF while parsing a value");
    const char c = data_[pos_++];
    if (c != *p) return fail("expected ident");
  }
  return true;
}

bool Reader::hex4(uint16_t& out) {
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail("EOF while parsing a string");
  }
  uint16_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = hex_value(data_[pos_++]);
    if (h < 0) return fail("invalid escape");
    v = static_cast<uint16_t>(v * 16 + h);
  }
  out = v;
  return true;
}

bool Reader::parse_escape(std::string& out) {
  if (pos_ >= size_) return fail("EOF while parsing a string");
  const char c = data_[pos_++];
  switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': {
      uint16_t n1 = 0;
      if (!hex4(n1)) return false;
      if (n1 >= 0xDC00 && n1 <= 0xDFFF) return fail("lone leading surrogate in hex escape");
      if (n1 >= 0xD800 && n1 <= 0xDBFF) {
        if (pos_ >= size_) return fail("EOF while parsing a string");
        if (data_[pos_] != '\\') {
          ++pos_;
          return fail("unexpected end of hex escape");
        }
        ++pos_;
        if (pos_ >= size_) return fail("EOF while parsing a string");
        if (data_[pos_] != 'u') {
          ++pos_;
          return fail("unexpected end of hex escape");
        }
        ++pos_;
        uint16_t n2 = 0;
        if (!hex4(n2)) return false;
        if (n2 < 0xDC00 || n2 > 0xDFFF) return fail("lone leading surrogate in hex escape");
        const uint32_t cp = ((static_cast<uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
        append_utf8(out, cp);
        return true;
      }
      append_utf8(out, n1);
      return true;
    }
    default:
      return fail("invalid escape");
  }
}

bool Reader::read_string_body(std::string& out) {
  for (;;) {
    const size_t start = pos_;
    while (pos_ < size_ && !k_stops.stop[static_cast<unsigned char>(data_[pos_])]) ++pos_;
    out.append(data_ + start, pos_ - start);
    if (pos_ >= size_) return fail("EOF while parsing a string");
    const char c = data_[pos_++];
    if (c == '"') return true;
    if (c == '\\') {
      if (!parse_escape(out)) return false;
      continue;
    }
    return fail("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

bool Reader::read_number(Number& out) {
  const size_t start = pos_;
  bool negative = false;
  if (data_[pos_] == '-') {
    negative = true;
    ++pos_;
  }
  if (pos_ >= size_) return fail("EOF while parsing a value");
  const char first = data_[pos_++];
  uint64_t significand = 0;
  bool overflow = false;
  if (first == '0') {
    if (pos_ < size_ && is_digit(data_[pos_])) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<uint64_t>(first - '0');
    while (pos_ < size_ && is_digit(data_[pos_])) {
      const uint64_t digit = static_cast<uint64_t>(data_[pos_] - '0');
      if (!overflow && (significand > (UINT64_MAX - digit) / 10)) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      ++pos_;
    }
  } else {
    return fail("invalid number");
  }
  bool is_float = overflow;
  if (pos_ < size_ && data_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= size_) return fail_peek("EOF while parsing a value");
    if (!is_digit(data_[pos_])) return fail_peek("invalid number");
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  }
  if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) ++pos_;
    if (pos_ >= size_) return fail("EOF while parsing a value");
    if (!is_digit(data_[pos_])) {
      ++pos_;
      return fail("invalid number");
    }
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  }
  if (!is_float) {
    if (!negative) {
      out.kind = Number::U64;
      out.u = significand;
      return true;
    }
    if (significand == 0) {  // "-0" is the float negative zero
      out.kind = Number::F64;
      out.f = -0.0;
      return true;
    }
    if (significand <= static_cast<uint64_t>(INT64_MAX) + 1) {
      out.kind = Number::I64;
      out.i = static_cast<int64_t>(0 - significand);
      return true;
    }
  }
  double value = 0;
  const auto res = std::from_chars(data_ + start, data_ + pos_, value);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow to zero is fine; overflow is refused.
    bool big = false;
    const char* e = static_cast<const char*>(std::memchr(data_ + start, 'e', pos_ - start));
    if (e == nullptr) e = static_cast<const char*>(std::memchr(data_ + start, 'E', pos_ - start));
    if (e == nullptr || e[1] != '-') big = true;
    if (big) {
      // A long mantissa with a very negative exponent may still be small;
      // decide by the magnitude strtod reports.
      const std::string copy(data_ + start, pos_ - start);
      const double v = std::strtod(copy.c_str(), nullptr);
      if (std::isinf(v)) return fail("number out of range");
      value = v;
    } else {
      const std::string copy(data_ + start, pos_ - start);
      value = std::strtod(copy.c_str(), nullptr);
    }
  } else if (res.ec != std::errc()) {
    return fail("invalid number");
  }
  if (std::isinf(value)) return fail("number out of range");
  out.kind = Number::F64;
  out.f = value;
  return true;
}

bool Reader::read_value(Json& out) {
  const int c = peek();
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n':
      bump();
      if (!parse_ident("ull")) return false;
      out = nullptr;
      return true;
    case 't':
      bump();
      if (!parse_ident("rue")) return false;
      out = true;
      return true;
    case 'f':
      bump();
      if (!parse_ident("alse")) return false;
      out = false;
      return true;
    case '"': {
      bump();
      std::string s;
      if (!read_string_body(s)) return false;
      out = std::move(s);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      bump();
      out = Json::array();
      auto& arr = out.get_ref<Json::array_t&>();
      bool first = true, has = false;
      for (;;) {
        if (!seq_has_next(first, has)) return false;
        if (!has) break;
        arr.emplace_back();
        if (!read_value(arr.back())) return false;
      }
      if (!seq_end()) return false;
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      bump();
      out = Json::object();
      auto& obj = out.get_ref<Json::object_t&>();
      bool first = true, has = false;
      std::string key;
      for (;;) {
        if (!map_next_key(first, has, key)) return false;
        if (!has) break;
        if (!map_colon()) return false;
        Json v;
        if (!read_value(v)) return false;
        obj.insert_or_assign(key, std::move(v));
      }
      if (!map_end()) return false;
      leave();
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n{};
        if (!read_number(n)) return false;
        switch (n.kind) {
          case Number::U64: out = n.u; break;
          case Number::I64: out = n.i; break;
          case Number::F64: out = n.f; break;
        }
        return true;
      }
      return fail_peek("expected value");
  }
}

bool Reader::skip_value() {
  const int c = peek();
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n': bump(); return parse_ident("ull");
    case 't': bump(); return parse_ident("rue");
    case 'f': bump(); return parse_ident("alse");
    case '"': {
      bump();
      std::string s;
      return read_string_body(s);
    }
    case '[': {
      if (!enter()) return false;
      bump();
      bool first = true, has = false;
      for (;;) {
        if (!seq_has_next(first, has)) return false;
        if (!has) break;
        if (!skip_value()) return false;
      }
      if (!seq_end()) return false;
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      bump();
      bool first = true, has = false;
      std::string key;
      for (;;) {
        if (!map_next_key(first, has, key)) return false;
        if (!has) break;
        if (!map_colon()) return false;
        if (!skip_value()) return false;
      }
      if (!map_end()) return false;
      leave();
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n{};
        return read_number(n);
      }
      return fail_peek("expected value");
  }
}

bool Reader::invalid_type(std::string_view expectation) {
  const int c = peek();
  std::string found;
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n':
      bump();
      if (!parse_ident("ull")) return false;
      found = "unit value";
      break;
    case 't':
      bump();
      if (!parse_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      bump();
      if (!parse_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      bump();
      std::string s;
      if (!read_string_body(s)) return false;
      found = describe_string(s);
      break;
    }
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default:
      if (c == '-' || is_digit(c)) {
        Number n{};
        if (!read_number(n)) return false;
        switch (n.kind) {
          case Number::U64: found = "integer `" + std::to_string(n.u) + "`"; break;
          case Number::I64: found = "integer `" + std::to_string(n.i) + "`"; break;
          case Number::F64: found = "floating point `" + describe_float(n.f) + "`"; break;
        }
        break;
      }
      return fail_peek("expected value");
  }
  return fail("invalid type: " + found + ", expected " + std::string(expectation));
}

bool Reader::read_string(std::string& out, std::string_view expectation) {
  if (peek() != '"') return invalid_type(expectation);
  bump();
  out.clear();
  return read_string_body(out);
}

bool Reader::read_bool(bool& out, std::string_view expectation) {
  const int c = peek();
  if (c == 't') {
    bump();
    if (!parse_ident("rue")) return false;
    out = true;
    return true;
  }
  if (c == 'f') {
    bump();
    if (!parse_ident("alse")) return false;
    out = false;
    return true;
  }
  return invalid_type(expectation);
}

bool Reader::read_u64(uint64_t& out, uint64_t max, std::string_view expectation) {
  const int c = peek();
  if (c != '-' && !is_digit(c)) return invalid_type(expectation);
  Number n{};
  if (!read_number(n)) return false;
  switch (n.kind) {
    case Number::U64:
      if (n.u > max)
        return fail("invalid value: integer `" + std::to_string(n.u) + "`, expected " +
                    std::string(expectation));
      out = n.u;
      return true;
    case Number::I64:
      return fail("invalid value: integer `" + std::to_string(n.i) + "`, expected " +
                  std::string(expectation));
    case Number::F64:
      return fail("invalid type: floating point `" + describe_float(n.f) + "`, expected " +
                  std::string(expectation));
  }
  return false;
}

bool Reader::read_i64(int64_t& out, int64_t min, int64_t max, std::string_view expectation) {
  const int c = peek();
  if (c != '-' && !is_digit(c)) return invalid_type(expectation);
  Number n{};
  if (!read_number(n)) return false;
  switch (n.kind) {
    case Number::U64:
      if (n.u > static_cast<uint64_t>(max))
        return fail("invalid value: integer `" + std::to_string(n.u) + "`, expected " +
                    std::string(expectation));
      out = static_cast<int64_t>(n.u);
      return true;
    case Number::I64:
      if (n.i < min)
        return fail("invalid value: integer `" + std::to_string(n.i) + "`, expected " +
                    std::string(expectation));
      out = n.i;
      return true;
    case Number::F64:
      return fail("invalid type: floating point `" + describe_float(n.f) + "`, expected " +
                  std::string(expectation));
  }
  return false;
}

bool Reader::read_f64(double& out, std::string_view expectation) {
  const int c = peek();
  if (c != '-' && !is_digit(c)) return invalid_type(expectation);
  Number n{};
  if (!read_number(n)) return false;
  switch (n.kind) {
    case Number::U64: out = static_cast<double>(n.u); break;
    case Number::I64: out = static_cast<double>(n.i); break;
    case Number::F64: out = n.f; break;
  }
  return true;
}

bool Reader::read_null_if_present(bool& was_null) {
  if (peek() == 'n') {
    bump();
    if (!parse_ident("ull")) return false;
    was_null = true;
    return true;
  }
  was_null = false;
  return true;
}

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char digits[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 16) out += digits[c >> 4];
          out += digits[c & 15];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string describe_float(double f) {
  // Positional notation, shortest digits that read back, with a decimal point.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof(buf), f, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s.find('.') == std::string::npos && s.find("inf") == std::string::npos &&
      s.find("nan") == std::string::npos)
    s += ".0";
  return s;
}

std::string unknown_variant_message(std::string_view tag,
                                    std::initializer_list<std::string_view> variants) {
  std::string out = "unknown variant `" + std::string(tag) + "`, expected ";
  const size_t n = variants.size();
  if (n == 0) return "unknown variant `" + std::string(tag) + "`, there are no variants";
  size_t i = 0;
  if (n > 2) out += "one of ";
  for (std::string_view v : variants) {
    if (i > 0) out += (n == 2) ? " or " : ", ";
    out += "`";
    out += v;
    out += "`";
    ++i;
  }
  return out;
}

std::expected<Json, ReadError> parse(std::string_view text) {
  Reader r(text);
  Json v;
  if (!r.read_value(v) || !r.finish()) return std::unexpected(r.take_error());
  return v;
}

}  // namespace zl::json
