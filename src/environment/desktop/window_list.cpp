#include "environment/desktop/window_list.hpp"

#include <algorithm>
#include <limits>

namespace zl::environment::desktop {

namespace {

constexpr int64_t k_i32_max = std::numeric_limits<int32_t>::max();

int64_t right(const scene::IntRect& r) { return std::min(int64_t{r.x} + r.width, k_i32_max); }
int64_t bottom(const scene::IntRect& r) { return std::min(int64_t{r.y} + r.height, k_i32_max); }

scene::IntRect to_scene_rect(const applications::Rect& r) { return {r.x, r.y, r.width, r.height}; }

scene::IntRect piece(int64_t x, int64_t y, int64_t w, int64_t h) {
  return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint32_t>(w),
          static_cast<uint32_t>(h)};
}

}  // namespace

bool rects_overlap(const scene::IntRect& a, const scene::IntRect& b) {
  return std::max<int64_t>(a.x, b.x) < std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width) &&
         std::max<int64_t>(a.y, b.y) < std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
}

std::optional<scene::IntRect> exposed_rect(const scene::IntRect& rect,
                                           const std::vector<scene::IntRect>& covers) {
  std::vector<scene::IntRect> pieces{rect};
  for (const scene::IntRect& o : covers) {
    std::vector<scene::IntRect> next;
    for (const scene::IntRect& p : pieces) {
      if (!rects_overlap(p, o)) {
        next.push_back(p);
        continue;
      }
      const int64_t top = std::max<int64_t>(p.y, o.y);
      const int64_t bot = std::min(bottom(p), bottom(o));
      const int64_t left = std::max<int64_t>(p.x, o.x);
      const int64_t rgt = std::min(right(p), right(o));
      if (top > p.y) next.push_back(piece(p.x, p.y, p.width, top - p.y));
      if (bot < bottom(p)) next.push_back(piece(p.x, bot, p.width, bottom(p) - bot));
      if (left > p.x) next.push_back(piece(p.x, top, left - p.x, bot - top));
      if (rgt < right(p)) next.push_back(piece(rgt, top, right(p) - rgt, bot - top));
    }
    std::erase_if(next, [](const scene::IntRect& r) { return r.width == 0 || r.height == 0; });
    pieces = std::move(next);
    if (pieces.empty()) break;  // covered whole: the remaining covers change nothing
  }
  if (pieces.empty()) return std::nullopt;
  const auto better = [](const scene::IntRect& a, const scene::IntRect& b) {
    const uint64_t area_a = uint64_t{a.width} * a.height, area_b = uint64_t{b.width} * b.height;
    if (area_a != area_b) return area_a > area_b;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
  };
  scene::IntRect best = pieces.front();
  for (const scene::IntRect& p : pieces)
    if (better(p, best)) best = p;
  return best;
}

std::vector<scene::SceneWindow> window_list(OsFamily family, const std::vector<WindowView>& views) {
  std::vector<scene::SceneWindow> list;
  list.reserve(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    const WindowView& view = views[i];
    scene::SceneWindow entry;
    entry.id = view.window;
    entry.title = desktop_scene::window_title(family, view);
    entry.app = view.app;
    entry.bounds = to_scene_rect(view.frame);
    entry.content = to_scene_rect(desktop_scene::window_content_rect(family, view.frame, view.app));
    entry.z = static_cast<uint32_t>(i);
    entry.focused = view.focused;
    entry.minimized = view.minimized;
    entry.maximized = view.maximized;
    entry.document = view.document;
    entry.tabs = view.tabs;
    entry.active_tab = view.active_tab;
    list.push_back(std::move(entry));
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].minimized) continue;
    std::vector<scene::IntRect> covers;
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (list[j].minimized || !rects_overlap(list[i].bounds, list[j].bounds)) continue;
      list[i].occluded_by.push_back(list[j].id);
      covers.push_back(list[j].bounds);
    }
    list[i].exposed = exposed_rect(list[i].bounds, covers);
  }
  return list;
}

}  // namespace zl::environment::desktop
