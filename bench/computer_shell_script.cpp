// The shell interpreter's own cost per command: a 1,000-line script of
// builtins and a 100-stage pipeline, each beside floors measured on the same
// text in the same run (cutting it into tokens, and building its tree), so
// the figures that matter are the differences.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "computer/computer.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/runner.hpp"
#include "computer/shell/syntax.hpp"

namespace {

using zl::computer::Computer;

Computer make_machine() {
  zl::protocol::ComputerDefinition d;
  d.id = "pc1";
  d.user = "alice";
  zl::protocol::OsProfile p;
  p.family = "ubuntu";
  auto machine = Computer::create(d, p);
  if (!machine) std::abort();
  return std::move(*machine);
}

// Builtins only: assignments, ":", true, "[ ]" and test, echo to /dev/null
// and arithmetic, one per line.
const std::string& script() {
  static const std::string text = [] {
    static constexpr const char* lines[] = {
        "x=$((x + 1))",
        ":",
        "true",
        "[ $x -gt 0 ]",
        "test -n \"$x\"",
        "echo line $x > /dev/null",
        "name=value$x",
        "[ \"$name\" = value ]",
        "y=$((x * 2 % 7))",
        "echo \"$name\" $y > /dev/null",
    };
    std::string out;
    for (int i = 0; i < 1000; ++i) {
      out += lines[i % 10];
      out += '\n';
    }
    return out;
  }();
  return text;
}

const std::string& pipeline() {
  static const std::string text = [] {
    std::string out = "echo x";
    for (int i = 1; i < 100; ++i) out += " | cat";
    return out;
  }();
  return text;
}

void run_line(benchmark::State& state, const std::string& line, int64_t commands) {
  Computer machine = make_machine();
  zl::computer::OfflineKernelHost host;
  for (auto _ : state) {
    auto result = zl::shell::run_command_line(machine, line, 1000, host, 0, std::nullopt);
    if (result.exit_code != 0 || !result.stderr.empty()) {
      state.SkipWithError(result.stderr.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * commands);
}

void tokenize_only(benchmark::State& state, const std::string& line, int64_t commands) {
  for (auto _ : state) {
    auto tokens = zl::shell::tokenize(line, false);
    benchmark::DoNotOptimize(tokens);
  }
  state.SetItemsProcessed(state.iterations() * commands);
}

void tokenize_and_parse(benchmark::State& state, const std::string& line, int64_t commands) {
  for (auto _ : state) {
    auto nodes = zl::shell::parse_owned(*zl::shell::tokenize(line, false));
    benchmark::DoNotOptimize(nodes);
  }
  state.SetItemsProcessed(state.iterations() * commands);
}

void BM_Script1000Lines(benchmark::State& state) { run_line(state, script(), 1000); }
void BM_Script1000Lines_TokenizeFloor(benchmark::State& state) {
  tokenize_only(state, script(), 1000);
}
void BM_Script1000Lines_ParseFloor(benchmark::State& state) {
  tokenize_and_parse(state, script(), 1000);
}
BENCHMARK(BM_Script1000Lines);
BENCHMARK(BM_Script1000Lines_TokenizeFloor);
BENCHMARK(BM_Script1000Lines_ParseFloor);

void BM_Pipeline100Stages(benchmark::State& state) { run_line(state, pipeline(), 100); }
void BM_Pipeline100Stages_TokenizeFloor(benchmark::State& state) {
  tokenize_only(state, pipeline(), 100);
}
void BM_Pipeline100Stages_ParseFloor(benchmark::State& state) {
  tokenize_and_parse(state, pipeline(), 100);
}
// What the commands themselves cost: the same 100 calls straight to the
// dispatcher, each fed the previous one's output.
void BM_Pipeline100Stages_DispatchFloor(benchmark::State& state) {
  Computer machine = make_machine();
  zl::computer::OfflineKernelHost host;
  const std::vector<std::string> echo{"echo", "x"};
  const std::vector<std::string> cat{"cat"};
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      auto outcome = zl::shell::dispatch_command(machine, i == 0 ? echo : cat, text, 1000, host, 0);
      auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value);
      text = output ? std::move(output->stdout)
                    : std::move(std::get<zl::shell::ToolOutput>(outcome.value).stdout);
    }
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Pipeline100Stages);
BENCHMARK(BM_Pipeline100Stages_TokenizeFloor);
BENCHMARK(BM_Pipeline100Stages_ParseFloor);
BENCHMARK(BM_Pipeline100Stages_DispatchFloor);

}  // namespace

BENCHMARK_MAIN();
