#pragma once
// Painting colour glyphs from their paint graphs. A GlyphPainter takes the
// drawing operations of one glyph (outlines, clips, fills, layers and
// transforms) and ends with a premultiplied floating-point RGBA image of a
// fixed pixel box. Every geometric, trigonometric and compositing step is
// done here with fixed constants and integer coverage, never by a platform
// graphics library, so the pixels are the same everywhere.
//
// walk_colour_glyph drives a painter from the colour table of a face.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace zl::render::colr {

// (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  bool operator==(const Affine&) const = default;
};

// m × n: applies n first.
Affine multiply(const Affine& m, const Affine& n);

struct SinCos {
  float sin = 0;
  float cos = 1;
};
// Sine and cosine of an angle in half-turns (1.0 = 180 degrees) from fixed
// polynomials, exact at whole half-turns.
SinCos sin_cos_half_turns(float v);

// Angle of (x, y) in half-turns, 0 up to 2, counter-clockwise from +x.
float vector_angle(float x, float y);

// An edge of a flattened outline, in pixels of the painter's box.
struct Edge {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Edge&) const = default;
};

// Turns an outline given in font units into closed edges: each point is
// mapped through `transform` as it is read and curves are split into line
// pieces by their size in pixels.
class PathFlattener {
 public:
  PathFlattener(const Affine& transform, std::vector<Edge>& out) : t_(transform), out_(out) {}
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();

 private:
  struct Point {
    float x = 0, y = 0;
  };
  Point map(float x, float y) const;
  void edge_to(Point p);
  Affine t_;
  std::vector<Edge>& out_;
  Point start_;
  Point current_;
};

// A half-open rectangle of pixels.
struct PixelBox {
  uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PixelBox&) const = default;
};

// Coverage of the edges under the non-zero rule: width × height bytes, rows
// from the top, 0 outside to 255 inside, from 16 sample rows per pixel row and
// exact horizontal spans in 1/256 pixel. `inked`, when given, receives a box
// outside which every byte is 0 (empty when all are).
std::vector<uint8_t> rasterize_coverage(std::span<const Edge> edges, uint64_t width,
                                        uint64_t height, PixelBox* inked = nullptr);

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

// Premultiplied red, green, blue, alpha in 0..1.
using Premul = std::array<float, 4>;
Premul premultiply(Rgba8 colour);

struct GradientStop {
  float offset = 0;
  Premul colour{};
};
enum class Extend : uint8_t { pad = 0, repeat = 1, reflect = 2 };

// Sorts stops by offset, stable, under the IEEE total order of floats.
void sort_stops(std::vector<GradientStop>& stops);
// The colour of a gradient at t; transparent without stops or for a
// non-finite t.
Premul sample_stops(std::span<const GradientStop> stops, Extend extend, float t);

struct SolidPaint {
  Rgba8 colour;
};
struct LinearGradient {
  std::vector<GradientStop> stops;
  Extend extend = Extend::pad;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct RadialGradient {
  std::vector<GradientStop> stops;
  Extend extend = Extend::pad;
  float x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
};
struct SweepGradient {
  std::vector<GradientStop> stops;
  Extend extend = Extend::pad;
  float cx = 0, cy = 0;
  float start = 0, end = 0;  // half-turns
};
using Paint = std::variant<SolidPaint, LinearGradient, RadialGradient, SweepGradient>;

// Composite modes 0 (clear) to 27 (luminosity), numbered as in the colour
// table; 24 to 27 paint as source-over.
inline constexpr uint8_t k_source_over = 3;
inline constexpr uint8_t k_last_mode = 27;

// Where a painter reads glyph outlines (in font units, y up).
class OutlineSource {
 public:
  virtual ~OutlineSource() = default;
  // Feeds the outline of `glyph` to `sink`; a glyph without one feeds nothing.
  virtual void outline(uint16_t glyph, PathFlattener& sink) const = 0;
};

struct PaintLayer {
  uint8_t mode = k_source_over;
  std::vector<float> pixels;  // width × height × (r, g, b, a), premultiplied
};

class GlyphPainter {
 public:
  // A box of width × height pixels (the caller bounds it) whose base
  // transform maps font units to box pixels.
  GlyphPainter(const OutlineSource* face, const Affine& base, uint64_t width, uint64_t height);

