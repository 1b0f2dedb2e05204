#include "common/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/json.hpp"

namespace zl::json {

namespace {

// Every byte value's decimal text followed by a comma, padded to four
// characters so that each can be copied with one fixed-size move.
struct ByteText {
  char text[4];
  uint8_t size;  // digits plus the comma
};

constexpr std::array<ByteText, 256> make_byte_texts() {
  std::array<ByteText, 256> out{};
  for (int v = 0; v < 256; ++v) {
    ByteText& t = out[static_cast<size_t>(v)];
    int n = 0;
    if (v >= 100) t.text[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) t.text[n++] = static_cast<char>('0' + v / 10 % 10);
    t.text[n++] = static_cast<char>('0' + v % 10);
    t.text[n++] = ',';
    t.size = static_cast<uint8_t>(n);
  }
  return out;
}

constexpr std::array<ByteText, 256> k_byte_texts = make_byte_texts();
constexpr size_t k_byte_step = 16 * 1024;

}  // namespace

void Writer::flush() {
  if (sink_ == nullptr || out_.empty()) return;
  sink_->write(out_);
  out_.clear();
}

void Writer::bytes(std::span<const uint8_t> data) {
  begin_array();
  byte_items(data);
  end_array();
}

void Writer::byte_items(std::span<const uint8_t> data) {
  while (!data.empty()) {
    const std::span<const uint8_t> step = data.first(std::min(data.size(), k_byte_step));
    data = data.subspan(step.size());
    maybe_flush();
    if (comma_) out_ += ',';
    const size_t start = out_.size();
    out_.resize_and_overwrite(start + 4 * step.size(), [&](char* p, size_t) {
      char* out = p + start;
      for (const uint8_t b : step) {
        const ByteText& t = k_byte_texts[b];
        std::memcpy(out, t.text, 4);
        out += t.size;
      }
      return static_cast<size_t>(out - p) - 1;  // without the last comma
    });
    comma_ = true;
  }
}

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

namespace {

// Bytes that cannot stand in a string as themselves: the controls, the quote
// and the backslash.
struct EscapeTable {
  bool escape[256] = {};
  constexpr EscapeTable() {
    for (int i = 0; i < 0x20; ++i) escape[i] = true;
    escape[static_cast<unsigned char>('"')] = true;
    escape[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr EscapeTable k_escape{};

}  // namespace

void Writer::quote(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out_ += '"';
  const char* data = s.data();
  const size_t n = s.size();
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (!k_escape.escape[c]) continue;
    out_.append(data + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\f': out_ += "\\f"; break;
      case '\r': out_ += "\\r"; break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out_.append(esc, 6);
      }
    }
  }
  out_.append(data + run, n - run);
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
    case Json::value_t::binary:
      bytes(v.get_binary());
      return;
  }
}

std::string to_text(const Json& v) {
  Writer w;
  w.value(v);
  return w.take();
}

}  // namespace zl::json
