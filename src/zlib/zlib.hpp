// The machine's deflate library: raw deflate, zlib and gzip framing, the
// CRC-32 and Adler-32 checksums, resumable compression and decompression
// streams and the one-shot operations built on them. Everything works on
// in-memory byte slices; streams are plain values owned by their caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zl::zlib {

// Flush modes of a compression call (the numbers are those that scripts pass).
enum class Flush : int32_t { None = 0, Partial = 1, Sync = 2, Full = 3, Finish = 4, Block = 5 };

// Compression strategies; any other value is refused with a Stream error.
enum class Strategy : int32_t { Default = 0, Filtered = 1, HuffmanOnly = 2, Rle = 3, Fixed = 4 };

// Framing around the deflate data, as window bits select it.
enum class Wrapper : uint8_t { Raw = 0, Zlib = 1, Gzip = 2, Auto = 3 };

// Output budget meaning "no limit".
inline constexpr uint64_t k_unlimited = UINT64_MAX;

// The failure kinds of every operation.
struct ZlibError {
  enum class Kind { Stream, Data, Buffer, NeedDictionary };
  struct Stream {};
  struct Data {
    std::string message;  // a decoder message or "invalid dictionary"
  };
  struct Buffer {};
  struct NeedDictionary {
    uint32_t id = 0;  // Adler-32 of the wanted dictionary
  };
  std::variant<Stream, Data, Buffer, NeedDictionary> value;

  static ZlibError stream() { return {Stream{}}; }
  static ZlibError data(std::string message) { return {Data{std::move(message)}}; }
  static ZlibError buffer() { return {Buffer{}}; }
  static ZlibError need_dictionary(uint32_t id) { return {NeedDictionary{id}}; }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  // The Data message ("" for other kinds).
  std::string_view message() const;
  // The dictionary id of NeedDictionary (0 for other kinds).
  uint32_t dictionary_id() const;
  // The number scripts see: Stream -2, Data -3, Buffer -5, NeedDictionary 2.
  int32_t number() const;
  bool operator==(const ZlibError& other) const;
};

template <class T>
using ZlibResult = std::expected<T, ZlibError>;

// The text of an error: "stream error", the data message (or "data error"
// when it is empty), "buffer error", "need dictionary".
std::string error_text(const ZlibError& error);

// Success result of one decompression call.
struct InflateStatus {
  enum class Kind { NeedInput, OutputFull, StreamEnd, NeedDictionary };
  Kind kind = Kind::NeedInput;
  uint32_t dictionary_id = 0;  // set with NeedDictionary only

  static InflateStatus need_input() { return {Kind::NeedInput, 0}; }
  static InflateStatus output_full() { return {Kind::OutputFull, 0}; }
  static InflateStatus stream_end() { return {Kind::StreamEnd, 0}; }
  static InflateStatus need_dictionary(uint32_t id) { return {Kind::NeedDictionary, id}; }
  bool operator==(const InflateStatus&) const = default;
};

// The gzip member header that a gzip-wrapped compression stream writes.
struct GzipHeader {
  std::optional<std::vector<uint8_t>> extra;
  std::optional<std::vector<uint8_t>> name;     // cut at its first zero byte
  std::optional<std::vector<uint8_t>> comment;  // cut at its first zero byte
  uint32_t mtime = 0;                           // Unix seconds
  bool text = false;
  bool header_crc = false;
  uint8_t os = 0;
  bool operator==(const GzipHeader&) const = default;
};

struct DeflateState;
struct InflateState;

// A compression stream. Copying makes an independent deep copy.
class DeflateStream {
 public:
  explicit DeflateStream(std::unique_ptr<DeflateState> state);
  DeflateStream(const DeflateStream& other);
  DeflateStream& operator=(const DeflateStream& other);
  DeflateStream(DeflateStream&&) noexcept;
  DeflateStream& operator=(DeflateStream&&) noexcept;
  ~DeflateStream();

  // Input bytes consumed by the last deflate call.
  uint64_t last_consumed() const;
  uint64_t total_in() const;
  uint64_t total_out() const;

  DeflateState& state() { return *state_; }
  const DeflateState& state() const { return *state_; }

 private:
  std::unique_ptr<DeflateState> state_;
};

