#include "render/colour_glyphs.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include "common/error.hpp"
#include "render/font_pack.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace zl::render::colr {

Affine multiply(const Affine& m, const Affine& n) {
  return Affine{m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
                m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

SinCos sin_cos_half_turns(float v) {
  const float k = std::floor((1.0f + v) / 2.0f);
  v = v - 2.0f * k;
  bool negate_cos = false;
  if (v > 0.5f) {
    v = 1.0f - v;
    negate_cos = true;
  } else if (v < -0.5f) {
    v = -1.0f - v;
    negate_cos = true;
  }
  const float y = 3.1415927f * v;
  const float s = y * y;
  float cos =
      (((s / -56.0f + 1.0f) * (s / -30.0f) + 1.0f) * (s / -12.0f) + 1.0f) * (-0.5f * s) + 1.0f;
  if (negate_cos) cos = -cos;
  const float sin =
      y *
      ((((s / -72.0f + 1.0f) * (s / -42.0f) + 1.0f) * (s / -20.0f) + 1.0f) * (s / -6.0f) + 1.0f);
  return {sin, cos};
}

float vector_angle(float x, float y) {
  if (x == 0.0f && y == 0.0f) return 0.0f;
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const auto poly = [](float z) {
    const float z2 = z * z;
    return ((((0.0208351f * z2 - 0.085133f) * z2 + 0.180141f) * z2 - 0.3302995f) * z2 + 0.999866f) *
           z;
  };
  float angle = ay > ax ? 1.5707964f - poly(ax / ay) : poly(ay / ax);
  if (x < 0.0f) angle = 3.1415927f - angle;
  if (y < 0.0f) angle = -angle;
  angle = angle / 3.1415927f;
  if (angle < 0.0f) angle += 2.0f;
  return angle;
}

// ---------------------------------------------------------------------------
// Flattening

PathFlattener::Point PathFlattener::map(float x, float y) const {
  return {t_.a * x + t_.c * y + t_.e, t_.b * x + t_.d * y + t_.f};
}

void PathFlattener::edge_to(Point p) {
  // NaN coordinates compare unequal and still make an edge; the rasteriser
  // reads them as 0.
  if (p.x != current_.x || p.y != current_.y) {
    out_.push_back({current_.x, current_.y, p.x, p.y});
  }
  current_ = p;
}

void PathFlattener::close() {
  if (current_.x != start_.x || current_.y != start_.y) {
    out_.push_back({current_.x, current_.y, start_.x, start_.y});
  }
  current_ = start_;
}

void PathFlattener::move_to(float x, float y) {
  close();
  start_ = current_ = map(x, y);
}

void PathFlattener::line_to(float x, float y) { edge_to(map(x, y)); }

namespace {

// Pieces for a curve of size `dd` pixels: ceil(sqrt(factor·dd)) within
// 1..most; NaN gives 1.
int curve_pieces(float dd, float factor, int most) {
  const float n = std::ceil(std::sqrt(factor * dd));
  if (!(n >= 1.0f)) return 1;
  if (n >= static_cast<float>(most)) return most;
  return static_cast<int>(n);
}

}  // namespace

void PathFlattener::quad_to(float cx, float cy, float x, float y) {
  const Point q = current_;
  const Point c = map(cx, cy);
  const Point p = map(x, y);
  const float ddx = std::fabs(q.x - 2.0f * c.x + p.x);
  const float ddy = std::fabs(q.y - 2.0f * c.y + p.y);
  const float dd = ddy > ddx ? ddy : ddx;  // the x term when a NaN is involved
  const int n = curve_pieces(dd, 2.0f, 16);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float mt = 1.0f - t;
    const float w0 = mt * mt;
    const float w1 = 2.0f * mt * t;
    const float w2 = t * t;
    edge_to({w0 * q.x + w1 * c.x + w2 * p.x, w0 * q.y + w1 * c.y + w2 * p.y});
  }
}

void PathFlattener::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  const Point q = current_;
  const Point c1 = map(c1x, c1y);
  const Point c2 = map(c2x, c2y);
  const Point p = map(x, y);
  float dd = 0.0f;
  for (const float v : {std::fabs(q.x - 2.0f * c1.x + c2.x), std::fabs(q.y - 2.0f * c1.y + c2.y),
                        std::fabs(c1.x - 2.0f * c2.x + p.x), std::fabs(c1.y - 2.0f * c2.y + p.y)}) {
    if (v > dd) dd = v;
  }
  const int n = curve_pieces(dd, 3.0f, 24);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float mt = 1.0f - t;
    const float w0 = mt * mt * mt;
    const float w1 = 3.0f * mt * mt * t;
    const float w2 = 3.0f * mt * t * t;
    const float w3 = t * t * t;
    edge_to(
        {w0 * q.x + w1 * c1.x + w2 * c2.x + w3 * p.x, w0 * q.y + w1 * c1.y + w2 * c2.y + w3 * p.y});
  }
}

