#include "render/node_painter.hpp"

#include "render/assets.hpp"
#include "render/blend.hpp"
#include "render/node_resources.hpp"
#include "render/text_raster.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace zl::render {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int64_t k_i32_min = std::numeric_limits<int32_t>::min();
constexpr int64_t k_i32_max = std::numeric_limits<int32_t>::max();

// Half-open pixel span [x0, x1) x [y0, y1) in 64 bits, so no edge sum of
// 32-bit rectangles can wrap.
struct Span {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Span to_span(const scene::IntRect& r) {
  return {r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height};
}

Span intersect(const Span& a, const Span& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Quotient of the division whose remainder is never negative.
i128 div_euclid(i128 n, i128 d) {
  i128 q = n / d;
  if (n % d < 0) q += d > 0 ? -1 : 1;
  return q;
}

int64_t div_euclid64(int64_t n, int64_t d) {
  int64_t q = n / d;
  if (n % d < 0) q += d > 0 ? -1 : 1;
  return q;
}

// The colour and alpha a primitive gives one node pixel.
struct Source {
  uint8_t r = 0, g = 0, b = 0;
  uint32_t alpha = 0;  // 0..255
};

Source with_alpha(const scene::Color& c, uint32_t alpha) { return {c.r, c.g, c.b, alpha}; }

uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// Where the node draws: `draw` cut to the frame and, under the identity
// transform, to the node's bounds (nothing outside them can be painted).
struct Walk {
  Span area;
  bool identity = true;
  i128 det = 0;
  // All coefficients within 2^20: the inverse mapping fits in 64 bits.
  bool small = false;
  int64_t det64 = 0;
};

Walk plan_walk(const RgbaFrame& frame, const scene::SceneNode& node, const scene::IntRect& draw) {
  Walk w;
  w.area = intersect(to_span(draw), Span{0, 0, frame.width, frame.height});
  const scene::Transform& t = node.transform;
  w.identity = t == scene::Transform{};
  if (w.identity) {
    w.area = intersect(w.area, to_span(node.bounds));
  } else {
    w.det = i128{t.a} * t.d - i128{t.b} * t.c;
    if (w.det == 0) w.area = Span{};
    constexpr int64_t limit = int64_t{1} << 20;
    w.small = std::max({std::abs(int64_t{t.a}), std::abs(int64_t{t.b}), std::abs(int64_t{t.c}),
                        std::abs(int64_t{t.d})}) <= limit;
    w.det64 = static_cast<int64_t>(w.det);
  }
  return w;
}

// Lays node colours over frame pixels, scaled by the rounded clip and the
// opacity. Large uniform areas lay the same colour over the same frame bytes
// again and again, so the last blend is remembered and its result reused;
// blend_pixel depends on nothing else.
class PixelWriter {
 public:
  explicit PixelWriter(const scene::SceneNode& node)
      : opacity_(node.opacity), clip_(node.rounded_clip ? &*node.rounded_clip : nullptr) {}

  [[gnu::always_inline]] void put(uint8_t* pixel, int64_t X, int64_t Y, const Source& s) {
    if (s.alpha == 0) return;
    uint32_t k = 255;
    if (clip_ != nullptr) {
      k = rounded_coverage(X - clip_->rect.x, Y - clip_->rect.y, clip_->rect.width,
                           clip_->rect.height, clip_->radius);
      if (k == 0) return;
    }
    // (a * 255 + 127) / 255 is a itself: full opacity needs no division.
    const uint32_t weight = k * (opacity_ == 255 ? s.alpha : mul255(s.alpha, opacity_));
    if (weight < 128) return;
    if (weight >= 64898) {  // a plain store: nothing to remember
      blend_pixel(pixel, s.r, s.g, s.b, weight);
      return;
    }
    const uint64_t key =
        uint64_t{s.r} | uint64_t{s.g} << 8 | uint64_t{s.b} << 16 | uint64_t{weight} << 24;
    uint32_t before;
    std::memcpy(&before, pixel, 4);
    if (key == last_key_ && before == last_before_) {
      std::memcpy(pixel, &last_after_, 4);
      return;
    }
    blend_pixel(pixel, s.r, s.g, s.b, weight);
    last_key_ = key;
    last_before_ = before;
    std::memcpy(&last_after_, pixel, 4);
  }

 private:
  uint32_t opacity_;
  const scene::RoundedClip* clip_;
  uint64_t last_key_ = ~uint64_t{0};  // no real key has the top bits set
  uint32_t last_before_ = 0;
  uint32_t last_after_ = 0;
};

// Visits every frame pixel of the walk, maps it into the node, asks `sample`
// (px, py, X, Y) -> optional Source for the node pixel and blends the result.
template <class Sample>
void walk_pixels(RgbaFrame& frame, const scene::SceneNode& node, const Walk& w, Sample&& sample) {
  if (w.area.empty()) return;
  if (frame.pixels.size() != size_t{4} * frame.width * frame.height) return;
  const scene::Transform& t = node.transform;
  const int64_t bx = node.bounds.x, by = node.bounds.y;
  const int64_t bx1 = bx + node.bounds.width, by1 = by + node.bounds.height;
  PixelWriter out(node);
  for (int64_t Y = w.area.y0; Y < w.area.y1; ++Y) {
    uint8_t* row = frame.pixels.data() + static_cast<size_t>(Y) * frame.width * 4;
    for (int64_t X = w.area.x0; X < w.area.x1; ++X) {
      int64_t x = X, y = Y;
      if (!w.identity) {
        const int64_t ux = X - t.tx, uy = Y - t.ty;
        if (w.small) {
          // |coefficient| <= 2^20 and |u| <= 2^31 + 2^24 (frame pixels are
          // below 2^24): the numerators stay below 2^63.
          x = div_euclid64((t.d * ux - t.c * uy) * 1024, w.det64);
          y = div_euclid64((t.a * uy - t.b * ux) * 1024, w.det64);
          if (x < k_i32_min || x > k_i32_max || y < k_i32_min || y > k_i32_max) continue;
        } else {
          const i128 qx = div_euclid((i128{t.d} * ux - i128{t.c} * uy) * 1024, w.det);
          const i128 qy = div_euclid((i128{t.a} * uy - i128{t.b} * ux) * 1024, w.det);
          if (qx < k_i32_min || qx > k_i32_max || qy < k_i32_min || qy > k_i32_max) continue;
          x = static_cast<int64_t>(qx);
          y = static_cast<int64_t>(qy);
        }
        if (x < bx || x >= bx1 || y < by || y >= by1) continue;
      }
      if (const std::optional<Source> s = sample(x - bx, y - by, X, Y))
        out.put(row + X * 4, X, Y, *s);
    }
  }
}

// ---- images ------------------------------------------------------------------

struct Picture {
  const uint8_t* rgba = nullptr;
  uint64_t width = 0, height = 0;
};

// The texel nearest to node pixel (px, py) of a picture stretched over w x h;
// null when the picture is empty or the texel lies beyond its bytes.
const uint8_t* nearest(const Picture& p, size_t bytes, int64_t px, int64_t py, uint64_t w,
                       uint64_t h) {
  if (p.width == 0 || p.height == 0 || w == 0 || h == 0) return nullptr;
  const uint64_t tx = static_cast<uint64_t>(px) * p.width / w;
  const uint64_t ty = static_cast<uint64_t>(py) * p.height / h;
  const u128 at = (u128{ty} * p.width + tx) * 4;
  if (at + 4 > bytes) return nullptr;
  return p.rgba + static_cast<size_t>(at);
}

// One axis of the cover fit: the two texels and the fraction between them.
struct Tap {
  uint32_t t0 = 0, t1 = 0, f = 0;
};

// Fits a large picture over the node keeping its aspect: scaled to cover,
// cropped equally on both sides of the long axis, sampled bilinearly in
// 1/256 texel.
class CoverSampler {
 public:
  CoverSampler(const assets::AssetImage& img, uint64_t w, uint64_t h)
      : img_(img), iw_(img.width), ih_(img.height), W_(std::max<uint64_t>(w, 1)),
        H_(std::max<uint64_t>(h, 1)) {
    taller_ = u128{ih_} * W_ >= u128{iw_} * H_;
    const u128 visible = taller_ ? u128{iw_} * H_ / W_ : u128{ih_} * W_ / H_;
    v_ = std::max<uint64_t>(static_cast<uint64_t>(visible), 1);
  }

  bool usable() const { return iw_ > 0 && ih_ > 0 && img_.pixels.size() >= size_t{4} * iw_ * ih_; }

  Tap column(int64_t px) const {
    return taller_ ? tap(px, iw_, W_, 0, iw_) : tap(px, v_, W_, 256 * ((iw_ - v_) / 2), iw_);
  }
  Tap row(int64_t py) const {
    return taller_ ? tap(py, v_, H_, 256 * ((ih_ - v_) / 2), ih_) : tap(py, ih_, H_, 0, ih_);
  }

  Source sample(const Tap& cx, const Tap& cy) const {
    return sample_rows(row_of(cy.t0), row_of(cy.t1), cx, cy.f);
  }

  const uint8_t* row_of(uint32_t t) const { return img_.pixels.data() + size_t{t} * iw_ * 4; }

  // Bilinear between texels t0 and t1 of two image rows, fy their weight.
  // The four channels are worked on at once in 32-bit lanes of two words
  // (R and B, G and A); no lane exceeds 255 * 65536 + 32768, so none carries.
  static Source sample_rows(const uint8_t* row0, const uint8_t* row1, const Tap& cx, uint32_t fy) {
    const uint64_t fx = cx.f, gx = 256 - fx, gy = 256 - fy;
    auto lanes = [](const uint8_t* t, uint64_t& rb, uint64_t& ga) {
      rb = t[0] | uint64_t{t[2]} << 32;
      ga = t[1] | uint64_t{t[3]} << 32;
    };
    uint64_t rb00, ga00, rb10, ga10, rb01, ga01, rb11, ga11;
    lanes(row0 + size_t{cx.t0} * 4, rb00, ga00);
    lanes(row0 + size_t{cx.t1} * 4, rb10, ga10);
    lanes(row1 + size_t{cx.t0} * 4, rb01, ga01);
    lanes(row1 + size_t{cx.t1} * 4, rb11, ga11);
    constexpr uint64_t half = 32768 | uint64_t{32768} << 32;
    const uint64_t rb = ((rb00 * gx + rb10 * fx) * gy + (rb01 * gx + rb11 * fx) * fy + half) >> 16;
    const uint64_t ga = ((ga00 * gx + ga10 * fx) * gy + (ga01 * gx + ga11 * fx) * fy + half) >> 16;
    return {static_cast<uint8_t>(rb), static_cast<uint8_t>(ga), static_cast<uint8_t>(rb >> 32),
            static_cast<uint32_t>((ga >> 32) & 0xFF)};
  }

 private:
  // s = clamp((p * 512 + 256) * span / (2 * size) + offset - 128, 0, 256 (n - 1))
  static Tap tap(int64_t p, uint64_t span, uint64_t size, uint64_t offset, uint64_t n) {
    const i128 s0 = (i128{p} * 512 + 256) * span / (i128{size} * 2) + offset - 128;
    const i128 s = std::clamp<i128>(s0, 0, i128{256} * (n - 1));
    const uint64_t su = static_cast<uint64_t>(s);
    Tap t;
    t.t0 = static_cast<uint32_t>(su / 256);
    t.t1 = static_cast<uint32_t>(std::min<uint64_t>(t.t0 + 1, n - 1));
    t.f = static_cast<uint32_t>(su % 256);
    return t;
  }

  const assets::AssetImage& img_;
  uint64_t iw_, ih_, W_, H_;
  bool taller_ = false;
  uint64_t v_ = 1;
};

// ---- paths -------------------------------------------------------------------

struct Wide {
  u128 hi = 0, lo = 0;
};

// The full 256-bit product of two unsigned 128-bit values.
Wide mul_wide(u128 a, u128 b) {
  const u128 mask = ~uint64_t{0};
  const u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
  const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (p00 & mask) | (mid << 64)};
}

bool wide_le(const Wide& a, const Wide& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo <= b.lo; }

u128 abs128(i128 v) { return v < 0 ? static_cast<u128>(-v) : static_cast<u128>(v); }

bool near_segment(EighthPoint q, int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t limit) {
  // A point within `limit` of the segment lies within its box grown by
  // `limit`; outside it the point is far, and inside it every difference
  // below stays small enough for the exact products.
  if (q.x < std::min(px, qx) - limit || q.x > std::max(px, qx) + limit ||
      q.y < std::min(py, qy) - limit || q.y > std::max(py, qy) + limit) {
    return false;
  }
  const int64_t dx = qx - px, dy = qy - py;
  const int64_t wx = q.x - px, wy = q.y - py;
  const u128 lim2 = u128{static_cast<uint64_t>(limit)} * static_cast<uint64_t>(limit);
  constexpr int64_t small = int64_t{1} << 30;
  if (std::max({std::abs(dx), std::abs(dy), std::abs(wx), std::abs(wy)}) < small) {
    // Every product below fits in 64 bits and every comparison in 128.
    const int64_t len2 = dx * dx + dy * dy;
    const int64_t dot = wx * dx + wy * dy;
    if (len2 == 0 || dot < 0) return static_cast<u128>(wx * wx + wy * wy) <= lim2;
    if (dot > len2) {
      const int64_t ex = q.x - qx, ey = q.y - qy;
      return static_cast<u128>(ex * ex + ey * ey) <= lim2;
    }
    const u128 cross = static_cast<u128>(std::abs(wx * dy - wy * dx));
    return cross * cross <= lim2 * static_cast<u128>(len2);
  }
  const i128 len2 = i128{dx} * dx + i128{dy} * dy;
  const i128 dot = i128{wx} * dx + i128{wy} * dy;
  if (len2 == 0 || dot < 0) return static_cast<u128>(i128{wx} * wx + i128{wy} * wy) <= lim2;
  if (dot > len2) {
    const i128 ex = q.x - qx, ey = q.y - qy;
    return static_cast<u128>(ex * ex + ey * ey) <= lim2;
  }
  const u128 cross = abs128(i128{wx} * dy - i128{wy} * dx);
  return wide_le(mul_wide(cross, cross), mul_wide(lim2, static_cast<u128>(len2)));
}

// The segments of a polyline in 1/8 pixel, with the ones near the current
// row picked out: a pixel is tested only against segments whose box, grown by
// the largest distance asked for, reaches its row.
class NearRows {
 public:
  NearRows(std::span<const scene::PathPoint> points, bool closed, int64_t reach) : reach_(reach) {
    const size_t n = points.size();
    const size_t count = n < 2 ? 0 : closed ? n : n - 1;
    for (size_t i = 0; i < count; ++i) {
      const scene::PathPoint& a = points[i];
      const scene::PathPoint& b = points[(i + 1) % n];
      segments_.push_back({int64_t{a.x} * 8, int64_t{a.y} * 8, int64_t{b.x} * 8, int64_t{b.y} * 8});
    }
  }

