// One write after a snapshot of a machine holding 10,000 files: how long it
// takes and how much of the node table it copies.

#include <benchmark/benchmark.h>

#include <string>

#include "computer/vfs.hpp"

namespace {

using zl::computer::Bytes;
using zl::computer::Vfs;

const Vfs& ten_thousand_files() {
  static const Vfs tree = [] {
    Vfs vfs;
    for (int d = 0; d < 100; ++d) {
      const std::string dir = "/home/user/data/d" + std::to_string(d);
      (void)vfs.put_dir_all(dir, "user", 0);
      for (int f = 0; f < 100; ++f) {
        (void)vfs.put_file(dir + "/f" + std::to_string(f), Bytes(64, 'x'), "user", 0);
      }
    }
    return vfs;
  }();
  return tree;
}

void report(benchmark::State& state, const Vfs& live, const Vfs& snapshot) {
  const auto unshared = live.nodes.unshared_with(snapshot.nodes);
  state.counters["nodes"] = static_cast<double>(snapshot.nodes.size());
  state.counters["inodes_copied"] = static_cast<double>(unshared.inodes);
  state.counters["trie_nodes_copied"] = static_cast<double>(unshared.trie_nodes);
}

void BM_WriteExistingFileAfterSnapshot(benchmark::State& state) {
  const Vfs& snapshot = ten_thousand_files();
  Vfs live = snapshot;
  for (auto _ : state) {
    live = snapshot;
    auto r = live.write_file("/home/user/data/d57/f33", Bytes(64, 'y'), "user", 1);
    benchmark::DoNotOptimize(r);
  }
  report(state, live, snapshot);
}
BENCHMARK(BM_WriteExistingFileAfterSnapshot);

void BM_CreateFileAfterSnapshot(benchmark::State& state) {
  const Vfs& snapshot = ten_thousand_files();
  Vfs live = snapshot;
  for (auto _ : state) {
    live = snapshot;
    auto r = live.write_file("/home/user/data/d57/new", Bytes(64, 'y'), "user", 1);
    benchmark::DoNotOptimize(r);
  }
  report(state, live, snapshot);
}
BENCHMARK(BM_CreateFileAfterSnapshot);

void BM_SnapshotOnly(benchmark::State& state) {
  const Vfs& snapshot = ten_thousand_files();
  for (auto _ : state) {
    Vfs copy = snapshot;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SnapshotOnly);

}  // namespace

BENCHMARK_MAIN();