// ---------------------------------------------------------------------------
// Coverage

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// 1/256 pixel, rounded half up, saturating; NaN reads as 0.
int64_t to_fixed(float v) {
  if (std::isnan(v)) return 0;
  const double s = std::floor(static_cast<double>(v) * 256.0 + 0.5);
  if (s >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (s <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(s);
}

i128 floor_div16(i128 v) { return v >> 4; }  // arithmetic shift floors

struct FixedEdge {
  int64_t first_row = 0;  // first sample row crossed
  int64_t end_row = 0;    // one past the last
  int64_t ymin = 0, ymax = 0, xtop = 0, xbottom = 0;
  int dir = 0;
};

struct Crossing {
  int64_t x = 0;
  int dir = 0;
  bool operator<(const Crossing& o) const { return x != o.x ? x < o.x : dir < o.dir; }
};

int64_t crossing_x(const FixedEdge& e, int64_t row) {
  const i128 num = i128{16} * row - e.ymin + 8;  // 0 <= num < den on the edge's rows
  const i128 dx = i128{e.xbottom} - e.xtop;
  const i128 den = i128{e.ymax} - e.ymin;
  constexpr i128 small = i128{1} << 31;
  if (den < small && dx < small && dx > -small) {
    return e.xtop + static_cast<int64_t>((static_cast<int64_t>(num) * static_cast<int64_t>(dx)) /
                                         static_cast<int64_t>(den));
  }
  // Both factors stay below 2^64, so the magnitude of the product fits in
  // 128 unsigned bits; the quotient is at most |dx|, so the sum fits.
  const u128 mag = static_cast<u128>(dx < 0 ? -dx : dx) * static_cast<u128>(num);
  const i128 q = static_cast<i128>(mag / static_cast<u128>(den));
  return static_cast<int64_t>(i128{e.xtop} + (dx < 0 ? -q : q));
}

}  // namespace

std::vector<uint8_t> rasterize_coverage(std::span<const Edge> edges, uint64_t width,
                                        uint64_t height, PixelBox* inked) {
  std::vector<uint8_t> mask(width * height, 0);
  if (inked) *inked = PixelBox{};
  PixelBox box{width, height, 0, 0};  // grows with every span
  if (width == 0 || height == 0) return mask;
  const i128 rows = i128{16} * height;
  const int64_t x_limit =
      static_cast<int64_t>(std::min<u128>(u128{256} * width, std::numeric_limits<int64_t>::max()));

  std::vector<FixedEdge> fixed;
  fixed.reserve(edges.size());
  for (const Edge& edge : edges) {
    const int64_t x0 = to_fixed(edge.x0), y0 = to_fixed(edge.y0);
    const int64_t x1 = to_fixed(edge.x1), y1 = to_fixed(edge.y1);
    if (y0 == y1) continue;
    FixedEdge f;
    f.dir = y1 > y0 ? 1 : -1;
    f.ymin = std::min(y0, y1);
    f.ymax = std::max(y0, y1);
    f.xtop = y0 < y1 ? x0 : x1;
    f.xbottom = y0 < y1 ? x1 : x0;
    const i128 first = std::max<i128>(0, floor_div16(i128{f.ymin} + 7));
    const i128 end = std::min<i128>(floor_div16(i128{f.ymax} + 7), rows);
    if (first >= end) continue;
    f.first_row = static_cast<int64_t>(first);
    f.end_row = static_cast<int64_t>(end);
    fixed.push_back(f);
  }
  if (fixed.empty()) return mask;
  std::stable_sort(fixed.begin(), fixed.end(), [](const FixedEdge& a, const FixedEdge& b) {
    return a.first_row < b.first_row;
  });
  int64_t last_row = 0;
  for (const FixedEdge& f : fixed) last_row = std::max(last_row, f.end_row);

  // Per pixel row: partial pixel amounts, plus a difference array for runs
  // of whole pixels.
  std::vector<int32_t> cover(width, 0);
  std::vector<int32_t> runs(width + 1, 0);
  int64_t pixel_row = fixed.front().first_row / 16;
  // Columns the current pixel row's spans touched; the rest stay 0.
  uint64_t touched_x0 = width, touched_x1 = 0;
  const auto flush = [&] {
    if (touched_x0 >= touched_x1) return;
    uint8_t* out = mask.data() + static_cast<uint64_t>(pixel_row) * width;
    int32_t running = 0;
    for (uint64_t px = touched_x0; px < touched_x1; ++px) {
      running += runs[px];
      const int64_t total = std::min<int64_t>(int64_t{cover[px]} + running, 4096);
      out[px] = static_cast<uint8_t>((total * 255 + 2048) / 4096);
      cover[px] = 0;
      runs[px] = 0;
    }
    runs[touched_x1] = 0;
    box = {std::min(box.x0, touched_x0), std::min(box.y0, static_cast<uint64_t>(pixel_row)),
           std::max(box.x1, touched_x1), std::max(box.y1, static_cast<uint64_t>(pixel_row) + 1)};
    touched_x0 = width;
    touched_x1 = 0;
  };

  std::vector<size_t> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (int64_t row = fixed.front().first_row; row < last_row; ++row) {
    if (row / 16 != pixel_row) {
      flush();
      pixel_row = row / 16;
    }
    while (next < fixed.size() && fixed[next].first_row <= row) active.push_back(next++);
    std::erase_if(active, [&](size_t i) { return fixed[i].end_row <= row; });
    if (active.empty()) {
      // Nothing crosses until the next edge starts: skip the empty rows.
      if (next >= fixed.size()) break;
      row = fixed[next].first_row - 1;
      continue;
    }
    crossings.clear();
    for (size_t i : active) crossings.push_back({crossing_x(fixed[i], row), fixed[i].dir});
    if (crossings.size() <= 20) {
      for (size_t i = 1; i < crossings.size(); ++i) {
        const Crossing c = crossings[i];
        size_t j = i;
        for (; j > 0 && c < crossings[j - 1]; --j) crossings[j] = crossings[j - 1];
        crossings[j] = c;
      }
    } else {
      std::sort(crossings.begin(), crossings.end());
    }
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].dir;
      if (winding == 0) continue;
      const int64_t start = std::clamp<int64_t>(crossings[k].x, 0, x_limit);
      const int64_t end = std::clamp<int64_t>(crossings[k + 1].x, 0, x_limit);
      if (end <= start) continue;
      const uint64_t p0 = static_cast<uint64_t>(start) >> 8;
      const uint64_t p1 = static_cast<uint64_t>(end - 1) >> 8;
      touched_x0 = std::min(touched_x0, p0);
      touched_x1 = std::max(touched_x1, p1 + 1);
      if (p0 == p1) {
        cover[p0] += static_cast<int32_t>(end - start);
      } else {
        cover[p0] += static_cast<int32_t>(256 - (start & 255));
        cover[p1] += static_cast<int32_t>(end - 256 * static_cast<int64_t>(p1));
        if (p1 > p0 + 1) {
          runs[p0 + 1] += 256;
          runs[p1] -= 256;
        }
      }
    }
  }
  flush();
  if (inked && box.x0 < box.x1) *inked = box;
  return mask;
}