// A decompression stream. Copying makes an independent deep copy.
class InflateStream {
 public:
  explicit InflateStream(std::unique_ptr<InflateState> state);
  InflateStream(const InflateStream& other);
  InflateStream& operator=(const InflateStream& other);
  InflateStream(InflateStream&&) noexcept;
  InflateStream& operator=(InflateStream&&) noexcept;
  ~InflateStream();

  uint64_t total_out() const;

  InflateState& state() { return *state_; }
  const InflateState& state() const { return *state_; }

 private:
  std::unique_ptr<InflateState> state_;
};

// --- Compression ---

// level -1 (means 6) or 0..9; window_bits -15..-9 raw, 8..15 zlib (8 becomes 9),
// 25..31 gzip; memory_level 1..9. Anything else is a Stream error.
ZlibResult<DeflateStream> deflate_init2(int32_t level, int32_t window_bits, int32_t memory_level,
                                        Strategy strategy, bool four_byte_hash);

// Gives a gzip stream the header record to write; Stream for other framings.
ZlibResult<void> deflate_set_header(DeflateStream& stream, GzipHeader header);

// Primes the window with a preset dictionary (zlib before the first call,
// raw whenever no input is held; never gzip).
ZlibResult<void> deflate_set_dictionary(DeflateStream& stream, std::span<const uint8_t> dictionary);

// Changes level and strategy; returns the bytes of the implied Block flush.
ZlibResult<std::vector<uint8_t>> deflate_params(DeflateStream& stream, int32_t level,
                                                Strategy strategy);

struct DeflateOutput {
  std::vector<uint8_t> bytes;
  bool stream_end = false;
};

// One compression call: consumes what it can of `input` (see last_consumed),
// returns at most `output_budget` bytes.
ZlibResult<DeflateOutput> deflate(DeflateStream& stream, std::span<const uint8_t> input,
                                  uint64_t output_budget, Flush flush);

// --- Decompression ---

// -15..-8 raw, 8..15 zlib, 24..31 gzip, 32 and above automatic zlib/gzip.
ZlibResult<InflateStream> inflate_init2(int32_t window_bits);

// Appends `input` to the stream's buffer and at most `output_budget` decoded
// bytes to `output` (k_unlimited for no limit).
ZlibResult<InflateStatus> inflate(InflateStream& stream, std::span<const uint8_t> input,
                                  std::vector<uint8_t>& output, uint64_t output_budget);

ZlibResult<void> inflate_set_dictionary(InflateStream& stream, std::span<const uint8_t> dictionary);

// The buffered input not yet consumed (after StreamEnd: the bytes after the
// stream); the buffer is emptied.
std::vector<uint8_t> inflate_take_unconsumed(InflateStream& stream);

// --- Checksums ---

// CRC-32 (reflected 0xEDB88320) continuing from `crc`; 0 starts a new one.
uint32_t crc32(uint32_t crc, std::span<const uint8_t> bytes);
inline uint32_t crc32(uint32_t crc, std::string_view bytes) {
  return crc32(
      crc, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}
// Adler-32 continuing from `adler`; 1 starts a new one.
uint32_t adler32(uint32_t adler, std::span<const uint8_t> bytes);
inline uint32_t adler32(uint32_t adler, std::string_view bytes) {
  return adler32(adler, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 bytes.size()));
}

// --- One-shot operations ---

// Compresses `input` with `flush`, passing output budgets from `chunk_sizes`
// (16 384 when empty) starting at `cursor`, which advances by one per pass
// and stays with the caller. A Buffer error ends the run successfully.
ZlibResult<std::vector<uint8_t>> deflate_to_vec(DeflateStream& stream,
                                                std::span<const uint8_t> input, Flush flush,
                                                std::span<const uint64_t> chunk_sizes,
                                                size_t& cursor);

struct InflateToVecOutput {
  std::vector<uint8_t> output;
  std::vector<uint8_t> remaining;  // input after the end of the stream
};

// Decodes exactly one stream from `data`; an unfinished stream is Buffer.
ZlibResult<InflateToVecOutput> inflate_to_vec(std::span<const uint8_t> data, int32_t window_bits);

// The concatenated output of every gzip member in `data`; trailing zero
// bytes or bytes that do not start a member are ignored. Output beyond
// `max_output` bytes is a Data error "output exceeds N bytes".
ZlibResult<std::vector<uint8_t>> gunzip_members(std::span<const uint8_t> data,
                                                uint64_t max_output = k_unlimited);

}  // namespace zl::zlib
