#include "applications/desktop_scene.hpp"

#include <algorithm>

#include "applications/app_catalog.hpp"

namespace zl::desktop_scene {
namespace {

using applications::OsFamily;
using applications::Rect;

uint32_t sub0(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

int32_t add_clamped(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

scene::IntRect to_scene(const Rect& r) { return scene::IntRect{r.x, r.y, r.width, r.height}; }

constexpr scene::Color k_backdrops[] = {
    {58, 96, 150, 255}, {0, 90, 158, 255}, {119, 41, 83, 255}, {30, 30, 36, 255}, {22, 40, 48, 255}};
constexpr scene::Color k_frame{236, 236, 236, 255};
constexpr scene::Color k_border{160, 160, 160, 255};
constexpr scene::Color k_title_ink{40, 40, 40, 255};

struct NodeSink {
  scene::Scene& scene;
  uint64_t next = 1;
  scene::SceneNode& push(scene::IntRect bounds, scene::Primitive primitive) {
    scene::SceneNode node;
    node.id = next++;
    node.bounds = bounds;
    node.primitive = std::move(primitive);
    scene.nodes.push_back(std::move(node));
    return scene.nodes.back();
  }
};

std::string file_name(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Chrome window_chrome(OsFamily family) {
  switch (family) {
    case OsFamily::macos: return {42, 1, 1};
    case OsFamily::windows: return {38, 1, 1};
    case OsFamily::ubuntu: return {46, 1, 1};
    case OsFamily::ios: return {96, 0, 32};
    case OsFamily::android: return {96, 0, 48};
  }
  return {42, 1, 1};
}

Rect window_content_rect(OsFamily family, const Rect& frame, std::string_view app_id) {
  const bool mobile = applications::is_mobile(family);
  if (app_id == "code" && !mobile) {
    return Rect{add_clamped(frame.x, 1), add_clamped(frame.y, 35),
                std::max<uint32_t>(1, sub0(frame.width, 2)),
                std::max<uint32_t>(1, sub0(frame.height, 36))};
  }
  const Chrome c = window_chrome(family);
  Rect out{add_clamped(frame.x, c.side), add_clamped(frame.y, c.top),
           std::max<uint32_t>(1, sub0(frame.width, 2 * c.side)),
           std::max<uint32_t>(1, sub0(sub0(frame.height, c.top), c.bottom))};
  if (app_id == "music" && mobile) {
    out.y = add_clamped(out.y, -46);
    out.height += 46;
  }
  if (app_id == "browser") {
    if (!mobile) {
      out.y = add_clamped(out.y, 40);
      out.height = std::max<uint32_t>(1, sub0(out.height, 40));
    } else if (family == OsFamily::ios) {
      out.y = add_clamped(out.y, 8);
      out.height = std::max<uint32_t>(1, sub0(out.height, 56));
    }
  }
  return out;
}

std::string window_title(OsFamily family, const WindowView& view) {
  if (!applications::is_mobile(family)) return view.title;
  if (view.app == "editor" && !view.document.empty()) return file_name(view.document);
  if (auto title = applications::app_entry(family, view.app)) return *title;
  return view.title;
}

scene::Scene compose(OsFamily family, uint32_t width, uint32_t height, uint64_t /*tick*/,
                     bool /*launcher_open*/, const std::vector<WindowView>& views,
                     const DesktopContext& /*context*/) {
  scene::Scene out;
  out.width = width;
  out.height = height;
  out.background = k_backdrops[applications::family_code(family)];
  NodeSink sink{out};
  sink.push(scene::IntRect{0, 0, width, height}, scene::Box{out.background, std::nullopt, 0});

  for (const WindowView& view : views) {
    if (view.minimized) continue;
    const std::string prefix = "window:" + std::to_string(view.window) + ":";
    const bool overlay = view.window == k_app_overlay_window;
    const Rect content = overlay ? view.frame : window_content_rect(family, view.frame, view.app);
    if (!overlay) {
      auto& frame = sink.push(to_scene(view.frame), scene::Box{k_frame, k_border, 1});
      frame.window = view.window;
      frame.interaction = prefix + "focus";
      const Chrome chrome = window_chrome(family);
      const scene::IntRect bar{view.frame.x, view.frame.y, view.frame.width,
                               std::min(chrome.top, view.frame.height)};
      auto& drag = sink.push(bar, scene::Region{});
      drag.window = view.window;
      drag.interaction = prefix + "drag";
      auto& title = sink.push(
          scene::IntRect{add_clamped(bar.x, 12), bar.y, sub0(bar.width, 24), bar.height},
          scene::UiText{window_title(family, view), k_title_ink, 13, false, scene::Lang::none});
      title.window = view.window;
      title.semantic = scene::Semantic{"heading", window_title(family, view), std::nullopt, false,
                                       false};
      const scene::IntRect close{add_clamped(bar.x, int64_t{bar.width} - 32), bar.y,
                                 std::min<uint32_t>(32, bar.width), bar.height};
      auto& button = sink.push(close, scene::Region{});
      button.window = view.window;
      button.interaction = prefix + "close";
      button.semantic = scene::Semantic{"button", "Close", std::nullopt, false, true};
    }
    // The content, moved from content-local coordinates into the frame.
    for (const scene::SceneNode& node : view.content_scene.nodes) {
      scene::SceneNode placed = node;
      placed.id = sink.next++;
      placed.bounds.x = add_clamped(node.bounds.x, content.x);
      placed.bounds.y = add_clamped(node.bounds.y, content.y);
      if (placed.clip) {
        placed.clip->x = add_clamped(placed.clip->x, content.x);
        placed.clip->y = add_clamped(placed.clip->y, content.y);
      } else {
        placed.clip = to_scene(content);
      }
      if (!placed.window) placed.window = view.window;
      out.nodes.push_back(std::move(placed));
    }
  }
  return out;
}

}  // namespace zl::desktop_scene
