// Drawing the text of one node: a 60-character interface label and an
// 80-column terminal line. "Redraw" empties the raster cache each time but
// keeps the glyph cache, which is what a changed text costs once its glyphs
// have been seen; "cached" is a node that did not change (one map lookup).
#include "render/frame_renderer.hpp"
#include "render/text_raster.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

namespace r = zl::render;

const std::string k_label = "Quarterly report (draft 3) - revised figures, see appendix B";
const std::string k_terminal =
    "drwxr-xr-x  2 user user  4096 Dec 18 06:00 src/render/tests/glyphs_test.cpp ==> ok";

struct Node {
  const std::string& text;
  r::TextKind kind;
  uint16_t size;
  uint32_t width;
};

const Node k_nodes[] = {
    {k_label, r::TextKind::ui_text, 13, 420},
    {k_terminal, r::TextKind::text, 13, 8 * 80},
};

r::TextRasterRef draw(r::FrameRenderer& renderer, const Node& node) {
  return r::rasterize_text(renderer, node.text, node.size, node.width, 17, node.kind, false,
                           zl::scene::Lang::none, zl::scene::Typeface::deja_vu);
}

void BM_Redraw(benchmark::State& state) {
  r::FrameRenderer renderer = r::ui_font();
  const Node& node = k_nodes[state.range(0)];
  draw(renderer, node);
  for (auto _ : state) {
    renderer.text_rasters->entries.clear();
    renderer.text_rasters->bytes = 0;
    benchmark::DoNotOptimize(draw(renderer, node));
  }
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Cached(benchmark::State& state) {
  r::FrameRenderer renderer = r::ui_font();
  const Node& node = k_nodes[state.range(0)];
  draw(renderer, node);
  for (auto _ : state) benchmark::DoNotOptimize(draw(renderer, node));
}
BENCHMARK(BM_Cached)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
