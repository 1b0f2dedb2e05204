#pragma once
// JPEG to 8-bit RGBA. Hostile input is expected: every failure, including the
// library's own, comes back as a text.

#include <cstdint>
#include <span>

#include "render/graphics_host.hpp"

namespace zl::render {

HostResult<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes);

}  // namespace zl::render
