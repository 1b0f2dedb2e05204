#pragma once
// The gzip members that tar's "z" and the gzip command write and read: one
// member per input, fixed compression parameters, and the short failure
// texts both commands print.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl::archive {

using Bytes = std::vector<uint8_t>;

// The world's epoch as Unix seconds (2026-09-17 09:00:00 UTC).
inline constexpr uint64_t k_epoch_unix_seconds = 1789635600;

// World microseconds as Unix seconds.
uint64_t unix_seconds(uint64_t world_us);
// Unix seconds as world microseconds: 0 before the epoch, saturating at the
// largest 64-bit value.
uint64_t world_micros(uint64_t seconds);

// One member of `data` at `level` (1..9): MTIME `mtime`, OS 3, and the FNAME
// field when a name is given (cut at its first NUL).
Bytes gzip_member(std::span<const uint8_t> data, int32_t level,
                  std::optional<std::string_view> name, uint32_t mtime);

// tar's member: level 6, no name.
Bytes gzip_compress(std::span<const uint8_t> data, uint32_t mtime_seconds);

// Why gzip data could not be decoded.
struct GunzipFailure {
  enum class Kind : uint8_t {
    Truncated,  // "unexpected end of file"
    NotGzip,    // "not in gzip format"
    BadData,    // the decoder's own message
  };
  Kind kind = Kind::Truncated;
  std::string text;  // the text tar prints
};

// The most bytes one decode produces. Deflate expands up to a thousandfold,
// so a file of a few megabytes could otherwise demand more memory than the
// host has.
inline constexpr uint64_t k_max_gunzip_output = uint64_t{1} << 30;

// Every member of `data`, concatenated (trailing zeros or foreign bytes
// after a member are ignored); more than `max_output` bytes is BadData.
std::expected<Bytes, GunzipFailure> gunzip_all(std::span<const uint8_t> data,
                                               uint64_t max_output = k_max_gunzip_output);

// tar's form: the decoded bytes or the failure text.
std::expected<Bytes, std::string> gzip_decompress(std::span<const uint8_t> data);

}  // namespace zl::archive