  void outline(uint16_t glyph);
  void fill(const Paint& paint);
  void clip_to_path();
  void clip_to_box(float x_min, float y_min, float x_max, float y_max);
  void restore_clip();
  void begin_layer(uint8_t mode);
  void end_layer();
  void translate(float tx, float ty);
  void scale(float sx, float sy);
  void rotate(float half_turns);
  void skew(float x_half_turns, float y_half_turns);
  void transform(const Affine& t);
  void restore_transform();

  const Affine& top_transform() const { return transforms_.back(); }
  const std::vector<Edge>& path() const { return path_; }
  const std::vector<uint8_t>& top_clip() const { return clips_.back(); }
  size_t transform_depth() const { return transforms_.size(); }
  size_t clip_depth() const { return clips_.size(); }
  size_t layer_depth() const { return layers_.size(); }
  // The root layer: the painter's result.
  const PaintLayer& result() const { return layers_.front(); }
  uint64_t width() const { return width_; }
  uint64_t height() const { return height_; }

 private:
  void push_clip(std::vector<uint8_t> mask, PixelBox inked);

  std::vector<Affine> transforms_;
  std::vector<Edge> path_;
  std::vector<std::vector<uint8_t>> clips_;
  // Per clip, a box outside which it is 0: fills and composites skip the rest.
  std::vector<PixelBox> clip_boxes_;
  std::vector<PaintLayer> layers_;
  const OutlineSource* face_;
  uint64_t width_;
  uint64_t height_;
};

// A face with a colour table (version 1) and a palette table. Glyph outlines
// and metrics come from the font parser, which is not safe from two threads
// at once: callers hold `lock()` for every use.
class ColourFace : public OutlineSource {
 public:
  // Nullopt when the bytes do not parse as a font. The bytes must outlive
  // the face.
  static std::optional<ColourFace> open(std::span<const uint8_t> bytes);
  ColourFace(ColourFace&& other) noexcept;
  ColourFace& operator=(ColourFace&&) = delete;
  ColourFace(const ColourFace&) = delete;
  ~ColourFace() override;

  std::mutex& lock() const { return *mutex_; }
  uint32_t units_per_em() const;
  int16_t ascender() const;
  int16_t descender() const;
  std::optional<int64_t> advance(uint16_t glyph) const;
  // Whether the colour table has a paint graph for the glyph.
  bool has_colour_glyph(uint16_t glyph) const;
  std::span<const uint8_t> colour_table() const { return colr_; }
  // Palette 0; empty without a palette table.
  const std::vector<Rgba8>& palette() const { return palette_; }
  void outline(uint16_t glyph, PathFlattener& sink) const override;

 private:
  ColourFace() = default;
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  std::unique_ptr<std::mutex> mutex_;
  std::span<const uint8_t> colr_;
  std::vector<Rgba8> palette_;
};

// Offset of the glyph's root paint in a colour table (version 1).
std::optional<uint32_t> base_paint(std::span<const uint8_t> colr, uint16_t glyph);
// The glyph's clip box in a colour table: x min, y min, x max, y max in
// font units.
std::optional<std::array<float, 4>> clip_box(std::span<const uint8_t> colr, uint16_t glyph);

// The process-wide colour emoji face, parsed on first use; a face that does
// not parse is an internal fault.
ColourFace& emoji_face();

// Paints the graph of `glyph` with palette 0, no variation and black as the
// foreground colour. False when the glyph has no graph or the walk fails (a
// paint reached again while it is being painted, more than 64 nested paints,
// a paint the table cannot give). The caller holds the face's lock.
bool walk_colour_glyph(const ColourFace& face, uint16_t glyph, GlyphPainter& painter);
// The same walk over a colour table and palette; outlines come from the
// painter's face.
bool walk_colour_table(std::span<const uint8_t> colr, std::span<const Rgba8> palette,
                       uint16_t glyph, GlyphPainter& painter);

}  // namespace zl::render::colr
