// A 100-action terminal batch through the step loop, the same commands run
// straight through the action interpreter (the difference is the step's own
// overhead), a batch the grant check refuses whole (overhead alone), and an
// observation.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "environment/actions/interpreter.hpp"
#include "environment/core/world.hpp"
#include "environment/world/observation.hpp"
#include "environment/world/sessions.hpp"
#include "environment/world/step.hpp"

#include "example_world.hpp"

namespace {

struct Setup {
  zl::environment::EnvironmentWorld world;
  std::string session;
};

Setup build() {
  Setup s{bench_support::build_example_world(), ""};
  zl::environment::EnvironmentConfig config;
  config.actor = "bench";
  config.machines = {"workstation", "laptop"};
  config.actions = {"terminal.v1", "filesystem.v1", "http.v1"};
  config.observations = {"terminal.v1", "filesystem.v1", "browser.v1", "semantic.v1"};
  auto session = zl::environment::open_session(s.world, config);
  if (!session) std::abort();
  s.session = *session;
  return s;
}

// The journals grow with every step; a fresh world every few batches keeps
// the figure about the step rather than about an ever longer history.
void refresh_every(benchmark::State& state, Setup& s, int64_t& done) {
  if (++done % 32 != 0) return;
  state.PauseTiming();
  s = build();
  state.ResumeTiming();
}

std::vector<zl::environment::ActionEnvelope> batch(const char* family) {
  std::vector<zl::environment::ActionEnvelope> actions;
  for (int i = 0; i < 100; ++i)
    actions.push_back(
        {family, "execute", "workstation", zl::Json{{"command", "echo " + std::to_string(i)}}});
  return actions;
}

void BM_Step100Terminal(benchmark::State& state) {
  Setup s = build();
  const auto actions = batch("terminal.v1");
  int64_t done = 0;
  for (auto _ : state) {
    refresh_every(state, s, done);
    auto result = zl::environment::step(s.world, s.session, actions);
    if (!result) std::abort();
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Step100Terminal)->Unit(benchmark::kMicrosecond);

// The commands alone, without grants, digests, window bookkeeping, journal
// records, the recorded step or the observation.
void BM_Run100TerminalActionsOnly(benchmark::State& state) {
  Setup s = build();
  const auto actions = batch("terminal.v1");
  int64_t done = 0;
  for (auto _ : state) {
    refresh_every(state, s, done);
    const zl::environment::SessionContext run{s.world, s.session, "bench"};
    for (const auto& action : actions) {
      auto value = zl::environment::actions::run_action(run, action);
      if (!value) std::abort();
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_Run100TerminalActionsOnly)->Unit(benchmark::kMicrosecond);

// Every action refused by the grant check: what is left is the step's own work.
void BM_Step100Refused(benchmark::State& state) {
  Setup s = build();
  const auto actions = batch("keyboard.v1");
  int64_t done = 0;
  for (auto _ : state) {
    refresh_every(state, s, done);
    auto result = zl::environment::step(s.world, s.session, actions);
    if (!result) std::abort();
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Step100Refused)->Unit(benchmark::kMicrosecond);

void BM_Observe(benchmark::State& state) {
  Setup s = build();
  if (!zl::environment::step(s.world, s.session, batch("terminal.v1"))) std::abort();
  for (auto _ : state) {
    auto observation = zl::environment::observe(s.world, s.session);
    if (!observation) std::abort();
    benchmark::DoNotOptimize(observation);
  }
}
BENCHMARK(BM_Observe)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
