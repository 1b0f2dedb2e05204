#pragma once
// Pull reader for JSON text with exact refusal texts and positions.
//
// Positions: the line is one more than the line feeds before the point where
// the reader stopped; the column counts the bytes of that line up to and
// including the byte at that point. A refusal raised after consuming a token
// points at its last byte (`fail`); one raised on a byte not yet consumed
// points at that byte (`fail_peek`).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/json_fwd.hpp"

namespace zl::json {

struct ReadError {
  std::string message;
  uint64_t line = 1;
  uint64_t column = 0;
  // The message with " at line L column C" appended.
  std::string display() const;
};

class Reader {
 public:
  static constexpr int k_max_depth = 128;  // opening a container at this level is refused

  // `max_depth` replaces the limit for a text whose own records wrap values
  // that were each read under the usual one.
  explicit Reader(std::string_view text, int max_depth = k_max_depth)
      : data_(text.data()), size_(text.size()), remaining_depth_(max_depth) {}

  // Skips whitespace; returns the next byte or -1 at the end.
  int peek() {
    while (pos_ < size_) {
      const unsigned char c = static_cast<unsigned char>(data_[pos_]);
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
        continue;
      }
      return c;
    }
    return -1;
  }
  void bump() { ++pos_; }

  // Refusals. Both return false so callers can `return r.fail(...)`.
  bool fail(std::string message);       // at the last consumed byte
  bool fail_peek(std::string message);  // at the next byte (or the end)
  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }
  ReadError take_error() { return std::move(error_); }

  // Containers. `enter` checks and counts nesting before the opening byte is
  // consumed; `leave` undoes it after the closing byte.
  bool enter();
  void leave() { ++remaining_depth_; }
  // After '[' was consumed: is there another element? (`first` is updated.)
  bool seq_has_next(bool& first, bool& has);
  // After all elements: consumes ']' or refuses trailing items.
  bool seq_end();
  // After '{' was consumed: is there another key? The key is read into `key`.
  bool map_next_key(bool& first, bool& has, std::string& key);
  bool map_colon();
  bool map_end();
  // After the top-level value: only whitespace may follow.
  bool finish();

  // Values.
  bool read_value(Json& out);
  bool skip_value();
  // The raw string token after the opening quote was consumed.
  bool read_string_body(std::string& out);
  // Typed scalars: a value of another kind is refused with
  // "invalid type: <found>, expected <expectation>".
  bool read_string(std::string& out, std::string_view expectation = "a string");
  bool read_bool(bool& out, std::string_view expectation = "a boolean");
  bool read_u64(uint64_t& out, uint64_t max, std::string_view expectation);
  bool read_i64(int64_t& out, int64_t min, int64_t max, std::string_view expectation);
  bool read_f64(double& out, std::string_view expectation = "f64");
  // Reads `null` and answers true, or answers false without consuming.
  bool read_null_if_present(bool& was_null);
  // Consumes the offending value (scalars) and refuses it as the wrong type.
  bool invalid_type(std::string_view expectation);

  // Parsed number token.
  struct Number {
    enum Kind { U64, I64, F64 } kind;
    uint64_t u = 0;
    int64_t i = 0;
    double f = 0;
  };
  bool read_number(Number& out);  // next byte must start a number

  size_t offset() const { return pos_; }

 private:
  bool parse_ident(const char* rest);
  bool parse_escape(std::string& out);
  bool hex4(uint16_t& out);
  void position_at(size_t index, uint64_t& line, uint64_t& column) const;

  const char* data_;
  size_t size_;
  size_t pos_ = 0;
  int remaining_depth_ = k_max_depth;
  bool failed_ = false;
  ReadError error_;
};

// The description of a found value inside "invalid type" refusals.
std::string describe_string(std::string_view s);
std::string describe_float(double f);
// "unknown variant `tag`, expected ..." listing the variant names.
std::string unknown_variant_message(std::string_view tag, std::initializer_list<std::string_view> variants);

// Reads one JSON value from text (the whole text).
std::expected<Json, ReadError> parse(std::string_view text);

}  // namespace zl::json
