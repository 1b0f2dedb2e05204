#include "map/ground.hpp"

#include <algorithm>
#include <vector>

#include "map/clip.hpp"

namespace zl::map {

namespace {

Wide snap9000(Wide v) { return floor_div(v + 4500, 9000) * 9000; }

// FNV-1a (unsigned 64-bit, wrapping) over i and j as 8 little-endian bytes
// each, then the byte 1: the fate of a grid cell.
uint64_t cell_hash(int64_t i, int64_t j) {
  uint64_t h = 0xcbf29ce484222325ULL;
  auto feed = [&h](uint64_t byte) { h = (h ^ byte) * 0x100000001b3ULL; };
  for (int b = 0; b < 8; ++b) feed((static_cast<uint64_t>(i) >> (8 * b)) & 0xff);
  for (int b = 0; b < 8; ++b) feed((static_cast<uint64_t>(j) >> (8 * b)) & 0xff);
  feed(1);
  return h;
}

}  // namespace

std::optional<WaterItem> water_item(const MapBounds& view, const Projection& projection,
                                    const Coast& coast) {
  Polygon shore;
  const Wide last = snap9000(view.min_lat) - 9000;
  for (Wide lat = snap9000(view.max_lat) + 9000; lat >= last; lat -= 9000)
    shore.push_back({projection.x(coast.at(lat)), projection.y(lat)});
  // Close the sea one picture width off the left edge.
  const int32_t west = std::max<int32_t>(-to_pixel(projection.width()), -k_pixel_limit);
  const int32_t y_first = shore.front().y, y_last = shore.back().y;
  shore.push_back({west, y_last});
  shore.push_back({west, y_first});
  Polygon clipped = clip_polygon(shore, projection.width(), projection.height());
  if (clipped.size() < 3) return std::nullopt;
  WaterItem item;
  item.polygons.push_back(std::move(clipped));
  return item;
}

BlockItems block_items(const MapBounds& view, const Projection& projection, const Coast& coast,
                       const Detail& detail) {
  BlockItems out;
  const Wide bl = detail.block_height, bw = detail.block_width;
  const Wide ml = bl / 12, mw = bw / 12;
  const Wide i_end = floor_div(view.max_lat, bl) + 1;
  const Wide j_begin = floor_div(view.min_lon, bw) - 1, j_end = floor_div(view.max_lon, bw) + 1;
  for (Wide i = floor_div(view.min_lat, bl) - 1; i <= i_end; ++i) {
    const Wide coast_south = coast.at(i * bl), coast_north = coast.at((i + 1) * bl);
    const int32_t y0 = projection.y((i + 1) * bl - ml), y1 = projection.y(i * bl + ml);
    for (Wide j = j_begin; j <= j_end; ++j) {
      if (!(coast_south < j * bw && coast_north < (j + 1) * bw)) continue;
      // i and j stay within 64 bits: they are 64-bit coordinates divided by
      // at least 500, give or take one.
      const uint64_t r = cell_hash(static_cast<int64_t>(i), static_cast<int64_t>(j)) % 100;
      if (r >= 55) continue;
      const int32_t x0 = projection.x(j * bw + mw), x1 = projection.x((j + 1) * bw - mw);
      Polygon block = clip_polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, projection.width(),
                                   projection.height());
      if (block.size() < 3) continue;
      (r < 9 ? out.parks.polygons : out.blocks.polygons).push_back(std::move(block));
    }
  }
  return out;
}

GridRoadsItem grid_roads_item(const MapBounds& view, const Projection& projection,
                              const Coast& coast, const Detail& detail) {
  GridRoadsItem item;
  item.width = detail.grid_road_width;
  const Wide bl = detail.block_height, bw = detail.block_width;
  const Wide width = projection.width(), height = projection.height();
  const int32_t right = to_pixel(width);

  const Wide lat_end = Wide{view.max_lat} + bl;
  for (Wide lat = (floor_div(view.min_lat + bl / 2, bl) - 1) * bl; lat <= lat_end; lat += bl) {
    const int32_t y = projection.y(lat);
    if (projection.raw_y(lat) < 0 || y >= height) continue;
    const int32_t xs = std::max(projection.x(coast.at(lat)), 0);
    if (xs >= width) continue;
    item.polylines.push_back({{xs, y}, {right, y}});
  }

  // The latitude samples are the same for every column: take their row and
  // shore once.
  struct Sample {
    int32_t ys;
    Wide shore;
  };
  std::vector<Sample> samples;
  const Wide lat_last = Wide{view.min_lat} - 1500;
  for (Wide lat = Wide{view.max_lat} + 1500; lat >= lat_last; lat -= 1500) {
    const auto ys = static_cast<int32_t>(std::clamp<Wide>(projection.y(lat), 0, height));
    samples.push_back({ys, coast.at(lat)});
  }
  const int32_t bottom = to_pixel(height);
  const Wide lon_end = Wide{view.max_lon} + bw;
  for (Wide lon = (floor_div(view.min_lon + bw / 2, bw) - 1) * bw; lon <= lon_end; lon += bw) {
    const int32_t x = projection.x(lon);
    if (projection.raw_x(lon) < 0 || x >= width) continue;
    bool open = false;
    int32_t start = 0;
    auto close = [&](int32_t end) {
      if (start != end) item.polylines.push_back({{x, start}, {x, end}});
      open = false;
    };
    for (const Sample& s : samples) {
      const bool land = lon > s.shore;
      if (land && !open) {
        open = true;
        start = s.ys;
      } else if (!land && open) {
        close(s.ys);
      }
    }
    if (open) close(bottom);
  }
  return item;
}

}  // namespace zl::map
