// World construction of the example world: definition read, registry, kernel
// build and the environment wrapper, as World() does it; and a snapshot.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/codec.hpp"
#include "environment/environment.hpp"
#include "environment/snapshot.hpp"
#include "environment/state_hash.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "services/registry/registry.hpp"

namespace {

const std::string& example_text() {
  static const std::string text = [] {
    std::ifstream in(std::string(ZL_SOURCE_DIR) + "/examples/office_world.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

zl::environment::EnvironmentWorld build() {
  auto definition = zl::json::read_text<zl::protocol::WorldDefinition>(example_text());
  zl::protocol::ServiceRegistry registry;
  if (!definition || !zl::registry::build(registry)) std::abort();
  auto kernel = zl::kernel::build_world(std::move(*definition), 7, registry);
  if (!kernel) std::abort();
  auto world = zl::environment::wrap_kernel(std::move(*kernel));
  world.registry = std::move(registry);
  return world;
}

void BM_BuildExampleWorld(benchmark::State& state) {
  for (auto _ : state) {
    auto world = build();
    benchmark::DoNotOptimize(world);
  }
}
BENCHMARK(BM_BuildExampleWorld)->Unit(benchmark::kMicrosecond);

void BM_SnapshotExampleWorld(benchmark::State& state) {
  auto world = build();
  for (auto _ : state) {
    auto snap = zl::environment::snapshot(world);
    benchmark::DoNotOptimize(snap);
  }
}
BENCHMARK(BM_SnapshotExampleWorld)->Unit(benchmark::kMicrosecond);

void BM_StateHashExampleWorld(benchmark::State& state) {
  auto world = build();
  for (auto _ : state) {
    auto hash = zl::environment::state_hash(world);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_StateHashExampleWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