  // Selects the segments for samples within 3/8 pixel of row y (1/8 pixel),
  // each with the columns a point near it can have: the segment's columns
  // inside the band of rows it can be near, grown by the reach.
  void row(int64_t y) {
    if (y == row_) return;
    row_ = y;
    near_.clear();
    const int64_t lo = y - 3 - reach_, hi = y + 3 + reach_;
    for (const Seg& s : segments_) {
      const int64_t top = std::max(lo, std::min(s.y0, s.y1));
      const int64_t bottom = std::min(hi, std::max(s.y0, s.y1));
      if (top > bottom) continue;
      int64_t xa = s.x0, xb = s.x1;
      if (s.y0 != s.y1) {
        // Where the segment crosses the band's clipped rows, rounded outwards
        // by one unit.
        const i128 dy = s.y1 - s.y0, dx = s.x1 - s.x0;
        xa = static_cast<int64_t>(s.x0 + i128{top - s.y0} * dx / dy);
        xb = static_cast<int64_t>(s.x0 + i128{bottom - s.y0} * dx / dy);
      }
      near_.push_back({&s, std::min(xa, xb) - reach_ - 1, std::max(xa, xb) + reach_ + 1});
    }
  }

  // Whether q (within 3/8 pixel of the selected row) lies within `limit`
  // (at most the reach) of a segment.
  bool near(EighthPoint q, int64_t limit) const {
    for (const Near& c : near_) {
      if (q.x < c.x_min || q.x > c.x_max) continue;
      if (near_segment(q, c.seg->x0, c.seg->y0, c.seg->x1, c.seg->y1, limit)) return true;
    }
    return false;
  }

