// sed's global substitution over a 10 MB text file, beside a plain C++ loop
// that replaces every occurrence of the same word in the same bytes. The
// command's output is checked against the loop's before timing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

constexpr std::string_view k_path = "/home/alice/words.txt";
constexpr int k_lines = 200'000;
constexpr std::string_view k_from = "stone";
constexpr std::string_view k_to = "pebble";

// 200,000 lines of about 50 bytes drawn from a small vocabulary, so the
// replaced word occurs on most lines.
const std::string& text() {
  static const std::string out = [] {
    static constexpr std::string_view k_words[] = {
        "river",  "stone",   "lantern", "meadow",  "copper",  "whistle", "harbor", "quill",
        "wort",   "ember",   "thistle", "marble",  "orchard", "signal",  "velvet", "cinder",
        "falcon", "granite", "hollow",  "juniper", "kettle",  "linen",   "mosaic", "nutmeg"};
    std::string s;
    s.reserve(10'500'000);
    uint64_t x = 0x2545F4914F6CDD1DULL;
    for (int line = 0; line < k_lines; ++line) {
      const size_t start = s.size();
      while (s.size() - start < 48) {
        if (s.size() != start) s += ' ';
        s += k_words[zl::bench::next_random(x) % std::size(k_words)];
      }
      s += '\n';
    }
    return s;
  }();
  return out;
}

Computer& machine() {
  static Computer computer = [] {
    std::optional<Computer> made = zl::bench::plain_machine();
    const std::string& t = text();
    const zl::computer::Bytes bytes(t.begin(), t.end());
    if (!made || !made->vfs.put_file(k_path, bytes, "alice", 0)) std::abort();
    return std::move(*made);
  }();
  return computer;
}

std::string run_sed(const std::vector<std::string>& args) {
  zl::computer::OfflineKernelHost host;
  auto outcome = zl::shell::dispatch_command(machine(), args, "", 1000, host, 0);
  if (auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value)) {
    return std::move(output->stdout);
  }
  std::abort();  // sed failed
}

// The floor: every occurrence replaced by a substring search over the buffer.
std::string replace_loop() {
  const std::string_view t = text();
  std::string out;
  out.reserve(t.size() + t.size() / 8);
  size_t pos = 0;
  while (true) {
    const size_t hit = t.find(k_from, pos);
    if (hit == std::string_view::npos) break;
    out.append(t.substr(pos, hit - pos)).append(k_to);
    pos = hit + k_from.size();
  }
  out.append(t.substr(pos));
  return out;
}

void BM_SedGlobalSubstitution(benchmark::State& state) {
  const std::vector<std::string> args = {
      "sed", "s/" + std::string(k_from) + "/" + std::string(k_to) + "/g", std::string(k_path)};
  if (run_sed(args) != replace_loop()) {
    state.SkipWithError("sed's output differs from the replace loop's");
    return;
  }
  for (auto _ : state) {
    std::string out = run_sed(args);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

void BM_SedGlobalSubstitution_ReplaceLoopFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::string out = replace_loop();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

BENCHMARK(BM_SedGlobalSubstitution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SedGlobalSubstitution_ReplaceLoopFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
