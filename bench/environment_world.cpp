// World construction of the example world: definition read, registry, kernel
// build and the environment wrapper, as World() does it; and a snapshot.
#include <benchmark/benchmark.h>

#include <string>

#include "environment/core/snapshot.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/core/world.hpp"

#include "example_world.hpp"

namespace {

void BM_BuildExampleWorld(benchmark::State& state) {
  for (auto _ : state) {
    auto world = bench_support::build_example_world();
    benchmark::DoNotOptimize(world);
  }
}
BENCHMARK(BM_BuildExampleWorld)->Unit(benchmark::kMicrosecond);

void BM_SnapshotExampleWorld(benchmark::State& state) {
  auto world = bench_support::build_example_world();
  for (auto _ : state) {
    auto snap = zl::environment::snapshot(world);
    benchmark::DoNotOptimize(snap);
  }
}
BENCHMARK(BM_SnapshotExampleWorld)->Unit(benchmark::kMicrosecond);

void BM_StateHashExampleWorld(benchmark::State& state) {
  auto world = bench_support::build_example_world();
  for (auto _ : state) {
    auto hash = zl::environment::state_hash(world);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_StateHashExampleWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
