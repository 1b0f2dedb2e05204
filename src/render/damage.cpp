#include "render/damage.hpp"

#include <algorithm>
#include <tuple>
#include <variant>

namespace zl::render {

namespace {

// Half-open box in 64 bits, so that no edge sum of 32-bit rectangles wraps.
struct Box64 {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Box64 to_box(const scene::IntRect& r) {
  return {r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height};
}

// Only for boxes whose corners came from 32-bit rectangles.
scene::IntRect to_rect(const Box64& b) {
  return {static_cast<int32_t>(b.x0), static_cast<int32_t>(b.y0),
          static_cast<uint32_t>(b.x1 - b.x0), static_cast<uint32_t>(b.y1 - b.y0)};
}

Box64 bounding(const Box64& a, const Box64& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Up to 2^64 for one rectangle; two together need more than 64 bits.
unsigned __int128 area(const Box64& b) {
  return static_cast<unsigned __int128>(b.x1 - b.x0) * static_cast<unsigned __int128>(b.y1 - b.y0);
}

bool overlaps(const Box64& a, const Box64& b) {
  return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

bool contains(const Box64& outer, const Box64& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

}  // namespace

std::vector<scene::IntRect> normalize_damage(std::span<const scene::IntRect> damage,
                                             const scene::IntRect& frame) {
  const Box64 f = to_box(frame);
  std::vector<Box64> boxes;
  boxes.reserve(damage.size());
  for (const scene::IntRect& r : damage) {
    const Box64 b = to_box(r);
    const Box64 c{std::max(b.x0, f.x0), std::max(b.y0, f.y0), std::min(b.x1, f.x1),
                  std::min(b.y1, f.y1)};
    if (!c.empty()) boxes.push_back(c);
  }
  if (boxes.size() >= 2) {
    const auto key = [](const Box64& b) {
      return std::tuple(b.y0, b.x0, b.y1 - b.y0, b.x1 - b.x0);
    };
    std::ranges::sort(boxes, [&](const Box64& a, const Box64& b) { return key(a) < key(b); });
    const auto repeats = std::ranges::unique(
        boxes, [&](const Box64& a, const Box64& b) { return key(a) == key(b); });
    boxes.erase(repeats.begin(), repeats.end());
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    size_t j = i + 1;
    while (j < boxes.size()) {
      const Box64 u = bounding(boxes[i], boxes[j]);
      if (area(boxes[i]) + area(boxes[j]) >= area(u)) {
        boxes[i] = u;
        boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(j));
        j = i + 1;
      } else {
        ++j;
      }
    }
  }
  std::vector<scene::IntRect> out;
  out.reserve(boxes.size());
  for (const Box64& b : boxes) out.push_back(to_rect(b));
  return out;
}

std::optional<scene::IntRect> backdrop_sampling_region(const scene::SceneNode& node,
                                                       uint32_t frame_width,
                                                       uint32_t frame_height) {
  const auto* backdrop = std::get_if<scene::Backdrop>(&node.primitive);
  if (backdrop == nullptr || node.opacity == 0) return std::nullopt;
  const Box64 b = to_box(node.bounds);
  const int64_t fw = frame_width, fh = frame_height;
  const Box64 cut{std::max<int64_t>(b.x0, 0), std::max<int64_t>(b.y0, 0), std::min(b.x1, fw),
                  std::min(b.y1, fh)};
  if (cut.empty()) return std::nullopt;
  const int64_t reach = 3 * int64_t{std::min<uint32_t>(backdrop->blur, 48)};
  const Box64 region{std::max<int64_t>(cut.x0 - reach, 0), std::max<int64_t>(cut.y0 - reach, 0),
                     std::min(cut.x1 + reach, fw), std::min(cut.y1 + reach, fh)};
  if (region.empty()) return std::nullopt;
  return to_rect(region);
}

void expand_damage_for_backdrops(std::vector<scene::IntRect>& damage,
                                 std::span<const scene::SceneNode* const> paint_list,
                                 uint32_t frame_width, uint32_t frame_height) {
  if (paint_list.empty()) return;
  std::vector<Box64> regions;
  for (const scene::SceneNode* node : paint_list) {
    if (auto region = backdrop_sampling_region(*node, frame_width, frame_height)) {
      regions.push_back(to_box(*region));
    }
  }
  if (regions.empty()) return;
  const scene::IntRect frame{0, 0, frame_width, frame_height};
  std::vector<size_t> touching;
  // Every round that changes the list merges rectangles into one strictly
  // larger box inside the frame, so the rounds end.
  for (;;) {
    bool changed = false;
    for (const Box64& g : regions) {
      touching.clear();
      for (size_t i = 0; i < damage.size(); ++i) {
        if (overlaps(to_box(damage[i]), g)) touching.push_back(i);
      }
      if (touching.empty()) continue;
      if (touching.size() == 1 && contains(to_box(damage[touching[0]]), g)) continue;
      Box64 grown = g;
      for (auto it = touching.rbegin(); it != touching.rend(); ++it) {
        grown = bounding(grown, to_box(damage[*it]));
        damage.erase(damage.begin() + static_cast<ptrdiff_t>(*it));
      }
      damage.push_back(to_rect(grown));
      changed = true;
    }
    if (!changed) return;
    damage = normalize_damage(damage, frame);
  }
}

}  // namespace zl::render
