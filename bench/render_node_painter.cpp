// The general node painter over a whole 1024 x 768 frame, one primitive kind
// at a time (an opaque wallpaper fitted by the cover rule, a translucent box,
// a rotated box, a bordered rounded box, a 20-point polyline), and the node
// resources that are built afresh: a shadow mask and a backdrop sample.
#include "render/assets.hpp"
#include "render/frame_renderer.hpp"
#include "render/node_painter.hpp"
#include "render/node_resources.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

namespace r = zl::render;
namespace s = zl::scene;

constexpr uint32_t k_width = 1024;
constexpr uint32_t k_height = 768;

r::FrameRenderer make_renderer() {
  r::FrameRenderer renderer;
  renderer.frame.width = k_width;
  renderer.frame.height = k_height;
  renderer.frame.pixels.assign(size_t{4} * k_width * k_height, 200);
  return renderer;
}

s::SceneNode full_frame(s::Primitive primitive) {
  s::SceneNode node;
  node.bounds = {0, 0, k_width, k_height};
  node.primitive = std::move(primitive);
  return node;
}

void paint(benchmark::State& state, const s::SceneNode& node,
           const r::assets::AssetImage* asset = nullptr) {
  r::FrameRenderer renderer = make_renderer();
  for (auto _ : state) {
    r::paint_node(renderer, node, {0, 0, k_width, k_height}, nullptr, asset, nullptr, nullptr);
    benchmark::DoNotOptimize(renderer.frame.pixels.data());
  }
}

void BM_WallpaperCover(benchmark::State& state) {
  r::assets::AssetImage img;
  img.width = 1920;
  img.height = 1080;
  img.pixels.resize(size_t{4} * img.width * img.height);
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    img.pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7);
  }
  paint(state, full_frame(s::AssetImage{"wallpaper/bench"}), &img);
}

void BM_TranslucentBox(benchmark::State& state) {
  paint(state, full_frame(s::Box{{10, 20, 30, 128}, s::Color{1, 2, 3, 255}, 2}));
}

void BM_RotatedBox(benchmark::State& state) {
  s::SceneNode node = full_frame(s::Box{{10, 20, 30, 255}, std::nullopt, 0});
  node.transform = {1000, 100, -100, 1000, 50, 0};
  paint(state, node);
}

void BM_RoundedBox(benchmark::State& state) {
  paint(state, full_frame(s::RoundedBox{{10, 20, 30, 200}, s::Color{1, 2, 3, 255}, 2, 12}));
}

void BM_Polyline(benchmark::State& state) {
  s::Path path;
  for (int32_t i = 0; i < 20; ++i) path.points.push_back({i * 50, (i % 2) * 300 + 100});
  path.stroke = s::Color{255, 0, 0, 255};
  path.stroke_width = 3;
  paint(state, full_frame(path));
}

void BM_ShadowMask(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(r::build_shadow_mask(400, 300, 12, 24));
  }
}

void BM_BackdropSample(benchmark::State& state) {
  const r::FrameRenderer renderer = make_renderer();
  s::SceneNode node;
  node.bounds = {100, 100, 400, 300};
  const s::Backdrop backdrop{12, 20};
  node.primitive = backdrop;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r::node_backdrop_sample(renderer.frame, node, backdrop));
  }
}

BENCHMARK(BM_WallpaperCover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslucentBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackdropSample)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
