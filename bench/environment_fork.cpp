// What a world's size and history cost the operations that should not care:
// the first step after a fork with little and with much file data, and after
// a long history; the state hash of an unchanged fork; render of an
// unchanged and of a changed picture; the trajectory of a long history.
// Small and large cases run side by side so their figures compare directly.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "environment/core/snapshot.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/core/trajectory.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/world/sessions.hpp"
#include "environment/world/step.hpp"
#include "example_world.hpp"
#include "kernel/files.hpp"
#include "kernel/journal.hpp"
#include "render/frame_renderer.hpp"
#include "render/render_entry.hpp"

namespace {

namespace env = zl::environment;

struct Setup {
  env::EnvironmentWorld world;
  std::string session;
};

// The example world with one terminal session on the workstation, showing
// the desktop so that it renders.
Setup build() {
  auto definition =
      zl::json::read_text<zl::protocol::WorldDefinition>(bench_support::example_text());
  zl::protocol::ServiceRegistry registry;
  if (!definition || !zl::registry::build(registry)) std::abort();
  definition->metadata["desktop_themes"] = zl::Json{{"workstation", "ubuntu"}};
  auto kernel = zl::kernel::build_world(std::move(*definition), 7, registry);
  if (!kernel) std::abort();
  Setup s{env::wrap_kernel(std::move(*kernel)), ""};
  s.world.registry = std::move(registry);
  env::EnvironmentConfig config;
  config.actor = "bench";
  config.machines = {"workstation"};
  config.actions = {"terminal.v1", "application.v1"};
  config.observations = {"semantic.v1"};
  auto session = env::open_session(s.world, config);
  if (!session) std::abort();
  s.session = *session;
  return s;
}

// `kib` KiB of file data in the workstation's home, in files of at most 1 MiB.
void add_files(Setup& s, int64_t kib) {
  const std::string home = env::new_machine_session(s.world, "workstation").desktop.home;
  constexpr int64_t k_file_kib = 1024;
  for (int64_t i = 0; kib > 0; ++i, kib -= k_file_kib) {
    const int64_t size = std::min(kib, k_file_kib) * 1024;
    std::vector<uint8_t> bytes(static_cast<size_t>(size), static_cast<uint8_t>('a' + i % 26));
    if (!zl::kernel::write_file(s.world.kernel, "workstation", "bench",
                                home + "/blob-" + std::to_string(i) + ".bin", bytes))
      std::abort();
  }
}

// `steps` recorded steps, each with the kernel record an action leaves.
void add_history(Setup& s, int64_t steps) {
  for (int64_t i = 0; i < steps; ++i) {
    zl::Json payload = zl::Json{{"command", "echo " + std::to_string(i)}};
    zl::kernel::journal_append(s.world.kernel, "agent.action", "workstation", "bench", payload);
    env::record_step(
        s.world.journal.mut(),
        env::RecordedStep{s.session, {{"terminal.v1", "execute", "workstation", payload}}, ""});
  }
}

const std::vector<env::ActionEnvelope> k_echo{
    {"terminal.v1", "execute", "workstation", zl::Json{{"command", "echo hi"}}}};

// One step in a fresh fork of the same snapshot: the fork shares everything,
// so this is the step that pays for whatever the sharing makes it copy.
void first_step_after_fork(benchmark::State& state, Setup& s) {
  const env::Snapshot snap = env::snapshot(s.world);
  for (auto _ : state) {
    state.PauseTiming();
    auto forked = env::fork(s.world, snap);
    if (!forked) std::abort();
    state.ResumeTiming();
    auto result = env::step(*forked, s.session, k_echo);
    if (!result) std::abort();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    forked = env::EnvironmentWorld{};
    state.ResumeTiming();
  }
}

void BM_FirstStepAfterForkWithFiles(benchmark::State& state) {
  Setup s = build();
  add_files(s, state.range(0));
  first_step_after_fork(state, s);
}
BENCHMARK(BM_FirstStepAfterForkWithFiles)
    ->Arg(1)
    ->Arg(10 * 1024)
    ->Arg(50 * 1024)
    ->ArgName("kib")
    ->Unit(benchmark::kMicrosecond);

void BM_FirstStepAfterForkWithHistory(benchmark::State& state) {
  Setup s = build();
  add_history(s, state.range(0));
  first_step_after_fork(state, s);
}
BENCHMARK(BM_FirstStepAfterForkWithHistory)
    ->Arg(0)
    ->Arg(100000)
    ->ArgName("steps")
    ->Unit(benchmark::kMicrosecond);

// A step then a restore of the snapshot taken before it, as a search loop does.
void BM_StepThenRestore(benchmark::State& state) {
  Setup s = build();
  add_history(s, state.range(0));
  const env::Snapshot snap = env::snapshot(s.world);
  for (auto _ : state) {
    if (!env::step(s.world, s.session, k_echo)) std::abort();
    if (!env::restore(s.world, snap)) std::abort();
  }
}
BENCHMARK(BM_StepThenRestore)->Arg(0)->Arg(100000)->ArgName("steps")->Unit(benchmark::kMicrosecond);

// The hash of a fork of a hashed world, which nothing has changed since.
void BM_StateHashUnchangedFork(benchmark::State& state) {
  Setup s = build();
  add_files(s, state.range(0));
  if (!env::state_hash(s.world)) std::abort();
  const env::Snapshot snap = env::snapshot(s.world);
  auto forked = env::fork(s.world, snap);
  if (!forked) std::abort();
  for (auto _ : state) {
    auto hash = env::state_hash(*forked);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_StateHashUnchangedFork)
    ->Arg(1)
    ->Arg(10 * 1024)
    ->ArgName("kib")
    ->Unit(benchmark::kNanosecond);

// The hash after a change to the kernel state: the whole world is digested
// again, as it must be.
void BM_StateHashChanged(benchmark::State& state) {
  Setup s = build();
  add_files(s, state.range(0));
  for (auto _ : state) {
    ++s.world.kernel.state.mut().clock.tick;
    auto hash = env::state_hash(s.world);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_StateHashChanged)
    ->Arg(1)
    ->Arg(10 * 1024)
    ->ArgName("kib")
    ->Unit(benchmark::kMicrosecond);

// Render as the module does it: the session's scene into the session's kept
// frame. (The module copies the pixels out only when the picture changed.)
struct RenderSetup {
  Setup s = build();
  zl::render::FrameRenderer renderer = zl::render::ui_font();
  zl::render::FrameTarget target;

  const std::vector<uint8_t>& render() {
    auto scene = env::desktop::machine_scene(s.world, s.session, 1024, 768);
    if (!scene || !zl::render::check_scene(*scene)) std::abort();
    zl::render::draw_frame(renderer, target, *scene);
    return target.frame.pixels;
  }
};

void BM_RenderUnchanged(benchmark::State& state) {
  RenderSetup r;
  r.render();
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.render().data());
  }
}
BENCHMARK(BM_RenderUnchanged)->Unit(benchmark::kMicrosecond);

// The same scene drawn whole every time (the kept frame forgets what it shows).
void BM_RenderFull(benchmark::State& state) {
  RenderSetup r;
  r.render();
  for (auto _ : state) {
    r.target.shown.reset();
    benchmark::DoNotOptimize(r.render().data());
  }
}
BENCHMARK(BM_RenderFull)->Unit(benchmark::kMicrosecond);

// Heap bytes a world keeps per byte written by filesystem.v1 steps (the
// file, the kernel's records and the step journal together), reported as a
// counter; the floor is 1, the file alone.
void BM_MemoryPerByteWrittenThroughSteps(benchmark::State& state) {
  constexpr size_t k_file_bytes = 1 << 20;
  constexpr int k_writes = 10;
  for (auto _ : state) {
    Setup s = build();
    env::EnvironmentConfig config;
    config.actor = "writer";
    config.machines = {"workstation"};
    config.actions = {"filesystem.v1"};
    config.observations = {"semantic.v1"};
    auto session = env::open_session(s.world, config);
    if (!session) std::abort();
    const std::string home = env::new_machine_session(s.world, "workstation").desktop.home;
    std::vector<std::vector<env::ActionEnvelope>> writes;
    for (int i = 0; i < k_writes; ++i) {
      zl::Json payload{{"path", home + "/written-" + std::to_string(i) + ".txt"},
                       {"content", std::string(k_file_bytes, static_cast<char>('a' + i))}};
      writes.push_back({{"filesystem.v1", "write", "workstation", std::move(payload)}});
    }
    const struct mallinfo2 start = mallinfo2();
    for (const auto& write : writes) {
      if (!env::step(s.world, *session, write)) std::abort();
    }
    const struct mallinfo2 end = mallinfo2();
    const double kept = static_cast<double>(end.uordblks + end.hblkhd) -
                        static_cast<double>(start.uordblks + start.hblkhd);
    state.counters["bytes_per_byte"] = kept / static_cast<double>(k_file_bytes * k_writes);
  }
}
BENCHMARK(BM_MemoryPerByteWrittenThroughSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Trajectory(benchmark::State& state) {
  Setup s = build();
  add_history(s, state.range(0));
  for (auto _ : state) {
    zl::json::Writer w;
    env::write_trajectory(w, s.world);
    benchmark::DoNotOptimize(w.text());
  }
}
BENCHMARK(BM_Trajectory)->Arg(100000)->ArgName("records")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
