// awk summing the second column of 1,000,000 lines, beside a plain C++ loop
// that parses the same column of the same bytes. The command's answer is
// checked against the loop's before timing.
//
// A run of the command is bounded to 2,000,000 evaluation steps, which a
// million records of this program exceed; the benchmark therefore drives
// the interpreter itself with a larger step budget, through the same parse,
// record loop and evaluator that the command uses.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bench/computer_bench.hpp"
#include "computer/awk/parser.hpp"
#include "computer/awk/runner.hpp"
#include "computer/awk/state.hpp"

namespace {

constexpr int k_lines = 1'000'000;

// "name value" lines: a word and an integer below 100000.
const std::string& text() {
  static const std::string out = [] {
    static constexpr std::string_view k_words[] = {"river",  "stone", "lantern", "meadow",
                                                   "copper", "quill", "ember",   "marble"};
    std::string s;
    s.reserve(static_cast<size_t>(k_lines) * 16);
    uint64_t x = 0x2545F4914F6CDD1DULL;
    for (int line = 0; line < k_lines; ++line) {
      s += k_words[zl::bench::next_random(x) % std::size(k_words)];
      s += ' ';
      s += std::to_string(zl::bench::next_random(x) % 100000);
      s += '\n';
    }
    return s;
  }();
  return out;
}

std::string run_awk() {
  auto program = zl::awk::parse_program_text("{s+=$2} END{print s}");
  if (!program) std::abort();
  zl::awk::AwkInterpreter in(std::move(*program));
  zl::awk::define_special_variables(in, {});
  static const auto input = std::make_shared<const std::string>(text());
  in.stdin_text = input;
  in.step_limit = uint64_t{100} * k_lines;
  if (!zl::awk::run_program(in)) std::abort();
  return std::move(in.stdout);
}

// The floor: the second column of each line parsed and added up.
std::string sum_loop() {
  const std::string_view t = text();
  double sum = 0;
  size_t at = 0;
  while (at < t.size()) {
    const size_t end = t.find('\n', at);
    const std::string_view line = t.substr(at, end - at);
    const size_t blank = line.find(' ');
    double value = 0;
    std::from_chars(line.data() + blank + 1, line.data() + line.size(), value);
    sum += value;
    at = end + 1;
  }
  return std::to_string(static_cast<uint64_t>(sum)) + "\n";
}

void BM_AwkColumnSum(benchmark::State& state) {
  if (run_awk() != sum_loop()) {
    state.SkipWithError("awk's sum differs from the loop's");
    return;
  }
  for (auto _ : state) {
    std::string out = run_awk();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * k_lines);
}

void BM_AwkColumnSum_LoopFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::string out = sum_loop();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * k_lines);
}

BENCHMARK(BM_AwkColumnSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AwkColumnSum_LoopFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
