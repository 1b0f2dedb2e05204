#include "environment/desktop/window_list.hpp"

#include <algorithm>

#include "scene/screen_records.hpp"

namespace zl::environment::desktop {

namespace {

scene::IntRect to_scene_rect(const applications::Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

bool rects_overlap(const scene::IntRect& a, const scene::IntRect& b) {
  return std::max<int64_t>(a.x, b.x) < std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width) &&
         std::max<int64_t>(a.y, b.y) < std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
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
    list[i].exposed = scene::largest_exposed_part(list[i].bounds, covers);
  }
  return list;
}

}  // namespace zl::environment::desktop