// ---------------------------------------------------------------------------
// Colours and gradients

Premul premultiply(Rgba8 colour) {
  const float a = static_cast<float>(colour.a) / 255.0f;
  return {static_cast<float>(colour.r) / 255.0f * a, static_cast<float>(colour.g) / 255.0f * a,
          static_cast<float>(colour.b) / 255.0f * a, a};
}

namespace {

// A key whose integer order is the IEEE total order of the float.
int32_t total_order_key(float v) {
  const int32_t bits = std::bit_cast<int32_t>(v);
  return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

Premul lerp(const Premul& a, const Premul& b, float f) {
  const float g = 1.0f - f;
  return {a[0] * g + b[0] * f, a[1] * g + b[1] * f, a[2] * g + b[2] * f, a[3] * g + b[3] * f};
}

}  // namespace

void sort_stops(std::vector<GradientStop>& stops) {
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) {
    return total_order_key(a.offset) < total_order_key(b.offset);
  });
}

Premul sample_stops(std::span<const GradientStop> stops, Extend extend, float t) {
  if (stops.empty() || !std::isfinite(t)) return {0, 0, 0, 0};
  const float o0 = stops.front().offset;
  const float o1 = stops.back().offset;
  const float span = o1 - o0;
  if (span > 0.0f) {
    if (extend == Extend::repeat) {
      t = o0 + (t - o0) - std::floor((t - o0) / span) * span;
    } else if (extend == Extend::reflect) {
      float g = (t - o0) / span;
      g = g - 2.0f * std::floor(g / 2.0f);
      t = (g > 1.0f ? 2.0f - g : g) * span + o0;
    }
  }
  if (t <= o0) return stops.front().colour;
  if (t >= o1) return stops.back().colour;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const float k = stops[i].offset;
    const float k2 = stops[i + 1].offset;
    if (k <= t && t <= k2) {
      if (k == k2) return stops[i + 1].colour;
      return lerp(stops[i].colour, stops[i + 1].colour, (t - k) / (k2 - k));
    }
  }
  return stops.back().colour;  // unreachable for sorted, finite offsets
}

// ---------------------------------------------------------------------------
// The painter

GlyphPainter::GlyphPainter(const OutlineSource* face, const Affine& base, uint64_t width,
                           uint64_t height)
    : face_(face), width_(width), height_(height) {
  transforms_.push_back(base);
  clips_.emplace_back(width * height, uint8_t{255});
  clip_boxes_.push_back({0, 0, width, height});
  layers_.push_back(PaintLayer{k_source_over, std::vector<float>(width * height * 4, 0.0f)});
}

void GlyphPainter::outline(uint16_t glyph) {
  path_.clear();
  if (face_ == nullptr) return;
  PathFlattener flattener(transforms_.back(), path_);
  face_->outline(glyph, flattener);
  flattener.close();
}

void GlyphPainter::push_clip(std::vector<uint8_t> mask, PixelBox inked) {
  // The product is 0 wherever either mask is, so only the new mask's inked
  // box is visited: multiplied where the top clip may be non-zero, cleared
  // elsewhere.
  const std::vector<uint8_t>& top = clips_.back();
  const PixelBox& t = clip_boxes_.back();
  const PixelBox both{std::max(inked.x0, t.x0), std::max(inked.y0, t.y0), std::min(inked.x1, t.x1),
                      std::min(inked.y1, t.y1)};
  for (uint64_t y = inked.y0; y < inked.y1; ++y) {
    for (uint64_t x = inked.x0; x < inked.x1; ++x) {
      const uint64_t i = y * width_ + x;
      const bool inside = y >= both.y0 && y < both.y1 && x >= both.x0 && x < both.x1;
      mask[i] = inside ? static_cast<uint8_t>((uint32_t{mask[i]} * top[i] + 127) / 255) : 0;
    }
  }
  clips_.push_back(std::move(mask));
  clip_boxes_.push_back(both.x0 < both.x1 && both.y0 < both.y1 ? both : PixelBox{});
}

void GlyphPainter::clip_to_path() {
  PixelBox inked;
  std::vector<uint8_t> mask = rasterize_coverage(path_, width_, height_, &inked);
  push_clip(std::move(mask), inked);
}

void GlyphPainter::clip_to_box(float x_min, float y_min, float x_max, float y_max) {
  const Affine& t = transforms_.back();
  const auto map = [&](float x, float y) {
    return std::pair{t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f};
  };
  const auto [ax, ay] = map(x_min, y_min);
  const auto [bx, by] = map(x_max, y_min);
  const auto [cx, cy] = map(x_max, y_max);
  const auto [dx, dy] = map(x_min, y_max);
  const Edge quad[] = {{ax, ay, bx, by}, {bx, by, cx, cy}, {cx, cy, dx, dy}, {dx, dy, ax, ay}};
  PixelBox inked;
  std::vector<uint8_t> mask = rasterize_coverage(quad, width_, height_, &inked);
  push_clip(std::move(mask), inked);
}

