// Whole-buffer compression and decompression on top of the stream calls.
#include <algorithm>
#include <string>

#include "zlib/inflate_state.hpp"

namespace zl::zlib {

ZlibResult<std::vector<uint8_t>> deflate_to_vec(DeflateStream& stream,
                                                std::span<const uint8_t> input, Flush flush,
                                                std::span<const uint64_t> chunk_sizes,
                                                size_t& cursor) {
  constexpr uint64_t k_default_chunk = 16384;
  std::vector<uint8_t> result;
  std::span<const uint8_t> rest = input;
  for (;;) {
    uint64_t budget = k_default_chunk;
    if (!chunk_sizes.empty()) budget = chunk_sizes[std::min(cursor, chunk_sizes.size() - 1)];
    ++cursor;
    auto pass = deflate(stream, rest, budget, flush);
    if (!pass) {
      if (pass.error().kind() == ZlibError::Kind::Buffer) return result;
      return std::unexpected(pass.error());
    }
    rest = rest.subspan(size_t(stream.last_consumed()));
    bool filled = pass->bytes.size() == budget;
    result.insert(result.end(), pass->bytes.begin(), pass->bytes.end());
    if (pass->stream_end || !(filled || !rest.empty())) return result;
  }
}

ZlibResult<InflateToVecOutput> inflate_to_vec(std::span<const uint8_t> data, int32_t window_bits) {
  auto stream = inflate_init2(window_bits);
  if (!stream) return std::unexpected(stream.error());
  InflateToVecOutput out;
  auto status = inflate(*stream, data, out.output, k_unlimited);
  if (!status) return std::unexpected(status.error());
  switch (status->kind) {
    case InflateStatus::Kind::StreamEnd:
      out.remaining = inflate_take_unconsumed(*stream);
      return out;
    case InflateStatus::Kind::NeedDictionary:
      return std::unexpected(ZlibError::need_dictionary(status->dictionary_id));
    default:
      return std::unexpected(ZlibError::buffer());
  }
}

ZlibResult<std::vector<uint8_t>> gunzip_members(std::span<const uint8_t> data,
                                                uint64_t max_output) {
  // The input goes to each member's stream a slice at a time and the bytes
  // after a member are found by position, so many small members cost what one
  // large one does rather than a copy of the rest of the input each.
  constexpr size_t k_slice = size_t{1} << 16;
  std::vector<uint8_t> output;
  size_t pos = 0;
  for (;;) {
    auto stream = inflate_init2(31);
    if (!stream) return std::unexpected(stream.error());
    for (;;) {
      const size_t n = std::min(k_slice, data.size() - pos);
      // One byte more than the room left shows an output that would not fit.
      const uint64_t budget = max_output == k_unlimited
                                  ? k_unlimited
                                  : max_output - std::min<uint64_t>(max_output, output.size()) + 1;
      auto status = inflate(*stream, data.subspan(pos, n), output, budget);
      pos += n;
      if (!status) return std::unexpected(status.error());
      if (max_output != k_unlimited && output.size() > max_output) {
        return std::unexpected(
            ZlibError::data("output exceeds " + std::to_string(max_output) + " bytes"));
      }
      if (status->kind == InflateStatus::Kind::StreamEnd) {
        pos -= inflate_take_unconsumed(*stream).size();
        break;
      }
      if (status->kind == InflateStatus::Kind::NeedDictionary) {
        return std::unexpected(ZlibError::need_dictionary(status->dictionary_id));
      }
      if (status->kind == InflateStatus::Kind::NeedInput && n == 0) {
        return std::unexpected(ZlibError::buffer());
      }
    }
    const std::span<const uint8_t> rest = data.subspan(pos);
    if (rest.empty()) return output;
    if (std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; })) return output;
    if (rest.size() < 2 || rest[0] != 0x1F || rest[1] != 0x8B) return output;
  }
}

}  // namespace zl::zlib
