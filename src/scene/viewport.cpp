#include "scene/viewport.hpp"

namespace zl::scene {

Result<void> check_viewport(uint32_t width, uint32_t height) {
  // 64-bit product: two 32-bit sides cannot overflow it.
  if (width == 0 || height == 0 || uint64_t{width} * height > k_max_viewport_pixels) {
    return fail(ErrorCode::invalid, "viewport must contain 1..16777216 pixels");
  }
  return {};
}

}  // namespace zl::scene