void GlyphPainter::restore_clip() {
  if (clips_.size() > 1) {
    clips_.pop_back();
    clip_boxes_.pop_back();
  }
}

void GlyphPainter::begin_layer(uint8_t mode) {
  layers_.push_back(PaintLayer{mode, std::vector<float>(width_ * height_ * 4, 0.0f)});
}

void GlyphPainter::translate(float tx, float ty) { transform({1, 0, 0, 1, tx, ty}); }

void GlyphPainter::scale(float sx, float sy) { transform({sx, 0, 0, sy, 0, 0}); }

void GlyphPainter::rotate(float half_turns) {
  const SinCos sc = sin_cos_half_turns(half_turns);
  transform({sc.cos, sc.sin, -sc.sin, sc.cos, 0, 0});
}

void GlyphPainter::skew(float x_half_turns, float y_half_turns) {
  const auto tan = [](float v) {
    const SinCos sc = sin_cos_half_turns(v);
    return sc.cos == 0.0f ? 0.0f : sc.sin / sc.cos;
  };
  transform({1, tan(y_half_turns), -tan(x_half_turns), 1, 0, 0});
}

void GlyphPainter::transform(const Affine& t) {
  transforms_.push_back(multiply(transforms_.back(), t));
}

void GlyphPainter::restore_transform() {
  if (transforms_.size() > 1) transforms_.pop_back();
}

namespace {

// Source-over of premultiplied s, scaled by a clip byte, onto dst.
inline void shade(float* dst, const Premul& s, uint8_t m) {
  const float k = static_cast<float>(m) / 255.0f;
  const float sr = s[0] * k, sg = s[1] * k, sb = s[2] * k, sa = s[3] * k;
  const float keep = 1.0f - sa;
  dst[0] = sr + dst[0] * keep;
  dst[1] = sg + dst[1] * keep;
  dst[2] = sb + dst[2] * keep;
  dst[3] = sa + dst[3] * keep;
}

}  // namespace

void GlyphPainter::fill(const Paint& paint) {
  const std::vector<uint8_t>& clip = clips_.back();
  const PixelBox& box = clip_boxes_.back();
  float* layer = layers_.back().pixels.data();

  if (const auto* solid = std::get_if<SolidPaint>(&paint)) {
    const Premul colour = premultiply(solid->colour);
    for (uint64_t row = box.y0; row < box.y1; ++row) {
      for (uint64_t i = row * width_ + box.x0; i < row * width_ + box.x1; ++i) {
        if (clip[i] != 0) shade(layer + 4 * i, colour, clip[i]);
      }
    }
    return;
  }

  const Affine& m = transforms_.back();
  const float det = m.a * m.d - m.b * m.c;
  if (det == 0.0f || !std::isfinite(det)) return;
  const float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  const float ie = -(ia * m.e + ic * m.f);
  const float iff = -(ib * m.e + id * m.f);

  // A shader maps a paint-space point to t, or declines the pixel.
  const auto run = [&](const std::vector<GradientStop>& stops, Extend extend, auto&& shader) {
    for (uint64_t row = box.y0; row < box.y1; ++row) {
      const float py0 = static_cast<float>(row) + 0.5f;
      for (uint64_t col = box.x0; col < box.x1; ++col) {
        const uint64_t i = row * width_ + col;
        if (clip[i] == 0) continue;
        const float px0 = static_cast<float>(col) + 0.5f;
        const float px = ia * px0 + ic * py0 + ie;
        const float py = ib * px0 + id * py0 + iff;
        const std::optional<float> t = shader(px, py);
        if (!t) continue;
        shade(layer + 4 * i, sample_stops(stops, extend, *t), clip[i]);
      }
    }
  };

  if (const auto* g = std::get_if<LinearGradient>(&paint)) {
    const float ox = g->x2 - g->x0, oy = g->y2 - g->y0;
    float ux = g->x1 - g->x0, uy = g->y1 - g->y0;
    const float oo = ox * ox + oy * oy;
    if (oo != 0.0f) {
      const float k = (ux * oy - uy * ox) / oo;
      ux = k * oy;
      uy = k * -ox;
    }
    const float uu = ux * ux + uy * uy;
    if (uu == 0.0f) return;
    run(g->stops, g->extend, [&](float px, float py) -> std::optional<float> {
      return ((px - g->x0) * ux + (py - g->y0) * uy) / uu;
    });
  } else if (const auto* g = std::get_if<RadialGradient>(&paint)) {
    const float wx = g->x1 - g->x0, wy = g->y1 - g->y0;
    const float dr = g->r1 - g->r0;
    const float a = (wx * wx + wy * wy) - dr * dr;
    const float r0 = g->r0;
    run(g->stops, g->extend, [&](float px, float py) -> std::optional<float> {
      const float qx = px - g->x0, qy = py - g->y0;
      const float b = (qx * wx + qy * wy) + r0 * dr;
      const float c = (qx * qx + qy * qy) - r0 * r0;
      float t;
      if (std::fabs(a) < 1e-6f) {
        if (b == 0.0f) return std::nullopt;
        t = c / (2.0f * b);
      } else {
        const float disc = b * b - a * c;
        if (disc < 0.0f) return std::nullopt;
        const float root = std::sqrt(disc);
        const float t1 = (b + root) / a;
        const float t2 = (b - root) / a;
        t = t1 > t2 ? t1 : t2;
        if (r0 + t * dr < 0.0f) t = t1 > t2 ? t2 : t1;
      }
      if (r0 + t * dr < 0.0f) return std::nullopt;
      return t;
    });
  } else if (const auto* g = std::get_if<SweepGradient>(&paint)) {
    const float range = g->end - g->start;
    if (range == 0.0f) return;
    run(g->stops, g->extend, [&](float px, float py) -> std::optional<float> {
      return (vector_angle(px - g->cx, py - g->cy) - g->start) / range;
    });
  }
}

