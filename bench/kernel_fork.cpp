// The first change after a fork, small and large worlds side by side: files
// written through the kernel (so the journal holds them too) of 1 KB, 10 MB
// and 50 MB in all, and a journal of 100,000 records. The first write or
// append after a fork should cost about the same in each. Also the digest
// of an unchanged fork and of a fork after one small write, and the memory
// the kernel keeps per byte written.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/checkpoint.hpp"
#include "kernel/digest.hpp"
#include "kernel/files.hpp"
#include "kernel/journal.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"
#include "kernel_world.hpp"

namespace {

using namespace zl;

constexpr int k_files = 50;
constexpr int64_t k_records = 100000;

kernel::Kernel empty_world() { return bench_support::build_kernel({"pc"}); }

void write_files(kernel::Kernel& k, uint64_t total) {
  for (int i = 0; i < k_files; ++i) {
    if (!kernel::write_file(k, "pc", "agent", "/home/alice/data" + std::to_string(i) + ".bin",
                            bench_support::data_file(total, k_files, i)))
      std::abort();
  }
}

// Arguments: total file bytes, or -1 for the long journal.
kernel::Kernel make_world(int64_t arg) {
  kernel::Kernel k = empty_world();
  if (arg >= 0) {
    write_files(k, static_cast<uint64_t>(arg));
  } else {
    for (int64_t i = 0; i < k_records; ++i)
      kernel::journal_append(k, "bench.tick", std::string("pc"), std::nullopt, Json(i));
  }
  return k;
}

const kernel::Kernel& world(int64_t arg) {
  static std::map<int64_t, std::unique_ptr<kernel::Kernel>> cache;
  auto& slot = cache[arg];
  if (!slot) slot = std::make_unique<kernel::Kernel>(make_world(arg));
  return *slot;
}

void worlds(benchmark::internal::Benchmark* b) {
  b->Arg(1024)->Arg(10 << 20)->Arg(50 << 20)->Arg(-1)->Unit(benchmark::kMicrosecond);
}

kernel::Kernel fork_of(const kernel::Kernel& k) {
  auto fork = kernel::from_checkpoint(k, kernel::checkpoint(k));
  if (!fork) std::abort();
  return std::move(*fork);
}

// The fork is made outside the timing; the first journalled write into it
// is what is timed.
void BM_FirstWriteAfterFork(benchmark::State& state) {
  const kernel::Kernel& k = world(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    kernel::Kernel fork = fork_of(k);
    state.ResumeTiming();
    if (!kernel::write_file(fork, "pc", "agent", "/home/alice/note.txt", {'h', 'i'})) std::abort();
    state.PauseTiming();
    fork = kernel::Kernel();  // freeing is not the write's cost
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstWriteAfterFork)->Apply(worlds);

void BM_FirstAppendAfterFork(benchmark::State& state) {
  const kernel::Kernel& k = world(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    kernel::Kernel fork = fork_of(k);
    state.ResumeTiming();
    kernel::journal_append(fork, "bench.note", std::nullopt, std::nullopt, Json("x"));
    state.PauseTiming();
    fork = kernel::Kernel();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstAppendAfterFork)->Apply(worlds);

// A fork of a digested world answers with the remembered digest.
void BM_DigestOfUnchangedFork(benchmark::State& state) {
  const kernel::Kernel& k = world(state.range(0));
  if (!kernel::write_state_json(k)) std::abort();
  const kernel::Kernel fork = fork_of(k);
  for (auto _ : state) {
    auto digest = kernel::write_state_json(fork);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_DigestOfUnchangedFork)->Apply(worlds);

void BM_DigestAfterSmallWrite(benchmark::State& state) {
  const kernel::Kernel& k = world(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    kernel::Kernel fork = fork_of(k);
    if (!kernel::write_file(fork, "pc", "agent", "/home/alice/note.txt", {'h', 'i'})) std::abort();
    state.ResumeTiming();
    auto digest = kernel::write_state_json(fork);
    benchmark::DoNotOptimize(digest);
    state.PauseTiming();
    fork = kernel::Kernel();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DigestAfterSmallWrite)->Apply(worlds);

// Heap in use, large blocks served by mapping pages included.
size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Heap bytes the kernel keeps per byte written through it (file contents and
// journal together), reported as a counter; the floor is 1, the file alone.
void BM_MemoryPerByteWritten(benchmark::State& state) {
  const uint64_t total = 10 << 20;
  for (auto _ : state) {
    kernel::Kernel k = empty_world();
    const size_t before = heap_in_use();
    write_files(k, total);
    const size_t after = heap_in_use();
    state.counters["bytes_per_byte"] =
        static_cast<double>(after - before) / static_cast<double>(total);
  }
}
BENCHMARK(BM_MemoryPerByteWritten)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
