// Deflate (default level) and inflate throughput on 10 MB of text-like and
// 10 MB of random bytes, beside a memcpy of the same buffer. Each result
// carries its MB/s and how many times slower than memcpy it is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "zlib/zlib.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t k_size = 10u << 20;

Bytes random_data() {
  Bytes out(k_size);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (auto& b : out) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    b = uint8_t((x * 0x2545F4914F6CDD1Dull) >> 56);
  }
  return out;
}

// Words of a small vocabulary in a pseudo-random order, with numbers mixed
// in: compresses about as well as ordinary prose.
Bytes text_data() {
  static const char* const words[] = {
      "the ",    "machine ", "sends ",   "a ",     "packet ",  "to ",         "every ",  "node ",
      "on ",     "the ",     "lattice ", "while ", "its ",     "clock ",      "ticks ",  "and ",
      "files ",  "are ",     "written ", "into ",  "memory. ", "Meanwhile, ", "agents ", "browse ",
      "pages, ", "compile ", "scripts ", "and ",   "archive ", "their ",      "work.\n", "It "};
  Bytes out;
  out.reserve(k_size + 32);
  uint64_t x = 42;
  while (out.size() < k_size) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    std::string_view w = words[(x >> 33) % std::size(words)];
    out.insert(out.end(), w.begin(), w.end());
    if ((x >> 20) % 17 == 0) {
      auto n = std::to_string((x >> 40) % 100000);
      out.insert(out.end(), n.begin(), n.end());
      out.push_back(' ');
    }
  }
  out.resize(k_size);
  return out;
}

const Bytes& data(int kind) {
  static const Bytes text = text_data();
  static const Bytes random = random_data();
  return kind == 0 ? text : random;
}

const Bytes& compressed(int kind) {
  static const Bytes packed[2] = {
      [] {
        auto s = zl::zlib::deflate_init2(6, 15, 8, zl::zlib::Strategy::Default, false);
        return zl::zlib::deflate(*s, data(0), zl::zlib::k_unlimited, zl::zlib::Flush::Finish)
            ->bytes;
      }(),
      [] {
        auto s = zl::zlib::deflate_init2(6, 15, 8, zl::zlib::Strategy::Default, false);
        return zl::zlib::deflate(*s, data(1), zl::zlib::k_unlimited, zl::zlib::Flush::Finish)
            ->bytes;
      }(),
  };
  return packed[kind];
}

using Clock = std::chrono::steady_clock;

// Bytes per second of a plain memcpy of the buffer (best of several runs).
double memcpy_rate(int kind) {
  static double rates[2] = {0, 0};
  if (rates[kind] == 0) {
    const Bytes& in = data(kind);
    Bytes out(in.size());
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
      auto t0 = Clock::now();
      std::memcpy(out.data(), in.data(), in.size());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    rates[kind] = double(in.size()) / best;
  }
  return rates[kind];
}

template <class F>
void measure(benchmark::State& state, int kind, F&& work) {
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    work();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  double rate = double(k_size) * double(state.iterations()) / total;
  state.SetBytesProcessed(int64_t(k_size) * state.iterations());
  state.counters["MB/s"] = rate / 1e6;
  state.counters["memcpy_x"] = memcpy_rate(kind) / rate;
  state.SetLabel(kind == 0 ? "text" : "random");
}

void BM_Memcpy(benchmark::State& state) {
  int kind = int(state.range(0));
  const Bytes& in = data(kind);
  Bytes out(in.size());
  measure(state, kind, [&] {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
}

void BM_Deflate(benchmark::State& state) {
  int kind = int(state.range(0));
  const Bytes& in = data(kind);
  measure(state, kind, [&] {
    auto s = zl::zlib::deflate_init2(6, 15, 8, zl::zlib::Strategy::Default, false);
    auto out = zl::zlib::deflate(*s, in, zl::zlib::k_unlimited, zl::zlib::Flush::Finish);
    benchmark::DoNotOptimize(out->bytes.data());
  });
  state.counters["ratio"] = double(compressed(kind).size()) / double(in.size());
}

void BM_Inflate(benchmark::State& state) {
  int kind = int(state.range(0));
  const Bytes& packed = compressed(kind);
  measure(state, kind, [&] {
    auto s = zl::zlib::inflate_init2(15);
    Bytes out;
    out.reserve(k_size);
    auto st = zl::zlib::inflate(*s, packed, out, zl::zlib::k_unlimited);
    benchmark::DoNotOptimize(out.data());
    if (!st || out.size() != k_size) state.SkipWithError("inflate failed");
  });
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