namespace {

inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

float blend_channel(uint8_t mode, float cs, float cb) {
  switch (mode) {
  case 13:  // screen
    return cs + cb - cs * cb;
  case 14:  // overlay
    return cb <= 0.5f ? 2.0f * cs * cb : cs + (2.0f * cb - 1.0f) - (2.0f * cb - 1.0f) * cs;
  case 15:  // darken
    return cs < cb ? cs : cb;
  case 16:  // lighten
    return cs > cb ? cs : cb;
  case 17:  // colour dodge
    if (cb == 0.0f) return 0.0f;
    if (cs >= 1.0f) return 1.0f;
    return std::min(1.0f, cb / (1.0f - cs));
  case 18:  // colour burn
    if (cb >= 1.0f) return 1.0f;
    if (cs <= 0.0f) return 0.0f;
    return 1.0f - std::min(1.0f, (1.0f - cb) / cs);
  case 19:  // hard light
    return cs <= 0.5f ? 2.0f * cs * cb : cb + (2.0f * cs - 1.0f) - (2.0f * cs - 1.0f) * cb;
  case 20: {  // soft light
    if (cs <= 0.5f) return cb - (1.0f - 2.0f * cs) * cb * (1.0f - cb);
    const float d = cb <= 0.25f ? ((16.0f * cb - 12.0f) * cb + 4.0f) * cb : std::sqrt(cb);
    return cb + (2.0f * cs - 1.0f) * (d - cb);
  }
  case 21:  // difference
    return std::fabs(cb - cs);
  case 22:  // exclusion
    return cs + cb - 2.0f * cs * cb;
  case 23:  // multiply
    return cs * cb;
  default:
    return cs;
  }
}

// The composite of premultiplied src over dst under `mode`.
void composite(uint8_t mode, const float* src, const float* dst, float* w) {
  const float sa = src[3], da = dst[3];
  if (mode >= 24) mode = k_source_over;  // the hue/saturation/colour/luminosity group
  if (mode >= 13) {
    for (int ch = 0; ch < 3; ++ch) {
      const float cs = sa == 0.0f ? 0.0f : src[ch] / sa;
      const float cb = da == 0.0f ? 0.0f : dst[ch] / da;
      w[ch] = src[ch] * (1.0f - da) + dst[ch] * (1.0f - sa) +
              clamp01(blend_channel(mode, cs, cb)) * sa * da;
    }
    w[3] = sa + da * (1.0f - sa);
    return;
  }
  for (int ch = 0; ch < 4; ++ch) {
    const float s = src[ch], d = dst[ch];
    float v = 0.0f;
    switch (mode) {
    case 0:
      v = 0.0f;
      break;
    case 1:
      v = s;
      break;
    case 2:
      v = d;
      break;
    case 3:
      v = s + d * (1.0f - sa);
      break;
    case 4:
      v = d + s * (1.0f - da);
      break;
    case 5:
      v = s * da;
      break;
    case 6:
      v = d * sa;
      break;
    case 7:
      v = s * (1.0f - da);
      break;
    case 8:
      v = d * (1.0f - sa);
      break;
    case 9:
      v = s * da + d * (1.0f - sa);
      break;
    case 10:
      v = d * sa + s * (1.0f - da);
      break;
    case 11:
      v = s * (1.0f - da) + d * (1.0f - sa);
      break;
    case 12:
      v = std::min(s + d, 1.0f);
      break;
    default:
      v = s + d * (1.0f - sa);
      break;
    }
    w[ch] = v;
  }
}

}  // namespace

void GlyphPainter::end_layer() {
  if (layers_.size() <= 1) return;
  PaintLayer src = std::move(layers_.back());
  layers_.pop_back();
  float* dst = layers_.back().pixels.data();
  const std::vector<uint8_t>& clip = clips_.back();
  const PixelBox& box = clip_boxes_.back();
  for (uint64_t row = box.y0; row < box.y1; ++row) {
    for (uint64_t i = row * width_ + box.x0; i < row * width_ + box.x1; ++i) {
      const uint8_t m = clip[i];
      if (m == 0) continue;
      float w[4];
      float* d = dst + 4 * i;
      composite(src.mode, src.pixels.data() + 4 * i, d, w);
      const float k = static_cast<float>(m) / 255.0f;
      for (int ch = 0; ch < 4; ++ch) d[ch] = d[ch] + k * (w[ch] - d[ch]);
    }
  }
}

// ---------------------------------------------------------------------------
// The face and its colour tables

namespace {

constexpr float k_fixed_one = 65536.0f;    // 16.16
constexpr float k_f2dot14_one = 16384.0f;  // 2.14

std::once_flag g_emoji_once;
std::optional<ColourFace> g_emoji;

// Big-endian reads that fail (set `bad`) instead of leaving the data.
struct Reader {
  std::span<const uint8_t> data;
  bool bad = false;

