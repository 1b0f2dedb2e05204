// Checkpoint, fork and digest of a kernel whose machine holds 1 KB or 50 MB
// of file data in the same number of files. Checkpoint and fork share the
// state, so their time must not grow with the data (the adoption checks walk
// the inodes, so it does grow with the number of files); the digest reads
// every byte and does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/checkpoint.hpp"
#include "kernel/digest.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"
#include "kernel_world.hpp"

namespace {

using namespace zl;

constexpr int k_files = 50;

// A world whose machine "pc" holds `total` bytes of file data.
kernel::Kernel world_with_files(uint64_t total) {
  kernel::Kernel k = bench_support::build_kernel({"pc", "box"});
  computer::Computer& pc = *kernel::find_computer_mut(k, "pc").value();
  for (int i = 0; i < k_files; ++i) {
    if (!pc.vfs.put_file("/home/alice/data" + std::to_string(i) + ".bin",
                         bench_support::data_file(total, k_files, i), "alice", 0))
      std::abort();
  }
  return k;
}

const kernel::Kernel& world(uint64_t total) {
  static std::map<uint64_t, std::unique_ptr<kernel::Kernel>> cache;
  auto& slot = cache[total];
  if (!slot) slot = std::make_unique<kernel::Kernel>(world_with_files(total));
  return *slot;
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1024)->Arg(50 << 20)->Unit(benchmark::kMicrosecond);
}

void BM_Checkpoint(benchmark::State& state) {
  const kernel::Kernel& k = world(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    kernel::Snapshot s = kernel::checkpoint(k);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Checkpoint)->Apply(sizes);

// Checkpoint, the adoption checks, and the new kernel.
void BM_Fork(benchmark::State& state) {
  const kernel::Kernel& k = world(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    auto fork = kernel::from_checkpoint(k, kernel::checkpoint(k));
    if (!fork) std::abort();
    benchmark::DoNotOptimize(fork);
  }
}
BENCHMARK(BM_Fork)->Apply(sizes);

// A fork followed by one small file write on the big machine: the write
// copies the node map, never the contents of the other files.
void BM_ForkThenWrite(benchmark::State& state) {
  const kernel::Kernel& k = world(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    kernel::Kernel fork = kernel::from_checkpoint(k, kernel::checkpoint(k)).value();
    computer::Computer& pc = *kernel::find_computer_mut(fork, "pc").value();
    if (!pc.vfs.put_file("/home/alice/note.txt", {'h', 'i'}, "alice", 1)) std::abort();
    benchmark::DoNotOptimize(fork);
  }
}
BENCHMARK(BM_ForkThenWrite)->Apply(sizes);

void BM_Digest(benchmark::State& state) {
  const kernel::Kernel& k = world(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    auto digest = kernel::write_state_json(k);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Digest)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
