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

namespace {

using namespace zl;

constexpr int k_files = 50;

protocol::WorldDefinition definition() {
  protocol::WorldDefinition d;
  d.id = "bench";
  d.profiles.push_back(protocol::OsProfile{"ubuntu", "Ubuntu", "ubuntu", "", true, ""});
  protocol::ComputerDefinition pc;
  pc.id = "pc";
  pc.profile = "ubuntu";
  pc.address = "10.0.0.1";
  pc.user = "alice";
  d.computers.push_back(pc);
  protocol::ComputerDefinition box = pc;
  box.id = "box";
  box.address = "10.0.0.2";
  d.computers.push_back(box);
  return d;
}

// A world whose machine "pc" holds `total` bytes of file data.
kernel::Kernel world_with_files(uint64_t total) {
  auto built = kernel::build_world(definition(), 7, protocol::ServiceRegistry{});
  if (!built) std::abort();
  kernel::Kernel k = std::move(*built);
  computer::Computer& pc = *kernel::find_computer_mut(k, "pc").value();
  for (int i = 0; i < k_files; ++i) {
    const uint64_t size = total / k_files + (i < static_cast<int>(total % k_files) ? 1 : 0);
    std::vector<uint8_t> bytes(size);
    for (uint64_t j = 0; j < size; ++j) bytes[j] = static_cast<uint8_t>((j * 31 + i) & 0xff);
    if (!pc.vfs.put_file("/home/alice/data" + std::to_string(i) + ".bin", std::move(bytes), "alice",
                         0))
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