  uint64_t get(uint64_t offset, unsigned bytes) {
    if (offset > data.size() || data.size() - offset < bytes) {
      bad = true;
      return 0;
    }
    uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v = v << 8 | data[offset + i];
    return v;
  }
  uint8_t u8(uint64_t o) { return static_cast<uint8_t>(get(o, 1)); }
  uint16_t u16(uint64_t o) { return static_cast<uint16_t>(get(o, 2)); }
  int16_t i16(uint64_t o) { return static_cast<int16_t>(u16(o)); }
  uint32_t u24(uint64_t o) { return static_cast<uint32_t>(get(o, 3)); }
  uint32_t u32(uint64_t o) { return static_cast<uint32_t>(get(o, 4)); }
  int32_t i32(uint64_t o) { return static_cast<int32_t>(u32(o)); }
};

// The bytes of table `tag` in an OpenType file; empty when it has none.
std::span<const uint8_t> sfnt_table(std::span<const uint8_t> file, const char (&tag)[5]) {
  Reader r{file};
  const uint16_t count = r.u16(4);
  for (uint32_t i = 0; i < count && !r.bad; ++i) {
    const uint64_t rec = 12 + uint64_t{16} * i;
    if (r.get(rec, 4) != (uint64_t{uint8_t(tag[0])} << 24 | uint64_t{uint8_t(tag[1])} << 16 |
                          uint64_t{uint8_t(tag[2])} << 8 | uint8_t(tag[3]))) {
      continue;
    }
    const uint64_t offset = r.u32(rec + 8);
    const uint64_t length = r.u32(rec + 12);
    if (r.bad || offset > file.size() || file.size() - offset < length) return {};
    return file.subspan(offset, length);
  }
  return {};
}

// Palette 0 of a colour palette table.
std::vector<Rgba8> palette_zero(std::span<const uint8_t> cpal) {
  Reader r{cpal};
  const uint16_t entries = r.u16(2);
  const uint16_t palettes = r.u16(4);
  const uint64_t records = r.u32(8);
  if (r.bad || palettes == 0) return {};
  const uint64_t first = r.u16(12);
  std::vector<Rgba8> out;
  out.reserve(entries);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = records + (first + i) * 4;  // blue, green, red, alpha
    const Rgba8 c{r.u8(at + 2), r.u8(at + 1), r.u8(at), r.u8(at + 3)};
    if (r.bad) return {};
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<ColourFace> ColourFace::open(std::span<const uint8_t> bytes) {
  ColourFace face;
  face.mutex_ = std::make_unique<std::mutex>();
  if (FT_Init_FreeType(&face.library_) != 0) {
    face.library_ = nullptr;
    return std::nullopt;
  }
  if (FT_New_Memory_Face(face.library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                         &face.face_) != 0) {
    face.face_ = nullptr;
    return std::nullopt;
  }
  face.colr_ = sfnt_table(bytes, "COLR");
  face.palette_ = palette_zero(sfnt_table(bytes, "CPAL"));
  return face;
}

ColourFace::ColourFace(ColourFace&& other) noexcept
    : library_(std::exchange(other.library_, nullptr)), face_(std::exchange(other.face_, nullptr)),
      mutex_(std::move(other.mutex_)), colr_(other.colr_), palette_(std::move(other.palette_)) {}

ColourFace::~ColourFace() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

uint32_t ColourFace::units_per_em() const { return face_->units_per_EM; }
int16_t ColourFace::ascender() const { return face_->ascender; }
int16_t ColourFace::descender() const { return face_->descender; }

std::optional<int64_t> ColourFace::advance(uint16_t glyph) const {
  FT_Fixed value = 0;
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &value) != 0) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::optional<uint32_t> base_paint(std::span<const uint8_t> colr, uint16_t glyph) {
  Reader r{colr};
  if (r.u16(0) < 1) return std::nullopt;
  const uint64_t list = r.u32(14);
  if (r.bad || list == 0) return std::nullopt;
  const uint64_t count = r.u32(list);
  uint64_t lo = 0, hi = count;
  while (lo < hi && !r.bad) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const uint64_t rec = list + 4 + mid * 6;
    const uint16_t id = r.u16(rec);
    if (id == glyph) {
      const uint64_t paint = list + r.u32(rec + 2);
      if (r.bad || paint >= colr.size()) return std::nullopt;
      return static_cast<uint32_t>(paint);
    }
    if (id < glyph) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return std::nullopt;
}

std::optional<std::array<float, 4>> clip_box(std::span<const uint8_t> colr, uint16_t glyph) {
  Reader r{colr};
  const uint64_t list = r.u32(22);
  if (r.bad || list == 0) return std::nullopt;
  const uint64_t count = r.u32(list + 1);
  for (uint64_t i = 0; i < count && !r.bad; ++i) {
    const uint64_t rec = list + 5 + i * 7;
    if (glyph < r.u16(rec) || glyph > r.u16(rec + 2)) continue;
    const uint64_t box = list + r.u24(rec + 4);
    const uint8_t format = r.u8(box);
    std::array<float, 4> out{static_cast<float>(r.i16(box + 1)), static_cast<float>(r.i16(box + 3)),
                             static_cast<float>(r.i16(box + 5)),
                             static_cast<float>(r.i16(box + 7))};
    if (r.bad || (format != 1 && format != 2)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

bool ColourFace::has_colour_glyph(uint16_t glyph) const {
  return base_paint(colr_, glyph).has_value();
}

void ColourFace::outline(uint16_t glyph, PathFlattener& sink) const {
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return;
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    static_cast<PathFlattener*>(user)->move_to(static_cast<float>(to->x),
                                               static_cast<float>(to->y));
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    static_cast<PathFlattener*>(user)->line_to(static_cast<float>(to->x),
                                               static_cast<float>(to->y));
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<PathFlattener*>(user)->quad_to(static_cast<float>(c->x), static_cast<float>(c->y),
                                               static_cast<float>(to->x),
                                               static_cast<float>(to->y));
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<PathFlattener*>(user)->cubic_to(
        static_cast<float>(c1->x), static_cast<float>(c1->y), static_cast<float>(c2->x),
        static_cast<float>(c2->y), static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
  };
  FT_Outline_Decompose(&face_->glyph->outline, &funcs, &sink);
}

ColourFace& emoji_face() {
  std::call_once(g_emoji_once, [] {
    std::optional<ColourFace> face =
        ColourFace::open(font_pack::face_bytes(font_pack::k_colour_emoji_face));
    if (face) g_emoji.emplace(std::move(*face));
  });
  if (!g_emoji) panic("bundled colour emoji face is valid");
  return *g_emoji;
}

namespace {

// Walks the paint graph of a colour table (version 1), each paint table read
// at its offset from the start of the table.
class Walk {
 public:
  Walk(std::span<const uint8_t> colr, std::span<const Rgba8> palette, GlyphPainter& painter)
      : r_{colr}, palette_(palette), painter_(painter) {}

  // The graph of a base glyph inside its clip box, when it has one.
  bool base_glyph(uint16_t glyph, int depth) {
    const std::optional<uint32_t> root = base_paint(r_.data, glyph);
    if (!root) return false;
    const auto box = clip_box(r_.data, glyph);
    if (box) painter_.clip_to_box((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
    if (!paint(*root, depth)) return false;
    if (box) painter_.restore_clip();
    return true;
  }

 private:
  static constexpr int k_max_depth = 64;

  static float f2dot14(int16_t v) { return static_cast<float>(v) / k_f2dot14_one; }

  // A palette colour (0xFFFF the foreground, opaque black) with its alpha
  // scaled by a 2.14 factor, rounded to the nearest byte.
  std::optional<Rgba8> colour(uint16_t index, int16_t alpha) const {
    Rgba8 c{0, 0, 0, 255};
    if (index != 0xFFFF) {
      if (index >= palette_.size()) return std::nullopt;
      c = palette_[index];
    }
    const int64_t a = (int64_t{c.a} * alpha + 8192) >> 14;
    c.a = static_cast<uint8_t>(std::clamp<int64_t>(a, 0, 255));
    return c;
  }

  // A colour line at `at`; variable lines carry a 4-byte delta index after
  // each stop, which the default instance does not use.
  bool colour_line(uint64_t at, bool variable, std::vector<GradientStop>& out, Extend& extend) {
    const uint8_t mode = r_.u8(at);
    extend = mode == 1 ? Extend::repeat : mode == 2 ? Extend::reflect : Extend::pad;
    const uint16_t count = r_.u16(at + 1);
    const uint64_t size = variable ? 10 : 6;
    for (uint64_t i = 0; i < count && !r_.bad; ++i) {
      const uint64_t stop = at + 3 + i * size;
      const float offset = f2dot14(r_.i16(stop));
      const std::optional<Rgba8> c = colour(r_.u16(stop + 2), r_.i16(stop + 4));
      if (r_.bad || !c) return false;
      out.push_back({offset, premultiply(*c)});
    }
    sort_stops(out);
    return !r_.bad;
  }

  // Runs the child between pushing `op` (about a centre when the format has
  // one) and restoring what was pushed.
  template <typename Op>
  bool transformed(uint64_t child, bool centred, float cx, float cy, Op op, int depth) {
    if (r_.bad) return false;
    if (centred) painter_.translate(cx, cy);
    op();
    if (centred) painter_.translate(-cx, -cy);
    if (!paint(child, depth)) return false;
    painter_.restore_transform();
    if (centred) {
      painter_.restore_transform();
      painter_.restore_transform();
    }
    return true;
  }

  bool paint(uint64_t at, int depth) {
    if (depth >= k_max_depth || at >= r_.data.size()) return false;
    if (std::find(active_.begin(), active_.end(), at) != active_.end()) return false;
    active_.push_back(at);
    const bool ok = paint_format(at, depth + 1);
    active_.pop_back();
    return ok;
  }

  bool paint_format(uint64_t at, int depth) {
    const uint8_t format = r_.u8(at);
    // Variable formats (odd numbers from 3 to 31) read as their plain form:
    // without variation coordinates every delta is 0.
    const bool variable = format >= 3 && format <= 31 && format % 2 == 1;
    const uint8_t plain = variable ? static_cast<uint8_t>(format - 1) : format;
    const auto child = [&] { return at + r_.u24(at + 1); };
    switch (plain) {
    case 1: {  // layers
      const uint8_t count = r_.u8(at + 1);
      const uint64_t first = r_.u32(at + 2);
      const uint64_t list = r_.u32(18);
      if (r_.bad || list == 0) return false;
      const uint64_t total = r_.u32(list);
      if (r_.bad || first + count > total) return false;
      for (uint64_t i = 0; i < count; ++i) {
        const uint64_t layer = list + r_.u32(list + 4 + (first + i) * 4);
        if (r_.bad || !paint(layer, depth)) return false;
      }
      return true;
    }
    case 2: {  // solid
      const std::optional<Rgba8> c = colour(r_.u16(at + 1), r_.i16(at + 3));
      if (r_.bad || !c) return false;
      painter_.fill(SolidPaint{*c});
      return true;
    }
    case 4: {  // linear gradient
      LinearGradient g;
      if (!colour_line(child(), variable, g.stops, g.extend)) return false;
      g.x0 = r_.i16(at + 4), g.y0 = r_.i16(at + 6);
      g.x1 = r_.i16(at + 8), g.y1 = r_.i16(at + 10);
      g.x2 = r_.i16(at + 12), g.y2 = r_.i16(at + 14);
      if (r_.bad) return false;
      painter_.fill(g);
      return true;
    }
    case 6: {  // radial gradient
      RadialGradient g;
      if (!colour_line(child(), variable, g.stops, g.extend)) return false;
      g.x0 = r_.i16(at + 4), g.y0 = r_.i16(at + 6), g.r0 = r_.u16(at + 8);
      g.x1 = r_.i16(at + 10), g.y1 = r_.i16(at + 12), g.r1 = r_.u16(at + 14);
      if (r_.bad) return false;
      painter_.fill(g);
      return true;
    }
    case 8: {  // sweep gradient; the angles are stored less one half-turn
      SweepGradient g;
      if (!colour_line(child(), variable, g.stops, g.extend)) return false;
      g.cx = r_.i16(at + 4), g.cy = r_.i16(at + 6);
      g.start = f2dot14(r_.i16(at + 8)) + 1.0f;
      g.end = f2dot14(r_.i16(at + 10)) + 1.0f;
      if (r_.bad) return false;
      painter_.fill(g);
      return true;
    }
    case 10: {  // glyph outline as a clip
      const uint64_t c = child();
      const uint16_t glyph = r_.u16(at + 4);
      if (r_.bad) return false;
      painter_.outline(glyph);
      painter_.clip_to_path();
      if (!paint(c, depth)) return false;
      painter_.restore_clip();
      return true;
    }
    case 11: {  // another base glyph's graph
      const uint16_t glyph = r_.u16(at + 1);
      return !r_.bad && base_glyph(glyph, depth);
    }
    case 12: {  // affine transform, 16.16 values
      const uint64_t m = at + r_.u24(at + 4);
      const auto fixed = [&](uint64_t o) {
        return static_cast<float>(r_.i32(m + o)) / k_fixed_one;
      };
      // Stored xx, yx, xy, yy, dx, dy.
      const Affine t{fixed(0), fixed(4), fixed(8), fixed(12), fixed(16), fixed(20)};
      return transformed(
          child(), false, 0, 0, [&] { painter_.transform(t); }, depth);
    }
    case 14: {  // translate
      const float dx = r_.i16(at + 4), dy = r_.i16(at + 6);
      return transformed(
          child(), false, 0, 0, [&] { painter_.translate(dx, dy); }, depth);
    }
    case 16:
    case 18: {  // scale, about a centre for 18
      const float sx = f2dot14(r_.i16(at + 4)), sy = f2dot14(r_.i16(at + 6));
      const bool centred = plain == 18;
      const float cx = centred ? r_.i16(at + 8) : 0, cy = centred ? r_.i16(at + 10) : 0;
      return transformed(
          child(), centred, cx, cy, [&] { painter_.scale(sx, sy); }, depth);
    }
    case 20:
    case 22: {  // uniform scale, about a centre for 22
      const float s = f2dot14(r_.i16(at + 4));
      const bool centred = plain == 22;
      const float cx = centred ? r_.i16(at + 6) : 0, cy = centred ? r_.i16(at + 8) : 0;
      return transformed(
          child(), centred, cx, cy, [&] { painter_.scale(s, s); }, depth);
    }
    case 24:
    case 26: {  // rotate, about a centre for 26
      const float angle = f2dot14(r_.i16(at + 4));
      const bool centred = plain == 26;
      const float cx = centred ? r_.i16(at + 6) : 0, cy = centred ? r_.i16(at + 8) : 0;
      return transformed(
          child(), centred, cx, cy, [&] { painter_.rotate(angle); }, depth);
    }
    case 28:
    case 30: {  // skew, about a centre for 30
      const float x = f2dot14(r_.i16(at + 4)), y = f2dot14(r_.i16(at + 6));
      const bool centred = plain == 30;
      const float cx = centred ? r_.i16(at + 8) : 0, cy = centred ? r_.i16(at + 10) : 0;
      return transformed(
          child(), centred, cx, cy, [&] { painter_.skew(x, y); }, depth);
    }
    case 32: {  // composite
      const uint64_t source = child();
      const uint8_t mode = r_.u8(at + 4);
      const uint64_t backdrop = at + r_.u24(at + 5);
      if (r_.bad || mode > k_last_mode) return false;
      painter_.begin_layer(k_source_over);
      if (!paint(backdrop, depth)) return false;
      painter_.begin_layer(mode);
      if (!paint(source, depth)) return false;
      painter_.end_layer();
      painter_.end_layer();
      return true;
    }
    default:
      return false;
    }
  }

  Reader r_;
  std::span<const Rgba8> palette_;
  GlyphPainter& painter_;
  std::vector<uint64_t> active_;
};

}  // namespace

bool walk_colour_table(std::span<const uint8_t> colr, std::span<const Rgba8> palette,
                       uint16_t glyph, GlyphPainter& painter) {
  Walk walk(colr, palette, painter);
  return walk.base_glyph(glyph, 0);
}

bool walk_colour_glyph(const ColourFace& face, uint16_t glyph, GlyphPainter& painter) {
  return walk_colour_table(face.colour_table(), face.palette(), glyph, painter);
}

}  // namespace zl::render::colr
