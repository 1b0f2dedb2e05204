// A step after a copy of a world whose network has a long trace history:
// copy the kernel, then append one trace to the copy's network. The cost
// should not grow with the number of traces already recorded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "kernel/world.hpp"
#include "network/network.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"

namespace {

using namespace zl;

kernel::Kernel traced_world(int64_t traces) {
  protocol::WorldDefinition d;
  d.id = "bench";
  d.profiles.push_back(protocol::OsProfile{"ubuntu", "Ubuntu", "ubuntu", "", true, ""});
  protocol::ComputerDefinition pc;
  pc.id = "pc";
  pc.profile = "ubuntu";
  pc.address = "10.0.0.1";
  pc.user = "alice";
  d.computers.push_back(pc);
  auto built = kernel::build_world(d, 7, protocol::ServiceRegistry{});
  if (!built) std::abort();
  kernel::Kernel k = std::move(*built);
  network::Network& net = k.state.mut().network.mut();
  for (int64_t i = 0; i < traces; ++i) {
    net.trace(static_cast<uint64_t>(i), "pc", "srv", "http_response", std::to_string(i));
  }
  return k;
}

void BM_CopyThenTrace(benchmark::State& st) {
  const kernel::Kernel base = traced_world(st.range(0));
  for (auto _ : st) {
    kernel::Kernel copy = base;
    copy.state.mut().network.mut().trace(1, "pc", "srv", "probe", "x");
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyThenTrace)->Arg(1000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
