#pragma once
// PNG to and from 8-bit RGBA. Hostile input is expected: every failure,
// including the library's own, comes back as a text.

#include <cstdint>
#include <span>
#include <vector>

#include "render/graphics_host.hpp"

namespace zl::render {

// RGBA, 8 bits, no interlace, Sub filter on every row, fast compression, no
// ancillary chunks: the same input always gives the same bytes. Pixel bytes
// that do not match the size are refused before the encoder sees them.
HostResult<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height,
                                            std::span<const uint8_t> rgba);

HostResult<DecodedImage> decode_png(std::span<const uint8_t> bytes);

}  // namespace zl::render
