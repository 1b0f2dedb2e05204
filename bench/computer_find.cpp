// find over a tree of 100,000 nodes beside a floor measured on the same
// tree in the same run: a plain recursive walk of the file system that reads
// every directory and stats every entry, building the same listing as
// `find /t`. The command's output is checked against the floor's first.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

// 100 directories of 10 subdirectories of 99 files, plus the directories:
// 100 + 1,000 + 99,000 = 100,100 nodes below /t.
constexpr int k_top = 100;
constexpr int k_sub = 10;
constexpr int k_files = 99;

Computer& machine() {
  static Computer computer = [] {
    std::optional<Computer> made = zl::bench::plain_machine();
    if (!made) std::abort();
    const zl::computer::Bytes bytes{'x'};
    for (int a = 0; a < k_top; ++a) {
      for (int b = 0; b < k_sub; ++b) {
        const std::string dir = "/t/d" + std::to_string(a) + "/s" + std::to_string(b);
        if (!made->vfs.put_dir_all(dir, "alice", 0)) std::abort();
        for (int f = 0; f < k_files; ++f) {
          if (!made->vfs.put_file(dir + "/f" + std::to_string(f), bytes, "alice", 0)) std::abort();
        }
      }
    }
    return std::move(*made);
  }();
  return computer;
}

void plain_walk(const Computer& m, const std::string& path, std::string& out) {
  const auto meta = m.vfs.metadata(path, false);
  if (!meta) return;
  out.append(path).push_back('\n');
  if (!meta->is_dir) return;
  const auto names = m.vfs.read_dir(path);
  if (!names) return;
  for (const std::string& name : *names) plain_walk(m, path + "/" + name, out);
}

std::string floor_listing() {
  std::string out;
  plain_walk(machine(), "/t", out);
  return out;
}

std::string run_find(const std::vector<std::string>& args) {
  zl::computer::OfflineKernelHost host;
  auto outcome = zl::shell::dispatch_command(machine(), args, "", 1000, host, 0);
  if (auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value)) {
    return std::move(output->stdout);
  }
  std::abort();
}

void BM_FindAll(benchmark::State& state) {
  const std::vector<std::string> args{"find", "/t"};
  const std::string expected = floor_listing();
  if (run_find(args) != expected) {
    state.SkipWithError("find's output differs from the plain walk's");
    return;
  }
  for (auto _ : state) {
    std::string out = run_find(args);
    benchmark::DoNotOptimize(out);
  }
  state.counters["nodes"] = static_cast<double>(std::count(expected.begin(), expected.end(), '\n'));
}

void BM_FindName(benchmark::State& state) {
  const std::vector<std::string> args{"find", "/t", "-name", "f7", "-type", "f"};
  for (auto _ : state) {
    std::string out = run_find(args);
    benchmark::DoNotOptimize(out);
  }
}

void BM_FindAll_PlainWalkFloor(benchmark::State& state) {
  machine();
  for (auto _ : state) {
    std::string out = floor_listing();
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAll_PlainWalkFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
