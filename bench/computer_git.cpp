// git status and git commit in a working tree of 10,000 files, beside floors
// measured on the same tree in the same run: a plain recursive walk that
// reads every directory and every file (what any snapshot of the tree must
// do), and one read, parse and write of the repository's state file (what
// every subcommand must do with the record).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/git/repository.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

// 100 directories of 100 files of 64 bytes below /r.
constexpr int k_dirs = 100;
constexpr int k_files = 100;

std::string run_git(Computer& m, std::vector<std::string> args) {
  zl::computer::OfflineKernelHost host;
  args.insert(args.begin(), "git");
  auto outcome = zl::shell::dispatch_command(m, args, "", 1000, host, 0);
  if (auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value)) {
    return std::move(output->stdout);
  }
  const auto& tool = std::get<zl::shell::ToolOutput>(outcome.value);
  if (tool.exit_code != 0) std::abort();
  return tool.stdout;
}

// The tree, staged and committed once: a clean repository.
const Computer& base() {
  static const Computer computer = [] {
    std::optional<Computer> made = zl::bench::plain_machine();
    if (!made->vfs.put_dir_all("/r", "alice", 0)) std::abort();
    uint64_t seed = 42;
    for (int d = 0; d < k_dirs; ++d) {
      const std::string dir = "/r/d" + std::to_string(d);
      if (!made->vfs.put_dir_all(dir, "alice", 0)) std::abort();
      for (int f = 0; f < k_files; ++f) {
        zl::computer::Bytes bytes(64);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>('a' + zl::bench::next_random(seed) % 26);
        if (!made->vfs.put_file(dir + "/f" + std::to_string(f), bytes, "alice", 0)) std::abort();
      }
    }
    made->cwd = "/r";
    run_git(*made, {"init"});
    run_git(*made, {"add", "-A"});
    run_git(*made, {"commit", "-m", "base"});
    return std::move(*made);
  }();
  return computer;
}

size_t floor_read(const Computer& m, const std::string& path) {
  const auto meta = m.vfs.metadata(path, false);
  if (!meta) return 0;
  if (!meta->is_dir) {
    const auto bytes = m.vfs.read_file(path);
    return bytes ? bytes->size() : 0;
  }
  const auto names = m.vfs.read_dir(path);
  if (!names) return 0;
  size_t total = 0;
  for (const std::string& name : *names) total += floor_read(m, path + "/" + name);
  return total;
}

void BM_GitStatus(benchmark::State& state) {
  Computer m = base();
  if (run_git(m, {"status"}) != "On branch main\n") {
    state.SkipWithError("the base repository is not clean");
    return;
  }
  for (auto _ : state) {
    std::string out = run_git(m, {"status"});
    benchmark::DoNotOptimize(out);
  }
  state.counters["files"] = k_dirs * k_files;
}

// One changed file committed with -a, from the same one-commit repository
// each time (history would otherwise grow by a full tree per iteration).
void BM_GitCommit(benchmark::State& state) {
  uint64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Computer m = base();
    const std::string text = "change " + std::to_string(++round);
    if (!m.vfs.put_file("/r/d7/f7", zl::computer::Bytes(text.begin(), text.end()), "alice", 0)) {
      std::abort();
    }
    state.ResumeTiming();
    std::string out = run_git(m, {"commit", "-am", "one more"});
    benchmark::DoNotOptimize(out);
  }
}

void BM_Floor_ReadEveryFile(benchmark::State& state) {
  const Computer& m = base();
  for (auto _ : state) benchmark::DoNotOptimize(floor_read(m, "/r"));
}

void BM_Floor_StateFileRoundTrip(benchmark::State& state) {
  const Computer& m = base();
  for (auto _ : state) {
    const auto bytes = m.vfs.read_file("/r/.git/state.json");
    auto repository = zl::git::load_repository(std::span<const uint8_t>(*bytes));
    if (!repository) std::abort();
    std::string text = zl::git::write_repository(*repository);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_GitStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_ReadEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_StateFileRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
