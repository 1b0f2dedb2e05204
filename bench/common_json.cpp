// JSON reader and writer on a definition-shaped text of about 10 MB, side by
// side with nlohmann's own parse and dump in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"

namespace {

// A world definition with many machines, files and service state: the shape
// users hand to World().
const std::string& definition_text() {
  static const std::string text = [] {
    std::string s = R"({"schema_version":1,"id":"bench","profiles":[{"id":"p","family":"ubuntu"}],"computers":[)";
    for (int c = 0; c < 1750; ++c) {
      if (c) s += ',';
      s += R"({"id":"machine-)" + std::to_string(c) + R"(","profile":"p","address":"10.0.)" +
           std::to_string(c / 250) + "." + std::to_string(c % 250 + 1) +
           R"(","user":"ada","initial_files":{)";
      for (int f = 0; f < 40; ++f) {
        if (f) s += ',';
        s += R"("/home/ada/docs/file-)" + std::to_string(f) + R"(.txt":"line one of the file\nline two \"quoted\" \u00e9 text with some length to it so that strings dominate )" +
             std::to_string(f * 7919) + R"(\n")";
      }
      s += R"(},"packages":["python3","git","curl"],"installed_apps":["editor","terminal"]})";
    }
    s += R"(],"services":[)";
    for (int v = 0; v < 50; ++v) {
      if (v) s += ',';
      s += R"({"id":"svc-)" + std::to_string(v) + R"(","kind":"mail","node":"machine-0","initial_state":{"messages":[)";
      for (int m = 0; m < 100; ++m) {
        if (m) s += ',';
        s += R"({"id":)" + std::to_string(m) + R"(,"from":"a@example.test","subject":"Hello )" +
             std::to_string(m) + R"(","read":false,"score":)" + std::to_string(m * 0.25) + "}";
      }
      s += "]}}";
    }
    s += R"(],"metadata":{"note":"bench"}})";
    return s;
  }();
  return text;
}

void BM_ReadOurs(benchmark::State& state) {
  const std::string& text = definition_text();
  for (auto _ : state) {
    auto v = zl::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond);

void BM_ReadLibrary(benchmark::State& state) {
  const std::string& text = definition_text();
  for (auto _ : state) {
    auto v = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond);

void BM_WriteOurs(benchmark::State& state) {
  const auto value = *zl::json::parse(definition_text());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = zl::json::to_text(value);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);

void BM_WriteLibrary(benchmark::State& state) {
  const auto value = *zl::json::parse(definition_text());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = value.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
