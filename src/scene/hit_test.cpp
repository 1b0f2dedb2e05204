#include "scene/hit_test.hpp"

#include <algorithm>
#include <variant>

namespace zl::scene {

namespace {

using i128 = __int128;

bool inside(const IntRect& r, int64_t x, int64_t y) {
  return x >= r.x && y >= r.y && x < int64_t{r.x} + r.width && y < int64_t{r.y} + r.height;
}

// Rounded-corner test in doubled units so the pixel centre is exact.
bool corner_pass(int64_t w, int64_t h, int64_t radius, int64_t lx, int64_t ly) {
  const int64_t r = std::min({radius, w / 2, h / 2});
  if (r <= 0) return true;
  const int64_t cx = 2 * lx + 1;
  const int64_t cy = 2 * ly + 1;
  const int64_t ex = std::max({2 * r - cx, cx - (2 * w - 2 * r), int64_t{0}});
  const int64_t ey = std::max({2 * r - cy, cy - (2 * h - 2 * r), int64_t{0}});
  return i128{ex} * ex + i128{ey} * ey <= i128{2 * r} * (2 * r);
}

// Division whose remainder is never negative.
i128 euclid_div(i128 a, i128 b) {
  i128 q = a / b;
  if (a % b < 0) q += (b > 0) ? -1 : 1;
  return q;
}

}  // namespace

bool node_contains(const SceneNode& node, int32_t px, int32_t py) {
  if (node.clip && !inside(*node.clip, px, py)) return false;
  if (node.rounded_clip) {
    const RoundedClip& q = *node.rounded_clip;
    if (!inside(q.rect, px, py)) return false;
    if (!corner_pass(q.rect.width, q.rect.height, q.radius, int64_t{px} - q.rect.x,
                     int64_t{py} - q.rect.y))
      return false;
  }
  const Transform& t = node.transform;
  const i128 det = i128{t.a} * t.d - i128{t.b} * t.c;
  if (det == 0) return false;
  const i128 dx = i128{px} - t.tx;
  const i128 dy = i128{py} - t.ty;
  const i128 lx = euclid_div((i128{t.d} * dx - i128{t.c} * dy) * 1024, det);
  const i128 ly = euclid_div((i128{t.a} * dy - i128{t.b} * dx) * 1024, det);
  if (lx < INT32_MIN || lx > INT32_MAX || ly < INT32_MIN || ly > INT32_MAX) return false;
  const auto x = static_cast<int64_t>(lx);
  const auto y = static_cast<int64_t>(ly);
  if (!inside(node.bounds, x, y)) return false;
  if (const auto* box = std::get_if<RoundedBox>(&node.primitive))
    return corner_pass(node.bounds.width, node.bounds.height, box->radius, x - node.bounds.x,
                       y - node.bounds.y);
  return true;
}

const SceneNode* node_at_point(const Scene& scene, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || static_cast<int64_t>(x) >= scene.width ||
      static_cast<int64_t>(y) >= scene.height)
    return nullptr;
  const SceneNode* best = nullptr;
  for (const SceneNode& node : scene.nodes) {
    if (!node.interaction) continue;
    if (node.semantic && node.semantic->disabled) continue;
    if (best != nullptr && node.z < best->z) continue;
    if (!node_contains(node, x, y)) continue;
    best = &node;  // equal z: the later node wins
  }
  return best;
}

std::vector<const ScrollArea*> scroll_panes_at(const Scene& scene, std::optional<uint64_t> window,
                                               int32_t x, int32_t y) {
  std::vector<std::pair<size_t, const ScrollArea*>> found;
  for (size_t i = 0; i < scene.scrolls.size(); ++i) {
    const ScrollArea& pane = scene.scrolls[i];
    if (!inside(pane.bounds, x, y)) continue;
    if (window && pane.window != window) continue;
    found.emplace_back(i, &pane);
  }
  std::ranges::sort(found, [](const auto& l, const auto& r) {
    const uint64_t la = uint64_t{l.second->bounds.width} * l.second->bounds.height;
    const uint64_t ra = uint64_t{r.second->bounds.width} * r.second->bounds.height;
    if (la != ra) return la < ra;
    return l.first > r.first;
  });
  std::vector<const ScrollArea*> out;
  out.reserve(found.size());
  for (const auto& entry : found) out.push_back(entry.second);
  return out;
}

std::vector<const SceneNode*> paint_order(const Scene& scene) {
  std::vector<const SceneNode*> out;
  out.reserve(scene.nodes.size());
  for (const SceneNode& node : scene.nodes) out.push_back(&node);
  std::stable_sort(out.begin(), out.end(),
                   [](const SceneNode* l, const SceneNode* r) { return l->z < r->z; });
  return out;
}

}  // namespace zl::scene
