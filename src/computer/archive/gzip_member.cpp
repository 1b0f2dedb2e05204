#include "computer/archive/gzip_member.hpp"

#include <limits>

#include "common/error.hpp"
#include "zlib/zlib.hpp"

namespace zl::archive {

namespace {

constexpr int32_t k_gzip_window_bits = 31;
constexpr int32_t k_memory_level = 8;
constexpr uint8_t k_os_unix = 3;
// One output budget of 1 MiB: the compressed member grows by at most this
// much per pass.
constexpr uint64_t k_output_budget[] = {uint64_t{1} << 20};

}  // namespace

uint64_t unix_seconds(uint64_t world_us) { return world_us / 1000000 + k_epoch_unix_seconds; }

uint64_t world_micros(uint64_t seconds) {
  if (seconds < k_epoch_unix_seconds) return 0;
  const uint64_t since = seconds - k_epoch_unix_seconds;
  if (since > std::numeric_limits<uint64_t>::max() / 1000000) {
    return std::numeric_limits<uint64_t>::max();
  }
  return since * 1000000;
}

Bytes gzip_member(std::span<const uint8_t> data, int32_t level,
                  std::optional<std::string_view> name, uint32_t mtime) {
  auto stream = zlib::deflate_init2(level, k_gzip_window_bits, k_memory_level,
                                    zlib::Strategy::Default, false);
  if (!stream) panic("the default deflate parameters are valid");
  zlib::GzipHeader header;
  if (name) {
    const std::string_view cut = name->substr(0, name->find('\0'));
    header.name = Bytes(cut.begin(), cut.end());
  }
  header.mtime = mtime;
  header.os = k_os_unix;
  if (!zlib::deflate_set_header(*stream, std::move(header))) {
    panic("a header before any input");
  }
  size_t cursor = 0;
  auto member = zlib::deflate_to_vec(*stream, data, zlib::Flush::Finish, k_output_budget, cursor);
  if (!member) panic("deflate of an in-memory buffer cannot fail");
  return std::move(*member);
}

Bytes gzip_compress(std::span<const uint8_t> data, uint32_t mtime_seconds) {
  return gzip_member(data, 6, std::nullopt, mtime_seconds);
}

std::expected<Bytes, GunzipFailure> gunzip_all(std::span<const uint8_t> data,
                                               uint64_t max_output) {
  auto out = zlib::gunzip_members(data, max_output);
  if (out) return std::move(*out);
  const zlib::ZlibError& error = out.error();
  if (error.kind() == zlib::ZlibError::Kind::Data) {
    const std::string_view message = error.message();
    // The decoder's header complaints ("incorrect header check", "header crc
    // mismatch", "unknown header flags set") all mean the bytes are no gzip.
    if (message.find("header") != std::string_view::npos) {
      return std::unexpected(GunzipFailure{GunzipFailure::Kind::NotGzip, "not in gzip format"});
    }
    return std::unexpected(GunzipFailure{GunzipFailure::Kind::BadData, zlib::error_text(error)});
  }
  // Buffer: the data ended inside a member. Stream and NeedDictionary cannot
  // come from gzip framing; they are reported the same way rather than lost.
  if (error.kind() == zlib::ZlibError::Kind::Buffer) {
    return std::unexpected(GunzipFailure{GunzipFailure::Kind::Truncated, "unexpected end of file"});
  }
  return std::unexpected(GunzipFailure{GunzipFailure::Kind::BadData, zlib::error_text(error)});
}

std::expected<Bytes, std::string> gzip_decompress(std::span<const uint8_t> data) {
  auto out = gunzip_all(data);
  if (!out) return std::unexpected(std::move(out.error().text));
  return std::move(*out);
}

}  // namespace zl::archive
