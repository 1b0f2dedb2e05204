#pragma once
// Compact JSON writer: no whitespace, exact escapes, numbers in decimal.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/json_fwd.hpp"

namespace zl::json {

// Receives streamed text in order; the pieces have no meaning of their own.
class TextSink {
 public:
  virtual void write(std::string_view text) = 0;

 protected:
  ~TextSink() = default;
};

class Writer {
 public:
  // Text is handed to a sink once this much is buffered.
  static constexpr size_t k_flush_bytes = 64 * 1024;

  Writer() { out_.reserve(128); }
  // Streams the text to `sink` in pieces instead of holding it whole, so a
  // world with tens of megabytes of file data is hashed without one giant
  // string. Call flush() once the text is complete.
  explicit Writer(TextSink& sink) : sink_(&sink) { out_.reserve(k_flush_bytes + 4096); }

  void null() { sep(); out_ += "null"; }
  void boolean(bool v) { sep(); out_ += v ? "true" : "false"; }
  void u64(uint64_t v);
  void i64(int64_t v);
  void f64(double v);
  void string(std::string_view s) { sep(); quote(s); }
  void value(const Json& v);
  // A whole array of byte values 0..255, and more such values inside an
  // array already begun.
  void bytes(std::span<const uint8_t> data);
  void byte_items(std::span<const uint8_t> data);
  // Pre-written JSON text placed as one value.
  void raw(std::string_view text) { sep(); out_ += text; }

  void begin_object() { sep(); out_ += '{'; comma_ = false; }
  void key(std::string_view k) {
    maybe_flush();
    if (comma_) out_ += ',';
    quote(k);
    out_ += ':';
    comma_ = false;
  }
  void end_object() { out_ += '}'; comma_ = true; }
  void begin_array() { sep(); out_ += '['; comma_ = false; }
  void end_array() { out_ += ']'; comma_ = true; }

  // Records written with their keys in ascending byte order, and maps keyed
  // by numbers in the order of their decimal texts: the order in which a JSON
  // value prints them, so the text equals that of the record's value form.
  void set_sorted_keys(bool on) { sorted_keys_ = on; }
  bool sorted_keys() const { return sorted_keys_; }

  const std::string& text() const { return out_; }
  std::string take() { comma_ = false; return std::move(out_); }
  // Hands everything buffered to the sink (streaming writers only).
  void flush();

 private:
  void sep() {
    maybe_flush();
    if (comma_) out_ += ',';
    comma_ = true;
  }
  void maybe_flush() {
    if (sink_ != nullptr && out_.size() >= k_flush_bytes) flush();
  }
  void quote(std::string_view s);

  std::string out_;
  bool comma_ = false;
  bool sorted_keys_ = false;
  TextSink* sink_ = nullptr;
};

// Convenience: the compact text of a JSON value.
std::string to_text(const Json& v);
// Shortest text that reads back as the same double; integral values keep ".0".
std::string format_double(double v);

}  // namespace zl::json
