// Persistence of a world with sessions: snapshot, fork, export, import and
// the state hash, on the example world with eight sessions (half of them with
// desktops and home folders) and a journal of recorded steps.
#include <benchmark/benchmark.h>

#include <string>

#include "environment/core/snapshot.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"

#include "example_world.hpp"

namespace {

zl::environment::EnvironmentWorld build(int sessions, int steps) {
  auto world = bench_support::build_example_world();
  for (int i = 0; i < sessions; ++i) {
    zl::environment::EnvironmentConfig config;
    config.actor = "agent-" + std::to_string(i);
    config.machines = {"workstation", "laptop"};
    if (i % 2 == 0) config.actions = {"application.v1", "terminal.v1"};
    config.observations = {"semantic.v1"};
    if (!zl::environment::open_session(world, config)) std::abort();
  }
  for (int i = 0; i < steps; ++i) {
    zl::Json payload = zl::Json::object();
    payload["line"] = "echo step " + std::to_string(i);
    zl::environment::record_step(
        world.journal.mut(),
        zl::environment::RecordedStep{
            "session-0", {{"terminal.v1", "run", "workstation", payload}}, ""});
  }
  return world;
}

void BM_Snapshot(benchmark::State& state) {
  auto world = build(8, 64);
  for (auto _ : state) {
    auto snap = zl::environment::snapshot(world);
    benchmark::DoNotOptimize(snap);
  }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// Snapshot, then fork from it; the fork validates every session and the
// kernel checkpoint but copies no session or kernel data.
void BM_Fork(benchmark::State& state) {
  auto world = build(8, 64);
  const auto snap = zl::environment::snapshot(world);
  for (auto _ : state) {
    auto forked = zl::environment::fork(world, snap);
    if (!forked) std::abort();
    benchmark::DoNotOptimize(forked);
  }
}
BENCHMARK(BM_Fork)->Unit(benchmark::kMicrosecond);

void BM_Export(benchmark::State& state) {
  auto world = build(8, 64);
  size_t bytes = 0;
  for (auto _ : state) {
    auto text = zl::environment::export_snapshot(world);
    if (!text) std::abort();
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMicrosecond);

// Reading, the journal chain check (one SHA-256 per entry) and the restore.
void BM_Import(benchmark::State& state) {
  auto world = build(8, static_cast<int>(state.range(0)));
  const std::string text = zl::environment::export_snapshot(world).value();
  auto target = build(0, 0);
  for (auto _ : state) {
    if (!zl::environment::import_snapshot(target, text)) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Import)->Arg(0)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_StateHash(benchmark::State& state) {
  auto world = build(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    auto hash = zl::environment::state_hash(world);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_StateHash)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
