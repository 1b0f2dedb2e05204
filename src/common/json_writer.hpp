#pragma once
// Compact JSON writer: no whitespace, exact escapes, numbers in decimal.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace zl::json {

class Writer {
 public:
  Writer() { out_.reserve(128); }

  void null() { sep(); out_ += "null"; }
  void boolean(bool v) { sep(); out_ += v ? "true" : "false"; }
  void u64(uint64_t v);
  void i64(int64_t v);
  void f64(double v);
  void string(std::string_view s) { sep(); quote(s); }
  void value(const Json& v);
  // Pre-written JSON text placed as one value.
  void raw(std::string_view text) { sep(); out_ += text; }

  void begin_object() { sep(); out_ += '{'; comma_ = false; }
  void key(std::string_view k) {
    if (comma_) out_ += ',';
    quote(k);
    out_ += ':';
    comma_ = false;
  }
  void end_object() { out_ += '}'; comma_ = true; }
  void begin_array() { sep(); out_ += '['; comma_ = false; }
  void end_array() { out_ += ']'; comma_ = true; }

  const std::string& text() const { return out_; }
  std::string take() { comma_ = false; return std::move(out_); }

 private:
  void sep() {
    if (comma_) out_ += ',';
    comma_ = true;
  }
  void quote(std::string_view s);

  std::string out_;
  bool comma_ = false;
};

// Convenience: the compact text of a JSON value.
std::string to_text(const Json& v);
// Shortest text that reads back as the same double; integral values keep ".0".
std::string format_double(double v);

}  // namespace zl::json
