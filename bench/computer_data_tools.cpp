// The digest tools over a 100 MB file, each beside its floor on the same
// bytes in the same run: sha256sum beside one library SHA-256 call over the
// buffer, md5sum and sha1sum beside a plain read of the file. The ratios
// are what matter: the tool's own cost is reading the operand, hashing and
// formatting one line.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/datautils/checksums.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

constexpr size_t k_size = 100'000'000;
constexpr std::string_view k_path = "/home/alice/big.bin";

// Deterministic bytes that no stage can shortcut.
const zl::computer::Bytes& buffer() {
  static const zl::computer::Bytes bytes = [] {
    zl::computer::Bytes out(k_size);
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (uint8_t& b : out) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<uint8_t>(state >> 56);
    }
    return out;
  }();
  return bytes;
}

Computer& machine() {
  static Computer computer = [] {
    std::optional<Computer> made = zl::bench::plain_machine();
    if (!made || !made->vfs.put_file(k_path, buffer(), "alice", 0)) std::abort();
    return std::move(*made);
  }();
  return computer;
}

void run_tool(benchmark::State& state, const char* tool) {
  Computer& m = machine();
  zl::computer::OfflineKernelHost host;
  const std::vector<std::string> args{tool, std::string(k_path)};
  for (auto _ : state) {
    auto outcome = zl::shell::dispatch_command(m, args, "", 1000, host, 0);
    const auto* finished = std::get_if<zl::shell::ToolOutput>(&outcome.value);
    if (finished != nullptr && finished->exit_code != 0) {
      state.SkipWithError("the tool failed");
      break;
    }
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(k_size));
}

void BM_Sha256sumCommand(benchmark::State& state) { run_tool(state, "sha256sum"); }
void BM_Md5sumCommand(benchmark::State& state) { run_tool(state, "md5sum"); }
void BM_Sha1sumCommand(benchmark::State& state) { run_tool(state, "sha1sum"); }

// Floor of sha256sum: one library call over the same bytes, already in memory.
void BM_Sha256LibraryCall(benchmark::State& state) {
  const zl::computer::Bytes& bytes = buffer();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
      state.SkipWithError("digest failed");
      break;
    }
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(k_size));
}

// Floor of md5sum and sha1sum: reading the file's bytes out of the file
// system, as every tool must.
void BM_PlainRead(benchmark::State& state) {
  Computer& m = machine();
  for (auto _ : state) {
    auto bytes = m.vfs.read_file(k_path);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(k_size));
}

// The hash functions alone, over the buffer in memory.
void BM_Md5Function(benchmark::State& state) {
  const std::string_view text(reinterpret_cast<const char*>(buffer().data()), k_size);
  for (auto _ : state) benchmark::DoNotOptimize(zl::datautils::md5(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(k_size));
}
void BM_Sha1Function(benchmark::State& state) {
  const std::string_view text(reinterpret_cast<const char*>(buffer().data()), k_size);
  for (auto _ : state) benchmark::DoNotOptimize(zl::datautils::sha1(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(k_size));
}

BENCHMARK(BM_Sha256LibraryCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256sumCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5Function)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5sumCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1Function)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1sumCommand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
