#include "map/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map/label_font.hpp"
#include "map/labels.hpp"
#include "map/layout.hpp"
#include "map/route_markers.hpp"
#include "map/text.hpp"

namespace zl::map {

namespace {

constexpr Rgb k_background{0xf2, 0xf0, 0xe9};
constexpr Rgb k_water{0xaa, 0xcc, 0xf0};
constexpr Rgb k_block{0xec, 0xea, 0xe2};
constexpr Rgb k_park{0xc5, 0xe3, 0xba};
constexpr Rgb k_grid_casing{0xd6, 0xd3, 0xcb};
constexpr Rgb k_grid_inner{0xff, 0xff, 0xff};
constexpr Rgb k_street_casing{0xde, 0xc8, 0x82};
constexpr Rgb k_street_inner{0xff, 0xf5, 0xc8};
constexpr Rgb k_white{0xff, 0xff, 0xff};
constexpr Rgb k_blue{0x1a, 0x73, 0xe8};
constexpr Rgb k_red{0xd9, 0x30, 0x25};
constexpr Rgb k_text{0x20, 0x21, 0x24};
constexpr Rgb k_secondary_text{0x5f, 0x63, 0x68};

constexpr uint32_t k_route_casing_width = 9;
constexpr uint32_t k_route_width = 5;

// floor(a / 2), also for negative a.
constexpr int64_t half_floor(int64_t a) { return a >> 1; }

class Canvas {
 public:
  explicit Canvas(MapImage& picture)
      : data_(picture.rgba.data()), width_(picture.width), height_(picture.height) {}
  int64_t width() const { return width_; }
  int64_t height() const { return height_; }
  uint8_t* at(int64_t x, int64_t y) const {
    return data_ +
           (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  }
  void paint(int64_t x, int64_t y, Rgb c) const { set(at(x, y), c); }
  void paint_checked(int64_t x, int64_t y, Rgb c) const {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) paint(x, y, c);
  }
  // Pixels x0..x1 inclusive of row y, already inside the picture.
  void paint_run(int64_t x0, int64_t x1, int64_t y, Rgb c) const {
    uint8_t* p = at(x0, y);
    for (int64_t x = x0; x <= x1; ++x, p += 4) set(p, c);
  }

