// Laying out text: one mixed-script line shaped with glyphs, a mixed
// paragraph wrapped to a narrow width, an 80-column terminal line laid out as
// a grid, and column counts of plain and of wide text.
#include "render/line_break.hpp"
#include "render/shaping.hpp"
#include "render/terminal_grid.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

namespace text = zl::render::text;
namespace terminal = zl::render::terminal;

const std::string k_mixed = "Meeting at 10:00 שלום 中文 😀 notes: abc אב 中 abc אב "
                            "中 abc אב 中 abc אב 中 abc אב 中 abc אב 中 abc אב 中 abc";

const std::string k_plain_80(80, 'x');

std::string terminal_line() {
  std::string s = "$ ls 目录 שלום 👍🏽 ";
  while (text::display_width(s) < 78) s += "ab ";
  return s;
}

void BM_ShapeMixedLine(benchmark::State& state) {
  const auto key = text::style_key(text::Typeface::deja_vu, 0, 14, k_mixed);
  for (auto _ : state) benchmark::DoNotOptimize(text::shape_line(key, k_mixed, true));
}
BENCHMARK(BM_ShapeMixedLine);

void BM_WrapMixedParagraph(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(text::wrap_text(text::Typeface::deja_vu, 0, k_mixed, 14, 120, true));
}
BENCHMARK(BM_WrapMixedParagraph);

void BM_TerminalGridLine(benchmark::State& state) {
  const std::string line = terminal_line();
  for (auto _ : state) benchmark::DoNotOptimize(terminal::layout_grid(line, 14));
}
BENCHMARK(BM_TerminalGridLine);

void BM_DisplayWidthPlain80(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::display_width(k_plain_80));
}
BENCHMARK(BM_DisplayWidthPlain80);

void BM_DisplayWidthTerminalLine(benchmark::State& state) {
  const std::string line = terminal_line();
  for (auto _ : state) benchmark::DoNotOptimize(text::display_width(line));
}
BENCHMARK(BM_DisplayWidthTerminalLine);

}  // namespace

BENCHMARK_MAIN();
