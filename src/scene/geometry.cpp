#include "scene/geometry.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zl::scene {
namespace {

constexpr int64_t k_i32_min = std::numeric_limits<int32_t>::min();
constexpr int64_t k_i32_max = std::numeric_limits<int32_t>::max();

// Two products of 32-bit values can just pass 64 bits, so map in 128 bits.
// The shift is a floor division by 1024 (arithmetic shift of a signed value).
int32_t map_axis(int32_t m1, int32_t m2, int32_t shift, int64_t v1, int64_t v2) {
  const __int128 sum = static_cast<__int128>(m1) * v1 + static_cast<__int128>(m2) * v2;
  const __int128 mapped = (sum >> 10) + shift;
  return static_cast<int32_t>(std::clamp<__int128>(mapped, k_i32_min, k_i32_max));
}

}  // namespace

IntRect transform_bounds(const Transform& t, const IntRect& r) {
  const int64_t x0 = r.x;
  const int64_t y0 = r.y;
  const int64_t x1 = std::min<int64_t>(x0 + r.width, k_i32_max);
  const int64_t y1 = std::min<int64_t>(y0 + r.height, k_i32_max);
  const int64_t xs[4] = {x0, x1, x0, x1};
  const int64_t ys[4] = {y0, y0, y1, y1};
  int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t px = map_axis(t.a, t.c, t.tx, xs[i], ys[i]);
    const int32_t py = map_axis(t.b, t.d, t.ty, xs[i], ys[i]);
    if (i == 0) {
      min_x = max_x = px;
      min_y = max_y = py;
    } else {
      min_x = std::min(min_x, px);
      max_x = std::max(max_x, px);
      min_y = std::min(min_y, py);
      max_y = std::max(max_y, py);
    }
  }
  // Both ends lie in the signed 32-bit range, so the spans fit 32 unsigned bits.
  return IntRect{min_x, min_y, static_cast<uint32_t>(int64_t{max_x} - min_x),
                 static_cast<uint32_t>(int64_t{max_y} - min_y)};
}

IntRect clip_rect(const SceneNode& node) {
  const IntRect r = transform_bounds(node.transform, node.bounds);
  if (!node.clip) return r;
  const IntRect& c = *node.clip;
  const int64_t x0 = std::max<int64_t>(r.x, c.x);
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, int64_t{c.x} + c.width);
  const int64_t y0 = std::max<int64_t>(r.y, c.y);
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, int64_t{c.y} + c.height);
  if (x0 >= x1 || y0 >= y1) return IntRect{};
  return IntRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<uint32_t>(x1 - x0),
                 static_cast<uint32_t>(y1 - y0)};
}

}  // namespace zl::scene