 private:
  struct Seg {
    int64_t x0, y0, x1, y1;
  };
  struct Near {
    const Seg* seg;
    int64_t x_min, x_max;
  };
  std::vector<Seg> segments_;
  std::vector<Near> near_;
  int64_t reach_;
  int64_t row_ = std::numeric_limits<int64_t>::min();
};

// Even-odd: a rightward ray from the sample crosses the closed polygon's
// edges an odd number of times; an edge counts when exactly one end lies
// strictly below the sample's row (greater y), so vertices on the row count
// once.
bool inside_even_odd(EighthPoint s, std::span<const scene::PathPoint> points) {
  bool inside = false;
  const size_t n = points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const int64_t xi = int64_t{points[i].x} * 8, yi = int64_t{points[i].y} * 8;
    const int64_t xj = int64_t{points[j].x} * 8, yj = int64_t{points[j].y} * 8;
    if ((yi > s.y) == (yj > s.y)) continue;
    // The crossing lies right of the sample when
    // s.x < xi + (s.y - yi) (xj - xi) / (yj - yi).
    const i128 lhs = i128{s.x - xi} * (yj - yi);
    const i128 rhs = i128{s.y - yi} * (xj - xi);
    if (yj > yi ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

int64_t saturate32(int64_t v) { return std::clamp(v, k_i32_min, k_i32_max); }

void paint_path(RgbaFrame& frame, const scene::SceneNode& node, Walk w, const scene::Path& path) {
  const std::span<const scene::PathPoint> pts = path.points;
  const uint32_t sw = path.stroke_width;
  const bool stroke = path.stroke && sw > 0 && pts.size() >= 2;
  const bool fill = path.fill && path.closed && pts.size() >= 3;
  if (!stroke && !fill) return;
  if (w.identity) {
    // Only pixels within reach of the points (stroke half width plus the
    // supersampling margin) can take colour.
    int64_t minx = k_i32_max, maxx = k_i32_min, miny = k_i32_max, maxy = k_i32_min;
    for (const scene::PathPoint& p : pts) {
      minx = std::min<int64_t>(minx, p.x);
      maxx = std::max<int64_t>(maxx, p.x);
      miny = std::min<int64_t>(miny, p.y);
      maxy = std::max<int64_t>(maxy, p.y);
    }
    const int64_t hw = sw / 2;
    const int64_t x = node.bounds.x, y = node.bounds.y;
    const Span reach{saturate32(x + minx - hw - 2), saturate32(y + miny - hw - 2),
                     saturate32(x + maxx + hw + 3), saturate32(y + maxy + hw + 3)};
    w.area = intersect(w.area, reach);
  }
  const int64_t e = int64_t{4} * sw;
  const scene::Color sc = path.stroke.value_or(scene::Color{});
  const scene::Color fc = path.fill.value_or(scene::Color{});
  // A fill needs `closed`, so the stroke's polyline and the fill's outline
  // are the same segments.
  NearRows lines(pts, path.closed, std::max<int64_t>(e, 5) + 5);
  walk_pixels(frame, node, w,
              [&](int64_t px, int64_t py, int64_t, int64_t) -> std::optional<Source> {
                const EighthPoint q{px * 8, py * 8};
                lines.row(q.y);
                if (stroke && sw >= 2 && lines.near(q, e - 5)) return with_alpha(sc, sc.a);
                const bool edge =
                    stroke ? lines.near(q, e + 5) || (fill && lines.near(q, 5)) : lines.near(q, 5);
                if (!edge) {
                  if (fill && inside_even_odd(q, pts)) return with_alpha(fc, fc.a);
                  return std::nullopt;
                }
                static constexpr int64_t k_offsets[4] = {-3, -1, 1, 3};
                uint32_t total = 0, sum_r = 0, sum_g = 0, sum_b = 0;
                for (int64_t j : k_offsets) {
                  for (int64_t i : k_offsets) {
                    const EighthPoint s{q.x + i, q.y + j};
                    const scene::Color* c = nullptr;
                    if (stroke && lines.near(s, e)) {
                      c = &sc;
                    } else if (fill && inside_even_odd(s, pts)) {
                      c = &fc;
                    }
                    if (c == nullptr) continue;
                    total += c->a;
                    sum_r += uint32_t{c->a} * c->r;
                    sum_g += uint32_t{c->a} * c->g;
                    sum_b += uint32_t{c->a} * c->b;
                  }
                }
                if (total == 0) return std::nullopt;
                return Source{static_cast<uint8_t>((total / 2 + sum_r) / total),
                              static_cast<uint8_t>((total / 2 + sum_g) / total),
                              static_cast<uint8_t>((total / 2 + sum_b) / total), (total + 8) / 16};
              });
}

// ---- the other kinds ---------------------------------------------------------

std::optional<Source> box_source(const scene::Box& box, int64_t px, int64_t py, int64_t w,
                                 int64_t h) {
  if (!box.border) return with_alpha(box.fill, box.fill.a);
  const int64_t bw = box.border_width;
  const bool inner = bw <= px && px < w - bw && bw <= py && py < h - bw;
  const scene::Color& c = inner ? box.fill : *box.border;
  return with_alpha(c, c.a);
}

std::optional<Source> rounded_box_source(const scene::RoundedBox& box, int64_t px, int64_t py,
                                         uint32_t w, uint32_t h) {
  const uint32_t p = rounded_coverage(px, py, w, h, box.radius);
  if (p == 0) return std::nullopt;
  const scene::Color& f = box.fill;
  const uint32_t b = std::min({box.border_width, w / 2 + w % 2, h / 2 + h % 2});
  if (!box.border || b == 0) return with_alpha(f, mul255(f.a, p));
  const uint64_t b2 = uint64_t{b} * 2;
  const uint32_t r = rounded_coverage(px - b, py - b, static_cast<uint32_t>(w > b2 ? w - b2 : 0),
                                      static_cast<uint32_t>(h > b2 ? h - b2 : 0),
                                      box.radius > b ? box.radius - b : 0);
  if (r == p) return with_alpha(f, mul255(f.a, p));
  const scene::Color& o = *box.border;
  if (r == 0) return with_alpha(o, mul255(o.a, p));
  const uint32_t s = p > r ? p - r : 0;
  const uint32_t n = f.a * r + o.a * s;
  if (n == 0) return std::nullopt;
  auto mix = [&](uint8_t fc, uint8_t oc) {
    return static_cast<uint8_t>((r * f.a * fc + s * o.a * oc + n / 2) / n);
  };
  return Source{mix(f.r, o.r), mix(f.g, o.g), mix(f.b, o.b), (n + 127) / 255};
}

std::optional<Source> text_source(const TextRaster& raster, const scene::Color& c, int64_t px,
                                  int64_t py) {
  if (px >= raster.width || py >= raster.height) return std::nullopt;
  const size_t at = static_cast<size_t>(py) * raster.width + static_cast<size_t>(px);
  if (at >= raster.mask.size()) return std::nullopt;
  const uint32_t mu = raster.mask[at];
  if (raster.colour.empty()) return with_alpha(c, mul255(mu, c.a));
  if (at * 4 + 4 > raster.colour.size()) return std::nullopt;
  // The colour glyph (premultiplied) lies over the text colour, which shows
  // through where the glyph is transparent.
  const uint8_t* layer = raster.colour.data() + at * 4;
  const uint32_t u = mul255(mu, c.a) * (255 - layer[3]);
  const uint32_t n = layer[3] + (u + 127) / 255;
  if (n == 0) return std::nullopt;
  auto channel = [&](uint8_t text, uint8_t glyph) {
    return static_cast<uint8_t>(
        std::min<uint32_t>(255, (n / 2 + u * text / 255 + glyph * 255) / n));
  };
  return Source{channel(c.r, layer[0]), channel(c.g, layer[1]), channel(c.b, layer[2]),
                std::min<uint32_t>(255, n)};
}

void paint_asset(RgbaFrame& frame, const scene::SceneNode& node, const Walk& w,
                 const assets::AssetImage& img) {
  const uint64_t nw = node.bounds.width, nh = node.bounds.height;
  if (img.width <= 256 && img.height <= 256) {
    const Picture pic{img.pixels.data(), img.width, img.height};
    walk_pixels(frame, node, w,
                [&](int64_t px, int64_t py, int64_t, int64_t) -> std::optional<Source> {
                  const uint8_t* t = nearest(pic, img.pixels.size(), px, py, nw, nh);
                  if (t == nullptr) return std::nullopt;
                  return Source{t[0], t[1], t[2], t[3]};
                });
    return;
  }
  const CoverSampler cover(img, nw, nh);
  if (!cover.usable()) return;
  if (!w.identity) {
    walk_pixels(frame, node, w,
                [&](int64_t px, int64_t py, int64_t, int64_t) -> std::optional<Source> {
                  return cover.sample(cover.column(px), cover.row(py));
                });
    return;
  }
  // Under the identity the node pixels of a row are consecutive: fit each
  // column and each row once instead of per pixel.
  if (w.area.empty()) return;
  const int64_t px0 = w.area.x0 - node.bounds.x;
  std::vector<Tap> columns(static_cast<size_t>(w.area.x1 - w.area.x0));
  for (size_t i = 0; i < columns.size(); ++i)
    columns[i] = cover.column(px0 + static_cast<int64_t>(i));
  int64_t row_py = -1;
  const uint8_t* row0 = nullptr;
  const uint8_t* row1 = nullptr;
  uint32_t fy = 0;
  walk_pixels(
      frame, node, w, [&](int64_t px, int64_t py, int64_t, int64_t) -> std::optional<Source> {
        if (py != row_py) {
          row_py = py;
          const Tap t = cover.row(py);
          row0 = cover.row_of(t.t0);
          row1 = cover.row_of(t.t1);
          fy = t.f;
        }
        return CoverSampler::sample_rows(row0, row1, columns[static_cast<size_t>(px - px0)], fy);
      });
}

}  // namespace

uint8_t rounded_coverage(int64_t x, int64_t y, uint32_t width, uint32_t height, uint32_t radius) {
  const int64_t w = width, h = height;
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const int64_t r = std::min({w / 2, h / 2, int64_t{radius}});
  if (r == 0 || (r <= x && x < w - r) || (r <= y && y < h - r)) return 255;
  // Corner pixel: the corner's centre lies 8r in from both edges of that
  // corner; only the part of a sample beyond the centre counts.
  const int64_t cx = x < r ? 8 * r : 8 * (w - r);
  const int64_t cy = y < r ? 8 * r : 8 * (h - r);
  const bool left = x < r, top = y < r;
  const i128 limit = i128{8 * r} * (8 * r);
  uint32_t inside = 0;
  for (int64_t j = 1; j < 8; j += 2) {
    const int64_t sy = 8 * y + j;
    const int64_t dy = std::max<int64_t>(top ? cy - sy : sy - cy, 0);
    for (int64_t i = 1; i < 8; i += 2) {
      const int64_t sx = 8 * x + i;
      const int64_t dx = std::max<int64_t>(left ? cx - sx : sx - cx, 0);
      if (i128{dx} * dx + i128{dy} * dy <= limit) ++inside;
    }
  }
  return static_cast<uint8_t>((inside * 255 + 8) / 16);
}

bool near_polyline(EighthPoint q, std::span<const scene::PathPoint> points, bool closed,
                   uint32_t limit) {
  const size_t n = points.size();
  if (n < 2) return false;
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const scene::PathPoint& p = points[i];
    const scene::PathPoint& r = points[(i + 1) % n];
    if (near_segment(q, int64_t{p.x} * 8, int64_t{p.y} * 8, int64_t{r.x} * 8, int64_t{r.y} * 8,
                     limit)) {
      return true;
    }
  }
  return false;
}

void paint_node(FrameRenderer& renderer, const scene::SceneNode& node, const scene::IntRect& draw,
                const TextRaster* text, const assets::AssetImage* asset, const ShadowMask* shadow,
                const BackdropSample* backdrop) {
  RgbaFrame& frame = renderer.frame;
  const Walk w = plan_walk(frame, node, draw);
  if (w.area.empty()) return;
  const uint32_t nw = node.bounds.width, nh = node.bounds.height;
  using Px = int64_t;
  std::visit(
      [&](const auto& prim) {
        using T = std::decay_t<decltype(prim)>;
        if constexpr (std::is_same_v<T, scene::Box>) {
          walk_pixels(frame, node, w,
                      [&](Px px, Px py, Px, Px) { return box_source(prim, px, py, nw, nh); });
        } else if constexpr (std::is_same_v<T, scene::RoundedBox>) {
          walk_pixels(frame, node, w, [&](Px px, Px py, Px, Px) {
            return rounded_box_source(prim, px, py, nw, nh);
          });
        } else if constexpr (std::is_same_v<T, scene::UiText> ||
                             std::is_same_v<T, scene::UiTextBold> ||
                             std::is_same_v<T, scene::Text>) {
          if (text == nullptr) return;
          walk_pixels(frame, node, w,
                      [&](Px px, Px py, Px, Px) { return text_source(*text, prim.color, px, py); });
        } else if constexpr (std::is_same_v<T, scene::AssetImage>) {
          if (asset != nullptr) paint_asset(frame, node, w, *asset);
        } else if constexpr (std::is_same_v<T, scene::Shadow>) {
          if (shadow == nullptr) return;
          walk_pixels(frame, node, w, [&](Px px, Px py, Px, Px) -> std::optional<Source> {
            if (px >= shadow->width || py >= shadow->height) return std::nullopt;
            const size_t at = static_cast<size_t>(py) * shadow->width + static_cast<size_t>(px);
            if (at >= shadow->coverage.size()) return std::nullopt;
            return with_alpha(prim.color, mul255(shadow->coverage[at], prim.color.a));
          });
        } else if constexpr (std::is_same_v<T, scene::Image>) {
          const Picture pic{prim.rgba.data(), prim.width, prim.height};
          walk_pixels(frame, node, w, [&](Px px, Px py, Px, Px) -> std::optional<Source> {
            const uint8_t* t = nearest(pic, prim.rgba.size(), px, py, nw, nh);
            if (t == nullptr) return std::nullopt;
            return Source{t[0], t[1], t[2], t[3]};
          });
        } else if constexpr (std::is_same_v<T, scene::Path>) {
          paint_path(frame, node, w, prim);
        } else if constexpr (std::is_same_v<T, scene::Symbol>) {
          if (asset == nullptr) return;
          const Picture pic{asset->pixels.data(), asset->width, asset->height};
          walk_pixels(frame, node, w, [&](Px px, Px py, Px, Px) -> std::optional<Source> {
            const uint8_t* t = nearest(pic, asset->pixels.size(), px, py, nw, nh);
            if (t == nullptr) return std::nullopt;
            return with_alpha(prim.color, mul255(t[3], prim.color.a));
          });
        } else if constexpr (std::is_same_v<T, scene::Backdrop>) {
          if (backdrop == nullptr) return;
          const Span region = to_span(backdrop->region);
          const uint64_t stride = backdrop->region.width;
          walk_pixels(frame, node, w, [&](Px px, Px py, Px X, Px Y) -> std::optional<Source> {
            if (X < region.x0 || X >= region.x1 || Y < region.y0 || Y >= region.y1)
              return std::nullopt;
            const uint64_t at = (static_cast<uint64_t>(Y - region.y0) * stride +
                                 static_cast<uint64_t>(X - region.x0)) *
                                3;
            if (at + 3 > backdrop->rgb.size()) return std::nullopt;
            const uint8_t* p = backdrop->rgb.data() + at;
            return Source{p[0], p[1], p[2], rounded_coverage(px, py, nw, nh, prim.radius)};
          });
        }
        // A region draws nothing.
      },
      node.primitive);
}

}  // namespace zl::render
