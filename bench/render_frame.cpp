// Rendering a 1024x768 desktop-like scene into a kept frame: an unchanged
// picture (what a polling agent mostly asks for), a full redraw, a busy
// desktop drawn whole and repainted in one small rectangle, and a plain copy
// of the 3 MB frame as the floor any render that hands out pixels pays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/frame_renderer.hpp"
#include "render/rasterizer.hpp"
#include "scene/scene.hpp"

namespace {

namespace render = zl::render;
namespace scene = zl::scene;

constexpr uint32_t k_width = 1024;
constexpr uint32_t k_height = 768;

scene::SceneNode box(uint64_t id, scene::IntRect bounds, scene::Color fill, int32_t z) {
  scene::SceneNode node;
  node.id = id;
  node.bounds = bounds;
  node.primitive = scene::Box{fill, std::nullopt, 0};
  node.z = z;
  return node;
}

// A wallpaper, a top bar, a dock, six overlapping windows with title bars and
// a grid of translucent tiles inside each: about 250 nodes.
scene::Scene desktop(scene::Color background) {
  scene::Scene s;
  s.width = k_width;
  s.height = k_height;
  s.background = background;
  uint64_t id = 1;
  s.nodes.push_back(box(id++, {0, 0, k_width, 28}, {30, 30, 34, 230}, 10));
  s.nodes.push_back(box(id++, {212, 700, 600, 60}, {40, 40, 48, 200}, 10));
  for (int w = 0; w < 6; ++w) {
    const int32_t x = 40 + w * 110, y = 60 + w * 70;
    const int32_t z = 20 + w * 2;
    s.nodes.push_back(box(id++, {x, y, 420, 300}, {245, 245, 247, 255}, z));
    s.nodes.push_back(box(id++, {x, y, 420, 30}, {220, 220, 225, 255}, z + 1));
    for (int t = 0; t < 36; ++t) {
      const int32_t tx = x + 10 + (t % 9) * 45, ty = y + 40 + (t / 9) * 62;
      s.nodes.push_back(
          box(id++, {tx, ty, 40, 56}, {static_cast<uint8_t>(60 + t * 5), 120, 200, 160}, z + 1));
    }
  }
  return s;
}

void BM_UnchangedPicture(benchmark::State& state) {
  render::FrameRenderer renderer = render::ui_font();
  render::FrameTarget target;
  scene::Scene scene = desktop({20, 60, 110, 255});
  render::draw_frame(renderer, target, scene);
  for (auto _ : state) {
    ++scene.revision;  // a new scene of the same picture, as each step makes
    benchmark::DoNotOptimize(render::draw_frame(renderer, target, scene));
  }
}
BENCHMARK(BM_UnchangedPicture)->Unit(benchmark::kMillisecond);

// The same, handing the pixels out into a buffer the caller keeps.
void BM_UnchangedPictureCopiedOut(benchmark::State& state) {
  render::FrameRenderer renderer = render::ui_font();
  render::FrameTarget target;
  scene::Scene scene = desktop({20, 60, 110, 255});
  render::draw_frame(renderer, target, scene);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    ++scene.revision;
    render::draw_frame(renderer, target, scene);
    out.assign(target.frame.pixels.begin(), target.frame.pixels.end());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_UnchangedPictureCopiedOut)->Unit(benchmark::kMillisecond);

// Two wallpapers in turn: every frame is drawn whole, into the kept buffer.
void BM_FullRedraw(benchmark::State& state) {
  render::FrameRenderer renderer = render::ui_font();
  render::FrameTarget target;
  const scene::Scene scenes[] = {desktop({20, 60, 110, 255}), desktop({110, 60, 20, 255})};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(render::draw_frame(renderer, target, scenes[i++ % 2]));
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// The desktop with what a real screen adds to plain boxes: a title and a
// label on every tile, rounded and translucent window corners, a drop shadow
// under each window and a frosted top bar (about 500 nodes).
scene::Scene busy_desktop(scene::Color background) {
  scene::Scene s = desktop(background);
  uint64_t id = s.nodes.size() + 1;
  const size_t boxes = s.nodes.size();
  for (size_t i = 0; i < boxes; ++i) {
    const scene::SceneNode& b = s.nodes[i];
    if (b.bounds.width == 420 && b.bounds.height == 300) {
      scene::SceneNode shadow;
      shadow.id = id++;
      shadow.bounds = {b.bounds.x - 8, b.bounds.y - 4, 436, 320};
      shadow.primitive = scene::Shadow{{0, 0, 0, 90}, 10, 8};
      shadow.z = b.z - 1;
      s.nodes.push_back(shadow);
      s.nodes[i].rounded_clip = scene::RoundedClip{b.bounds, 10};
    }
    if (b.bounds.height == 30 || b.bounds.height == 56) {
      scene::SceneNode label;
      label.id = id++;
      label.bounds = {b.bounds.x + 4, b.bounds.y + 4, b.bounds.width - 8, 18};
      label.primitive = scene::UiText{
          b.bounds.height == 30 ? "Files - Documents" : "notes.txt", {20, 20, 20, 255}, 12};
      label.z = b.z + 1;
      s.nodes.push_back(label);
    }
  }
  scene::SceneNode glass;
  glass.id = id++;
  glass.bounds = {0, 0, k_width, 28};
  glass.primitive = scene::Backdrop{0, 6};
  glass.z = 9;
  s.nodes.push_back(glass);
  return s;
}

// Every frame drawn whole: the ceiling a full repaint costs.
void BM_BusyFullFrame(benchmark::State& state) {
  render::FrameRenderer renderer = render::ui_font();
  const scene::Scene scene = busy_desktop({20, 60, 110, 255});
  render::render_scene(renderer, scene);  // warm the caches
  for (auto _ : state) {
    render::render_scene(renderer, scene);
    benchmark::DoNotOptimize(renderer.frame.pixels.data());
  }
}
BENCHMARK(BM_BusyFullFrame)->Unit(benchmark::kMillisecond);

// One small change (a tile's label area, say a caret blink): the repaint
// touches a few thousand pixels, whatever lies under them.
void BM_BusySmallRepaint(benchmark::State& state) {
  render::FrameRenderer renderer = render::ui_font();
  const scene::Scene scene = busy_desktop({20, 60, 110, 255});
  render::render_scene(renderer, scene);
  const scene::IntRect damage[] = {{600, 430, 120, 24}};
  for (auto _ : state) {
    render::rasterize(renderer, scene, damage);
    benchmark::DoNotOptimize(renderer.frame.pixels.data());
  }
}
BENCHMARK(BM_BusySmallRepaint)->Unit(benchmark::kMillisecond);

void BM_CopyFrameFloor(benchmark::State& state) {
  const std::vector<uint8_t> frame(size_t{4} * k_width * k_height, 7);
  std::vector<uint8_t> out(frame.size());
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyFrameFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
