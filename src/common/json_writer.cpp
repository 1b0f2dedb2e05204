#include "common/json_writer.hpp"

#include <charconv>
#include <cmath>

namespace zl::json {

void Writer::u64(uint64_t v) {
  sep();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  out_.append(buf, static_cast<size_t>(res.ptr - buf));
}

void Writer::i64(int64_t v) {
  sep();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  out_.append(buf, static_cast<size_t>(res.ptr - buf));
}

std::string format_double(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  std::string s(buf, res.ptr);
  bool has_point = false;
  for (char c : s) {
    if (c == '.' || c == 'e' || c == 'E' || c == 'n' || c == 'i') {
      has_point = true;
      break;
    }
  }
  if (!has_point) s += ".0";
  return s;
}

void Writer::f64(double v) {
  sep();
  if (!std::isfinite(v)) {
    // Values are never NaN or infinite; keep the output valid JSON regardless.
    out_ += "null";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  const char* end = res.ptr;
  bool integral = true;
  for (const char* p = buf; p < end; ++p) {
    if (*p == '.' || *p == 'e' || *p == 'E') {
      integral = false;
      break;
    }
  }
  out_.append(buf, static_cast<size_t>(end - buf));
  if (integral) out_ += ".0";
}

void Writer::quote(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out_ += '"';
  size_t run = 0;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\f': out_ += "\\f"; break;
      case '\r': out_ += "\\r"; break;
      default:
        out_ += "\\u00";
        out_ += hex[c >> 4];
        out_ += hex[c & 15];
    }
  }
  out_.append(s.data() + run, n - run);
  out_ += '"';
}

void Writer::value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      null();
      return;
    case Json::value_t::boolean:
      boolean(v.get<bool>());
      return;
    case Json::value_t::number_unsigned:
      u64(v.get<uint64_t>());
      return;
    case Json::value_t::number_integer:
      i64(v.get<int64_t>());
      return;
    case Json::value_t::number_float:
      f64(v.get<double>());
      return;
    case Json::value_t::string:
      string(v.get_ref<const std::string&>());
      return;
    case Json::value_t::array:
      begin_array();
      for (const Json& item : v.get_ref<const Json::array_t&>()) value(item);
      end_array();
      return;
    case Json::value_t::object:
      begin_object();
      for (const auto& [k, item] : v.get_ref<const Json::object_t&>()) {
        key(k);
        value(item);
      }
      end_object();
      return;
    case Json::value_t::binary: {
      begin_array();
      for (uint8_t b : v.get_binary()) u64(b);
      end_array();
      return;
    }
  }
}

std::string to_text(const Json& v) {
  Writer w;
  w.value(v);
  return w.take();
}

}  // namespace zl::json
