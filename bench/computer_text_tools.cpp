// The text tools on large inputs, each beside a floor measured on the same
// data in the same run: sort of a million short lines beside std::sort of
// the same lines, and wc over 100 MB beside one plain pass over the buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

Computer make_machine() { return zl::bench::plain_machine(); }

// One million lines of 4 to 12 lower-case letters, a fixed pseudo-random
// sequence.
const std::string& short_lines() {
  static const std::string text = [] {
    std::string out;
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 1'000'000; ++i) {
      const uint64_t length = 4 + zl::bench::next_random(x) % 9;
      for (uint64_t k = 0; k < length; ++k) out += static_cast<char>('a' + zl::bench::next_random(x) % 26);
      out += '\n';
    }
    return out;
  }();
  return text;
}

// 100 MB of words and lines, shaped like prose.
const std::string& hundred_megabytes() {
  static const std::string text = [] {
    std::string out;
    out.reserve(100'000'000);
    uint64_t x = 0x243F6A8885A308D3ULL;
    while (out.size() < 100'000'000 - 16) {
      const uint64_t length = 1 + zl::bench::next_random(x) % 10;
      for (uint64_t k = 0; k < length; ++k) out += static_cast<char>('a' + zl::bench::next_random(x) % 26);
      out += zl::bench::next_random(x) % 12 == 0 ? '\n' : ' ';
    }
    out += '\n';
    return out;
  }();
  return text;
}

std::string run_tool(Computer& machine, zl::computer::OfflineKernelHost& host,
                     const std::vector<std::string>& args, std::string_view stdin) {
  auto outcome = zl::shell::dispatch_command(machine, args, stdin, 1000, host, 0);
  if (auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value)) {
    return std::move(output->stdout);
  }
  auto& finished = std::get<zl::shell::ToolOutput>(outcome.value);
  if (finished.exit_code != 0) std::abort();
  return std::move(finished.stdout);
}

void sort_tool(benchmark::State& state, std::vector<std::string> args) {
  Computer machine = make_machine();
  zl::computer::OfflineKernelHost host;
  const std::string& input = short_lines();
  for (auto _ : state) {
    std::string out = run_tool(machine, host, args, input);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

void BM_Sort1MLines(benchmark::State& state) { sort_tool(state, {"sort"}); }
// The same lines through the keyed path: a key with case folding.
void BM_Sort1MLines_FoldedKey(benchmark::State& state) { sort_tool(state, {"sort", "-k1f"}); }
// The floor: the lines already cut, sorted by std::sort as byte strings.
void BM_Sort1MLines_StdSortFloor(benchmark::State& state) {
  std::vector<std::string_view> lines;
  const std::string& input = short_lines();
  for (size_t start = 0; start < input.size();) {
    const size_t end = input.find('\n', start);
    lines.push_back(std::string_view(input).substr(start, end - start));
    start = end + 1;
  }
  for (auto _ : state) {
    std::vector<std::string_view> copy = lines;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_Sort1MLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort1MLines_FoldedKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort1MLines_StdSortFloor)->Unit(benchmark::kMillisecond);

void BM_Wc100MB(benchmark::State& state) {
  Computer machine = make_machine();
  zl::computer::OfflineKernelHost host;
  const std::string& input = hundred_megabytes();
  const std::vector<std::string> args{"wc"};
  for (auto _ : state) {
    std::string out = run_tool(machine, host, args, input);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
// The floor: one plain pass over the same buffer, counting its line feeds.
void BM_Wc100MB_ReadFloor(benchmark::State& state) {
  const std::string& input = hundred_megabytes();
  for (auto _ : state) {
    const auto lines = std::count(input.begin(), input.end(), '\n');
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_Wc100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wc100MB_ReadFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
