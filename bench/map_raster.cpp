// Map layout and rasterising of a 1024 x 768 city map with 50 places and a
// route, beside the floor of writing the same RGBA buffer with memset.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/layout.hpp"
#include "map/raster.hpp"

namespace {

using zl::map::MapView;

// A city at the finest detail level with the shore in its western third;
// the view has the picture's shape, as the maps service chooses it.
const MapView& city() {
  static const MapView view = [] {
    const char* streets[] = {"Elm St",       "5th Ave",     "Harbour Rd", "Old Mill Way",
                             "Market Lane",  "Kings Cross", "Quay",       "Park Boulevard",
                             "Station Road", "Hill Dr"};
    MapView v;
    v.width = 1024;
    v.height = 768;
    v.view = {0, 0, 12000, 23700};
    v.extent = {0, 14000, 0, 23000};
    uint64_t seed = 12345;
    auto next = [&seed](int64_t range) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(range));
    };
    for (int i = 0; i < 50; ++i) {
      v.places.push_back({"place-" + std::to_string(i), "Place " + std::to_string(i),
                          streets[i % 10], 500 + next(11000), 9000 + next(14000)});
    }
    v.route =
        zl::map::MapRoute{v.places[3].lat, v.places[3].lon, v.places[40].lat, v.places[40].lon};
    v.selected = "place-7";
    return v;
  }();
  return view;
}

void BM_Layout(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zl::map::layout(city()));
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

void BM_Rasterize(benchmark::State& state) {
  const zl::map::MapLayout layout = zl::map::layout(city());
  for (auto _ : state) benchmark::DoNotOptimize(zl::map::rasterize(layout));
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_Rasterize)->Unit(benchmark::kMicrosecond);

void BM_RenderMapImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zl::map::render_map_image(city()));
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_RenderMapImage)->Unit(benchmark::kMicrosecond);

// The floor: a fresh buffer of the same size, written once.
void BM_FloorMemset(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> rgba(1024 * 768 * 4);
    std::memset(rgba.data(), 0xf2, rgba.size());
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_FloorMemset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
