// The scene of a desktop holding 100, 1,000 and 10,000 open terminal windows:
// the cost of one scene as the window count grows. Every window lists the
// windows above it that overlap it, so the scene's own size grows with the
// square of the count once windows share a screen: stacked windows all
// overlap; tiles laid out in rows are kept on the work area and pile up too
// (the "occluders" counter gives the ids listed). The floor writes those ids
// alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/world/sessions.hpp"
#include "environment/world/step.hpp"

#include "example_world.hpp"

namespace {

struct Setup {
  zl::environment::EnvironmentWorld world;
  std::string session;
};

// The example world with the workstation showing the Ubuntu desktop.
zl::environment::EnvironmentWorld desktop_world() {
  auto definition = zl::json::read_text<zl::protocol::WorldDefinition>(bench_support::example_text());
  zl::protocol::ServiceRegistry registry;
  if (!definition || !zl::registry::build(registry)) std::abort();
  definition->metadata["desktop_themes"] = zl::Json{{"workstation", "ubuntu"}};
  auto kernel = zl::kernel::build_world(std::move(*definition), 7, registry);
  if (!kernel) std::abort();
  auto world = zl::environment::wrap_kernel(std::move(*kernel));
  world.registry = std::move(registry);
  return world;
}

// One terminal is opened through a step; the others are copies of it under
// fresh ids, which opening them one by one would give as well, only slower.
Setup build(int64_t windows, bool tiled) {
  Setup s{desktop_world(), ""};
  zl::environment::EnvironmentConfig config;
  config.actor = "bench";
  config.machines = {"workstation"};
  config.actions = {"application.v1"};
  config.observations = {"semantic.v1"};
  auto session = zl::environment::open_session(s.world, config);
  if (!session) std::abort();
  s.session = *session;
  const std::vector<zl::environment::ActionEnvelope> launch{
      {"application.v1", "launch", "workstation", zl::Json{{"kind", "terminal"}}}};
  if (!zl::environment::step(s.world, s.session, launch)) std::abort();
  auto& desktop = s.world.sessions.mut().at(s.session).machines.at("workstation").desktop;
  if (desktop.windows.size() != 1) std::abort();
  const zl::applications::Window first = desktop.windows.begin()->second;
  for (int64_t i = 1; i < windows; ++i) {
    zl::applications::Window copy = first;
    copy.id = desktop.next_id++;
    // Tiles of 40 x 30 pixels in rows of 100, each overlapping its right and
    // lower neighbours by a little; the desktop keeps them on its work area.
    if (tiled) {
      copy.frame = zl::applications::Rect{static_cast<int32_t>((i % 100) * 38),
                                          static_cast<int32_t>((i / 100) * 28), 40, 30};
    }
    desktop.stacking.push_back(copy.id);
    desktop.windows.emplace(copy.id, std::move(copy));
  }
  desktop.focused = desktop.stacking.back();
  return s;
}

void BM_SceneWithWindows(benchmark::State& state) {
  const Setup s = build(state.range(0), false);
  for (auto _ : state) {
    auto scene = zl::environment::desktop::machine_scene(s.world, s.session, 1280, 800);
    if (!scene) std::abort();
    benchmark::DoNotOptimize(scene);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneWithWindows)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_SceneWithTiledWindows(benchmark::State& state) {
  const Setup s = build(state.range(0), true);
  size_t occluders = 0;
  for (auto _ : state) {
    auto scene = zl::environment::desktop::machine_scene(s.world, s.session, 1280, 800);
    if (!scene) std::abort();
    occluders = 0;
    for (const auto& w : scene->windows) occluders += w.occluded_by.size();
    benchmark::DoNotOptimize(scene);
  }
  state.counters["occluders"] = static_cast<double>(occluders);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneWithTiledWindows)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The floor of the stacked case: the n(n-1)/2 occluder ids of the scene
// written as JSON numbers, nothing else.
void BM_OccluderIdsAlone(benchmark::State& state) {
  const uint64_t n = static_cast<uint64_t>(state.range(0));
  for (auto _ : state) {
    zl::json::Writer w;
    w.begin_array();
    for (uint64_t i = 0; i < n; ++i)
      for (uint64_t j = i + 1; j < n; ++j) w.u64(j);
    w.end_array();
    benchmark::DoNotOptimize(w.text().size());
  }
}
BENCHMARK(BM_OccluderIdsAlone)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
