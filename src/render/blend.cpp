#include "render/blend.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <variant>

#include "render/node_painter.hpp"
#include "render/text_raster.hpp"

namespace zl::render {

namespace {

// Half-open pixel box, wide enough that no 32-bit edge sum wraps.
struct Box64 {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box64 to_box(const scene::IntRect& r) {
  return {r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height};
}

scene::IntRect to_rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<uint32_t>(x1 - x0),
          static_cast<uint32_t>(y1 - y0)};
}

uint8_t* pixel_at(RgbaFrame& frame, int64_t x, int64_t y) {
  return frame.pixels.data() + (static_cast<size_t>(y) * frame.width + static_cast<size_t>(x)) * 4;
}

void fill_rows(RgbaFrame& frame, const Box64& b, const scene::Color& c) {
  const uint8_t px[4] = {c.r, c.g, c.b, c.a};
  const size_t count = static_cast<size_t>(b.x1 - b.x0);
  if (count == 0) return;
  for (int64_t y = b.y0; y < b.y1; ++y) {
    uint8_t* row = pixel_at(frame, b.x0, y);
    std::memcpy(row, px, 4);
    // Doubling copies: a row of n pixels costs log n memcpy calls.
    size_t done = 1;
    while (done < count) {
      const size_t n = std::min(done, count - done);
      std::memcpy(row + done * 4, row, n * 4);
      done += n;
    }
  }
}

const scene::Color* text_color(const scene::Primitive& primitive) {
  if (const auto* t = std::get_if<scene::Text>(&primitive)) return &t->color;
  if (const auto* t = std::get_if<scene::UiText>(&primitive)) return &t->color;
  if (const auto* t = std::get_if<scene::UiTextBold>(&primitive)) return &t->color;
  return nullptr;
}

}  // namespace

uint8_t rounded_clip_coverage(const scene::SceneNode& node, int64_t x, int64_t y) {
  if (!node.rounded_clip) return 255;
  const scene::RoundedClip& q = *node.rounded_clip;
  return rounded_coverage(x - q.rect.x, y - q.rect.y, q.rect.width, q.rect.height, q.radius);
}

void composite_text_spans(FrameRenderer& renderer, const scene::SceneNode& node,
                          const scene::IntRect& draw, const TextRaster& raster) {
  const scene::Color* color = text_color(node.primitive);
  if (color == nullptr || raster.spans.empty()) return;
  const size_t rw = raster.width, rh = raster.height;
  // A raster whose layers do not match its size would be read out of bounds.
  if (raster.mask.size() != rw * rh) return;
  const bool layered = !raster.colour.empty();
  if (layered && raster.colour.size() != rw * rh * 4) return;

  RgbaFrame& frame = renderer.frame;
  const Box64 d = to_box(draw);
  const int64_t bx = node.bounds.x, by = node.bounds.y;
  const uint32_t ca = color->a, o = node.opacity;
  const bool clipped = node.rounded_clip.has_value();
  for (const auto& span : raster.spans) {
    if (span.row >= rh) continue;
    const int64_t y = by + span.row;
    if (y < d.y0 || y >= d.y1) continue;
    const int64_t x_end = std::min<int64_t>(span.x_end, static_cast<int64_t>(rw));
    const int64_t x0 = std::max(bx + span.x_start, d.x0);
    const int64_t x1 = std::min(bx + x_end, d.x1);
    if (x0 >= x1) continue;
    const uint8_t* mask = raster.mask.data() + size_t{span.row} * rw;
    const uint8_t* layer = layered ? raster.colour.data() + size_t{span.row} * rw * 4 : nullptr;
    uint8_t* out = pixel_at(frame, x0, y);
    for (int64_t x = x0; x < x1; ++x, out += 4) {
      const size_t col = static_cast<size_t>(x - bx);
      const uint32_t c = clipped ? rounded_clip_coverage(node, x, y) : 255;
      const uint32_t g = (mask[col] * ca + 127) / 255;
      if (layer == nullptr) {
        blend_pixel(out, color->r, color->g, color->b, c * ((g * o + 127) / 255));
        continue;
      }
      // The colour glyph lies over the plain text colour, which shows
      // through where the glyph is transparent.
      const uint8_t* l = layer + col * 4;
      const uint32_t la = l[3];
      const uint32_t a = la + (g * (255 - la) + 127) / 255;
      if (a == 0) continue;
      const auto channel = [&](uint32_t lc, uint32_t t) {
        return static_cast<uint8_t>(
            std::min<uint32_t>((255 * lc + a / 2 + (255 - la) * g * t / 255) / a, 255));
      };
      blend_pixel(out, channel(l[0], color->r), channel(l[1], color->g), channel(l[2], color->b),
                  c * ((std::min<uint32_t>(a, 255) * o + 127) / 255));
    }
  }
}

void fill_opaque_box(FrameRenderer& renderer, const scene::SceneNode& node,
                     const scene::IntRect& draw) {
  const auto& box = std::get<scene::Box>(node.primitive);
  const Box64 d = to_box(draw);
  if (!node.rounded_clip) {
    fill_rows(renderer.frame, d, box.fill);
    return;
  }
  // Only the straight band between the rounded corners is filled directly;
  // the rows above and below it go through the painter, which weighs the
  // corner coverage.
  const scene::RoundedClip& clip = *node.rounded_clip;
  const Box64 q = to_box(clip.rect);
  const uint32_t r = std::min({clip.radius, clip.rect.width / 2, clip.rect.height / 2});
  const int64_t band_y0 = std::min<int64_t>(q.y0 + r, INT32_MAX);
  const int64_t band_y1 = band_y0 + clip.rect.height - 2 * int64_t{r};
  const int64_t t = std::max(d.y0, band_y0), e = std::min(d.y1, band_y1);
  const int64_t x0 = std::max(d.x0, q.x0), x1 = std::min(d.x1, q.x1);
  if (t >= e || x0 >= x1) {
    paint_node(renderer, node, draw, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  fill_rows(renderer.frame, {x0, t, x1, e}, box.fill);
  if (d.y0 < t) {
    paint_node(renderer, node, to_rect(d.x0, d.y0, d.x1, t), nullptr, nullptr, nullptr, nullptr);
  }
  if (e < d.y1) {
    paint_node(renderer, node, to_rect(d.x0, e, d.x1, d.y1), nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace zl::render
