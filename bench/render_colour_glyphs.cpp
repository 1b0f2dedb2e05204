// Colour emoji: painting one glyph from its paint graph (a cache miss, paid
// once per glyph and size) and blending a cached bitmap into a text raster
// (every later use).
#include "render/colour_cache.hpp"
#include "render/text_raster.hpp"

#include <benchmark/benchmark.h>

namespace {

namespace colr = zl::render::colr;

uint16_t grinning_face() {
  return colr::place_cluster_glyphs("\xF0\x9F\x98\x80", 16).glyphs.at(0).glyph;
}

void paint_miss(benchmark::State& state) {
  const uint16_t glyph = grinning_face();
  const auto size = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(colr::make_colour_glyph(colr::emoji_face(), glyph, size));
  }
}
BENCHMARK(paint_miss)->Arg(16)->Arg(32)->Arg(128);

void blend_cached(benchmark::State& state) {
  zl::render::ColourGlyphCache cache;
  const auto bitmap = colr::colour_glyph(cache, colr::emoji_face(), grinning_face(), 32);
  zl::render::TextRaster raster;
  raster.width = 64;
  raster.height = 48;
  for (auto _ : state) {
    colr::blend_colour_glyph(*bitmap, raster, 640, 0, 36);
    benchmark::DoNotOptimize(raster.colour.data());
  }
}
BENCHMARK(blend_cached);

}  // namespace

BENCHMARK_MAIN();
