// An HTTP round trip from a machine to the static site host of the intranet
// example world, through DNS, the route, the link and the scheduler, beside
// the service's own handling of the same request (the floor: what is left
// when the network and the scheduler cost nothing).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/codec.hpp"
#include "kernel/run.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"
#include "services/registry/registry.hpp"

namespace {

using namespace zl;

protocol::WorldDefinition intranet() {
  // Built in two steps: GCC 12 misreads the one-expression form as an overflow.
  std::string path = ZL_SOURCE_DIR;
  path += "/examples/intranet_world.json";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto definition = json::read_text<protocol::WorldDefinition>(text.str());
  if (!definition) std::abort();
  return std::move(*definition);
}

kernel::Kernel build() {
  protocol::ServiceRegistry registry;
  if (!registry::build(registry)) std::abort();
  auto k = kernel::build_world(intranet(), 7, std::move(registry));
  if (!k) std::abort();
  return std::move(*k);
}

protocol::HttpRequest get(const std::string& url) {
  protocol::HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

void RoundTrip(benchmark::State& state, const char* url) {
  const kernel::Kernel base = build();
  for (auto _ : state) {
    kernel::Kernel k = base;  // a fork: the same world for every round
    auto answer = kernel::request_and_wait(k, "workstation", "agent", get(url));
    if (!answer || answer->status != 200) std::abort();
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK_CAPTURE(RoundTrip, page, "http://intranet.office.test/")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RoundTrip, asset, "http://intranet.office.test/hours.txt")
    ->Unit(benchmark::kMicrosecond);

// Heap in use, large blocks served by mapping pages included.
size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Heap bytes the journal keeps per byte of a request body (the request
// record; the site answers a short refusal), reported as a counter: held
// as bytes, a body byte costs one byte, against the one byte of the body
// itself as the floor.
void JournalBytesPerBodyByte(benchmark::State& state) {
  const kernel::Kernel base = build();
  protocol::HttpRequest post = get("http://intranet.office.test/upload");
  post.method = "POST";
  post.body.assign(1 << 20, 'x');
  for (auto _ : state) {
    kernel::Kernel k = base;
    const size_t before = heap_in_use();
    auto answer = kernel::request_and_wait(k, "workstation", "agent", post);
    if (!answer) std::abort();
    const size_t after = heap_in_use();
    state.counters["bytes_per_body_byte"] =
        static_cast<double>(after - before) / static_cast<double>(post.body.size());
  }
}
BENCHMARK(JournalBytesPerBodyByte)->Iterations(1)->Unit(benchmark::kMillisecond);

void ServiceAlone(benchmark::State& state, const char* path) {
  const kernel::Kernel k = build();
  const protocol::Service& service = *k.registry.services.at("static-site");
  const Json stored = *k.state->services.at("intranet").state;
  protocol::ServiceContext context{"agent", "workstation", "intranet", 0, 7};
  for (auto _ : state) {
    Json site = stored;
    auto answer = service.handle(site, context, get(path));
    if (!answer || answer->status != 200) std::abort();
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK_CAPTURE(ServiceAlone, page, "/")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ServiceAlone, asset, "/hours.txt")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
