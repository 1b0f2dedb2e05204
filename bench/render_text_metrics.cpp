// Measuring one 100-character line: plain Latin through the advance tables,
// and a mixed line (Hebrew, Chinese, an emoji) through the shaper. "Cold" is
// the first measure in the process, which parses the pack faces the line
// needs; "warm" is every later one. The floor is a plain loop that reads the
// same bytes and adds one table value per byte.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "render/text_metrics.hpp"

namespace {

namespace text = zl::render::text;

// 100 characters of Latin text with spaces and punctuation.
const std::string k_latin =
    "The quick brown fox jumps over the lazy dog, then naps; "
    "six boxing wizards vex a jolly quartz judge!";

// 100 characters mixing scripts that need pack faces.
const std::string k_mixed =
    "Meeting at 10:00 שלום 中文 😀 notes: abc אב 中 abc אב "
    "中 abc אב 中 abc אב 中 abc אב 中 abc אב 中 abc אב 中 abc";

void BM_MixedLineCold(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(text::measure_width(text::Typeface::deja_vu, 0, k_mixed, 14));
}
// Registered first and run once, so it is the process's first shaping call.
BENCHMARK(BM_MixedLineCold)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_MixedLineWarm(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(text::measure_width(text::Typeface::deja_vu, 0, k_mixed, 14));
}
BENCHMARK(BM_MixedLineWarm)->Unit(benchmark::kMicrosecond);

void BM_LatinLine(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(text::measure_width(text::Typeface::inter, 0, k_latin, 14));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(k_latin.size()));
}
BENCHMARK(BM_LatinLine);

void BM_LatinLineFloor(benchmark::State& state) {
  std::array<int64_t, 256> advance{};
  for (size_t i = 0; i < advance.size(); ++i) advance[i] = 400 + int64_t(i % 7);
  for (auto _ : state) {
    int64_t width = 0;
    for (const char byte : k_latin) width += advance[static_cast<uint8_t>(byte)];
    benchmark::DoNotOptimize(width);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(k_latin.size()));
}
BENCHMARK(BM_LatinLineFloor);

}  // namespace

BENCHMARK_MAIN();
