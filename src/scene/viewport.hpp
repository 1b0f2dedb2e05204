#pragma once
// The screen sizes a scene may be asked for.

#include <cstdint>

#include "common/error.hpp"

namespace zl::scene {

// The most pixels a requested screen may hold (4096 × 4096).
inline constexpr uint64_t k_max_viewport_pixels = 16777216;

// A screen of at least one and at most k_max_viewport_pixels pixels; anything
// else is refused with code "invalid" before a scene is built for it.
Result<void> check_viewport(uint32_t width, uint32_t height);

}  // namespace zl::scene