 private:
  static void set(uint8_t* p, Rgb c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  uint8_t* data_;
  int64_t width_;
  int64_t height_;
};

// Distances are measured in doubled coordinates so that pixel centres are
// integers. I is the working integer type: 64-bit when the segment is short
// and the width modest (every intermediate then stays below 2^50), 128-bit
// otherwise, with the same results.
template <class I>
void draw_segment(const Canvas& canvas, MapPoint a, MapPoint b, uint32_t width, Rgb colour) {
  const int64_t pad = (int64_t{width} + 1) / 2 + 1;
  const int64_t x_lo = std::max<int64_t>(std::min(a.x, b.x) - pad, 0);
  const int64_t x_hi = std::min<int64_t>(std::max(a.x, b.x) + pad, canvas.width() - 1);
  const int64_t y_lo = std::max<int64_t>(std::min(a.y, b.y) - pad, 0);
  const int64_t y_hi = std::min<int64_t>(std::max(a.y, b.y) + pad, canvas.height() - 1);
  const I ax = I{2} * a.x, ay = I{2} * a.y;
  const I dx = I{2} * (I{b.x} - a.x), dy = I{2} * (I{b.y} - a.y);
  const I len = dx * dx + dy * dy;
  const I limit = I{width} * width;
  for (int64_t py = y_lo; py <= y_hi; ++py) {
    const I ry = I{2} * py + 1 - ay;
    for (int64_t px = x_lo; px <= x_hi; ++px) {
      const I rx = I{2} * px + 1 - ax;
      I ex = rx, ey = ry;
      if (len != 0) {
        const I s = std::clamp<I>(rx * dx + ry * dy, 0, len);
        ex = rx - s * dx / len;
        ey = ry - s * dy / len;
      }
      if (ex * ex + ey * ey <= limit) canvas.paint(px, py, colour);
    }
  }
}

// floor(sqrt(v)) for 0 <= v < 2^52: the double estimate is corrected with
// exact integer checks, so the result does not depend on rounding.
int64_t isqrt(int64_t v) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// A horizontal or vertical segment (or a point): the nearest point of the
// segment is the pixel centre clamped to it, which is exactly what the
// general projection gives, without its divisions; so each row paints one
// run, |ex| <= sqrt(w^2 - ey^2). With a width up to 2^20 every square stays
// below 2^46.
void draw_straight_segment(const Canvas& canvas, MapPoint a, MapPoint b, uint32_t width,
                           Rgb colour) {
  const int64_t pad = (int64_t{width} + 1) / 2 + 1;
  const int64_t x_lo = std::max<int64_t>(std::min(a.x, b.x) - pad, 0);
  const int64_t x_hi = std::min<int64_t>(std::max(a.x, b.x) + pad, canvas.width() - 1);
  const int64_t y_lo = std::max<int64_t>(std::min(a.y, b.y) - pad, 0);
  const int64_t y_hi = std::min<int64_t>(std::max(a.y, b.y) + pad, canvas.height() - 1);
  // Doubled coordinates of the segment's extent.
  const int64_t sx0 = 2 * int64_t{std::min(a.x, b.x)}, sx1 = 2 * int64_t{std::max(a.x, b.x)};
  const int64_t sy0 = 2 * int64_t{std::min(a.y, b.y)}, sy1 = 2 * int64_t{std::max(a.y, b.y)};
  const int64_t limit = int64_t{width} * width;
  for (int64_t py = y_lo; py <= y_hi; ++py) {
    const int64_t cy = 2 * py + 1;
    const int64_t ey = cy - std::clamp(cy, sy0, sy1);
    if (ey * ey > limit) continue;
    const int64_t reach = isqrt(limit - ey * ey);
    // sx0 - reach <= 2px + 1 <= sx1 + reach
    const int64_t x0 = std::max(x_lo, half_floor(sx0 - reach));
    const int64_t x1 = std::min(x_hi, half_floor(sx1 + reach - 1));
    if (x0 <= x1) canvas.paint_run(x0, x1, py, colour);
  }
}

void polyline(const Canvas& canvas, const Polyline& points, uint32_t width, Rgb colour) {
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const MapPoint a = points[k], b = points[k + 1];
    const int64_t dx = 2 * (int64_t{b.x} - a.x), dy = 2 * (int64_t{b.y} - a.y);
    const bool modest_width = width <= (uint32_t{1} << 20);
    const bool short_segment = std::max(std::abs(dx), std::abs(dy)) < (int64_t{1} << 15);
    if (modest_width && (dx == 0 || dy == 0))
      draw_straight_segment(canvas, a, b, width, colour);
    else if (modest_width && short_segment)
      draw_segment<int64_t>(canvas, a, b, width, colour);
    else
      draw_segment<__int128>(canvas, a, b, width, colour);
  }
}

void fill(const Canvas& canvas, const Polygon& points, Rgb colour,
          std::vector<int64_t>& crossings) {
  const size_t n = points.size();
  if (n < 3) return;
  int64_t y_min = points[0].y, y_max = points[0].y;
  for (const MapPoint& p : points) {
    y_min = std::min<int64_t>(y_min, p.y);
    y_max = std::max<int64_t>(y_max, p.y);
  }
  y_min = std::max<int64_t>(y_min, 0);
  y_max = std::min<int64_t>(y_max, canvas.height() - 1);
  for (int64_t py = y_min; py <= y_max; ++py) {
    const int64_t s = 2 * py + 1;
    crossings.clear();
    for (size_t j = 0; j < n; ++j) {
      const MapPoint p = points[j], q = points[(j + 1) % n];
      const int64_t a = 2 * int64_t{p.y}, b = 2 * int64_t{q.y};
      if (!(std::min(a, b) < s && s < std::max(a, b))) continue;
      // Differences of doubled 32-bit values reach 2^33, so the product is
      // formed in 128 bits unless both factors are small.
      const int64_t rise = s - a, run = 2 * (int64_t{q.x} - p.x);
      int64_t step = 0;
      if (std::abs(rise) < (int64_t{1} << 31) && std::abs(run) < (int64_t{1} << 31))
        step = rise * run / (b - a);
      else
        step = static_cast<int64_t>(__int128{rise} * run / (b - a));
      crossings.push_back(2 * int64_t{p.x} + step);
    }
    std::ranges::sort(crossings);
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // c1 <= 2px + 1 < c2
      const int64_t x0 = std::max<int64_t>(half_floor(crossings[k]), 0);
      const int64_t x1 = std::min<int64_t>(half_floor(crossings[k + 1]) - 1, canvas.width() - 1);
      if (x0 <= x1) canvas.paint_run(x0, x1, py, colour);
    }
  }
}

void disc(const Canvas& canvas, int64_t x, int64_t y, int64_t radius, Rgb colour) {
  const int64_t y0 = std::max<int64_t>(y - radius, 0),
                y1 = std::min(y + radius, canvas.height() - 1);
  const int64_t x0 = std::max<int64_t>(x - radius, 0),
                x1 = std::min(x + radius, canvas.width() - 1);
  for (int64_t py = y0; py <= y1; ++py)
    for (int64_t px = x0; px <= x1; ++px)
      if ((px - x) * (px - x) + (py - y) * (py - y) <= radius * radius)
        canvas.paint(px, py, colour);
}

void marker(const Canvas& canvas, const MapMarker& m) {
  const int64_t r = marker_radius(m.kind);
  const bool route_end = m.kind == MarkerKind::route_start || m.kind == MarkerKind::route_end;
  disc(canvas, m.x, m.y, r + 2, k_white);
  disc(canvas, m.x, m.y, r, route_end ? k_blue : k_red);
  disc(canvas, m.x, m.y, r / 3, k_white);
}

// Lightens toward white: 0 becomes 220, 255 stays 255.
uint8_t lighten(uint8_t c) { return static_cast<uint8_t>((c * 1151395u + 1845521700u) >> 23); }

void label(const Canvas& canvas, const MapLabel& l) {
  const LabelMeasure m = measure_label(l);
  const int64_t y = l.y;
  const int64_t bx0 = std::max<int64_t>(m.left - 3, 0);
  const int64_t bx1 = std::min<int64_t>(m.left + m.width + 3, canvas.width());
  const int64_t by0 = std::max<int64_t>(y - 2, 0), by1 = std::min<int64_t>(y + 9, canvas.height());
  for (int64_t py = by0; py < by1; ++py)
    for (int64_t px = bx0; px < bx1; ++px) {
      uint8_t* p = canvas.at(px, py);
      p[0] = lighten(p[0]);
      p[1] = lighten(p[1]);
      p[2] = lighten(p[2]);
    }

  const Rgb colour = l.secondary ? k_secondary_text : k_text;
  int64_t pen = m.left;
  for (size_t pos = 0; pos < l.text.size() && pen < canvas.width(); pen += m.advance) {
    const Glyph* glyph = label_glyph(next_scalar(l.text, pos));
    if (glyph == nullptr) continue;
    for (int64_t r = 0; r < 7; ++r)
      for (int64_t c = 0; c < 5; ++c) {
        if (((*glyph)[r] & (0x10 >> c)) == 0) continue;
        canvas.paint_checked(pen + c, y + r, colour);
        if (!l.secondary) canvas.paint_checked(pen + c + 1, y + r, colour);
      }
  }
}

void draw_item(const Canvas& canvas, const MapItem& item, std::vector<int64_t>& scratch) {
  auto fill_all = [&](const std::vector<Polygon>& polygons, Rgb colour) {
    for (const Polygon& p : polygons) fill(canvas, p, colour, scratch);
  };
  auto roads = [&](const auto& lines, uint32_t width, Rgb casing, Rgb inner) {
    for (const Polyline* l : lines) polyline(canvas, *l, width, casing);
    const uint32_t inner_width = width <= 3 ? 1 : width - 2;
    for (const Polyline* l : lines) polyline(canvas, *l, inner_width, inner);
  };
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, WaterItem>) {
          fill_all(it.polygons, k_water);
        } else if constexpr (std::is_same_v<T, BlocksItem>) {
          fill_all(it.polygons, k_block);
        } else if constexpr (std::is_same_v<T, ParksItem>) {
          fill_all(it.polygons, k_park);
        } else if constexpr (std::is_same_v<T, GridRoadsItem>) {
          std::vector<const Polyline*> lines;
          for (const Polyline& l : it.polylines) lines.push_back(&l);
          roads(lines, it.width, k_grid_casing, k_grid_inner);
        } else if constexpr (std::is_same_v<T, StreetsItem>) {
          std::vector<const Polyline*> lines;
          for (const MapStreet& s : it.streets) lines.push_back(&s.points);
          roads(lines, it.width, k_street_casing, k_street_inner);
        } else if constexpr (std::is_same_v<T, RouteItem>) {
          polyline(canvas, it.polyline, k_route_casing_width, k_white);
          polyline(canvas, it.polyline, k_route_width, k_blue);
        } else if constexpr (std::is_same_v<T, MarkersItem>) {
          for (const MapMarker& m : it.markers) marker(canvas, m);
        } else if constexpr (std::is_same_v<T, LabelsItem>) {
          for (const MapLabel& l : it.labels) label(canvas, l);
        }
      },
      item);
}

Result<MapImage> blank_picture(uint32_t width, uint32_t height) {
  const uint32_t w = std::max<uint32_t>(width, 1), h = std::max<uint32_t>(height, 1);
  // Checked: the product of two 32-bit sizes fits 64 bits; anything from
  // 2^30 pixels on is refused rather than wrapped into a short buffer.
  if (uint64_t{w} * h >= k_max_pixels)
    return fail(ErrorCode::invalid, "map picture of " + std::to_string(w) + " x " +
                                        std::to_string(h) + " pixels is too large");
  MapImage picture;
  picture.width = w;
  picture.height = h;
  picture.rgba.resize(size_t{w} * h * 4);
  // The first row pixel by pixel, then copies of it.
  uint8_t* data = picture.rgba.data();
  const size_t row = size_t{w} * 4;
  for (size_t i = 0; i < row; i += 4) {
    data[i] = k_background.r;
    data[i + 1] = k_background.g;
    data[i + 2] = k_background.b;
    data[i + 3] = 255;
  }
  for (size_t y = 1; y < h; ++y) std::memcpy(data + y * row, data, row);
  return picture;
}

// Whether the byte buffer holds exactly the pixels the size promises; the
// primitives never write through a picture that does not.
bool consistent(const MapImage& picture) {
  return picture.rgba.size() == uint64_t{picture.width} * picture.height * 4;
}

}  // namespace

Result<MapImage> rasterize(const MapLayout& layout) {
  MapImage picture = ZL_TRY(blank_picture(layout.width, layout.height));
  const Canvas canvas(picture);
  std::vector<int64_t> scratch;
  for (const MapItem& item : layout.items) draw_item(canvas, item, scratch);
  return picture;
}

Result<MapImage> render_map_image(const MapView& view) { return rasterize(layout(view)); }

void fill_polygon(MapImage& picture, const Polygon& points, Rgb colour) {
  if (!consistent(picture)) return;
  std::vector<int64_t> scratch;
  fill(Canvas(picture), points, colour, scratch);
}

void draw_polyline(MapImage& picture, const Polyline& points, uint32_t width, Rgb colour) {
  if (!consistent(picture)) return;
  polyline(Canvas(picture), points, width, colour);
}

}  // namespace zl::map
