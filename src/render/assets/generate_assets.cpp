// Build-time generator of the embedded pictures: wallpapers (baseline JPEG),
// application icons (8-bit RGBA PNG) and symbols (8-bit grey-and-alpha PNG),
// all drawn here from flat shapes and letters so the program carries no
// artwork of its own beyond this file. The same inputs always give the same
// pixels: only arithmetic and square roots, no trigonometry, no clock.
//
// usage: generate_assets OUT.bin OUT_INDEX.cpp LETTER_FONT.ttf
//
// OUT.bin holds the picture files back to back; OUT_INDEX.cpp gives the
// offset and length of each slot's file in catalog order.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "render/assets/catalog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <png.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <turbojpeg.h>
#include <vector>

namespace {

using zl::render::assets::k_named_assets;
using zl::render::assets::k_symbol_names;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "generate_assets: %s\n", message.c_str());
  std::exit(1);
}

// ---- drawing ops -------------------------------------------------------------
//
// A drawing is a ';'-separated list of ops in a 96 × 96 design space, scaled
// to the picture. A leading '~' makes an op erase instead of paint.
//   c cx cy r              filled circle
//   o cx cy r w            ring of width w
//   e cx cy rx ry          filled ellipse
//   E cx cy rx ry w        elliptic ring
//   r x y w h rad          filled rounded rectangle
//   R x y w h rad lw       rounded rectangle outline
//   l x1 y1 x2 y2 w        line with round ends
//   L x1 y1 ... xn yn w    polyline with round joins
//   p x1 y1 ... xn yn      filled polygon (even-odd)
//   g HEX cx cy px         one character of the letter font, centred
//   t TEXT cx cy px        a word of the letter font, centred

struct Op {
  char kind = 0;
  bool erase = false;
  std::vector<double> v;
  std::string text;
};

std::vector<Op> parse_ops(std::string_view drawing) {
  std::vector<Op> ops;
  std::stringstream all{std::string(drawing)};
  std::string item;
  while (std::getline(all, item, ';')) {
    std::stringstream in(item);
    std::string head;
    if (!(in >> head)) continue;
    Op op;
    if (head[0] == '~') {
      op.erase = true;
      head.erase(0, 1);
    }
    if (head.size() != 1) fail("bad op '" + item + "'");
    op.kind = head[0];
    if (op.kind == 'g' || op.kind == 't') {
      if (!(in >> op.text)) fail("op without text '" + item + "'");
    }
    double x = 0;
    while (in >> x) op.v.push_back(x);
    static const std::map<char, size_t> arity = {{'c', 3}, {'o', 4}, {'e', 4}, {'E', 5}, {'r', 5},
                                                 {'R', 6}, {'l', 5}, {'g', 3}, {'t', 3}};
    if (auto it = arity.find(op.kind); it != arity.end()) {
      if (op.v.size() != it->second) fail("wrong operand count in '" + item + "'");
    } else if (op.kind == 'L') {
      if (op.v.size() < 5 || op.v.size() % 2 == 0) fail("bad polyline '" + item + "'");
    } else if (op.kind == 'p') {
      if (op.v.size() < 6 || op.v.size() % 2 != 0) fail("bad polygon '" + item + "'");
    } else {
      fail("unknown op '" + item + "'");
    }
    ops.push_back(std::move(op));
  }
  return ops;
}

double seg_dist2(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
  return ex * ex + ey * ey;
}

bool in_rrect(double px, double py, double x, double y, double w, double h, double rad) {
  if (w <= 0 || h <= 0 || px < x || py < y || px > x + w || py > y + h) return false;
  rad = std::min({rad, w / 2, h / 2});
  const double cx = std::clamp(px, x + rad, x + w - rad);
  const double cy = std::clamp(py, y + rad, y + h - rad);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad;
}

bool in_ellipse(double px, double py, double cx, double cy, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return false;
  const double u = (px - cx) / rx, v = (py - cy) / ry;
  return u * u + v * v <= 1;
}

// Whether a design-space point lies inside a geometric op.
bool inside(const Op& op, double x, double y) {
  const auto& v = op.v;
  switch (op.kind) {
  case 'c':
    return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2];
  case 'o': {
    const double d2 = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
    const double lo = std::max(v[2] - v[3] / 2, 0.0), hi = v[2] + v[3] / 2;
    return d2 >= lo * lo && d2 <= hi * hi;
  }
  case 'e':
    return in_ellipse(x, y, v[0], v[1], v[2], v[3]);
  case 'E':
    return in_ellipse(x, y, v[0], v[1], v[2] + v[4] / 2, v[3] + v[4] / 2) &&
           !in_ellipse(x, y, v[0], v[1], v[2] - v[4] / 2, v[3] - v[4] / 2);
  case 'r':
    return in_rrect(x, y, v[0], v[1], v[2], v[3], v[4]);
  case 'R':
    return in_rrect(x, y, v[0], v[1], v[2], v[3], v[4]) &&
           !in_rrect(x, y, v[0] + v[5], v[1] + v[5], v[2] - 2 * v[5], v[3] - 2 * v[5],
                     std::max(v[4] - v[5], 0.0));
  case 'l':
    return seg_dist2(x, y, v[0], v[1], v[2], v[3]) <= v[4] * v[4] / 4;
  case 'L': {
    const double half = v.back() / 2;
    for (size_t i = 0; i + 3 < v.size(); i += 2) {
      if (seg_dist2(x, y, v[i], v[i + 1], v[i + 2], v[i + 3]) <= half * half) return true;
    }
    return false;
  }
  case 'p': {
    bool in = false;
    const size_t n = v.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  }
  default:
    return false;
  }
}

// The letter font, loaded once.
FT_Library g_ft = nullptr;
FT_Face g_face = nullptr;

std::vector<uint32_t> utf8_code_points(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Coverage (0..1) of a text op at picture resolution: the glyphs are set side
// by side at their advances and the inked box is centred on (cx, cy).
void text_coverage(const Op& op, double scale, int size, std::vector<float>& cov) {
  std::vector<uint32_t> cps;
  if (op.kind == 'g') {
    cps.push_back(static_cast<uint32_t>(std::stoul(op.text, nullptr, 16)));
  } else {
    cps = utf8_code_points(op.text);
  }
  const auto px = static_cast<FT_UInt>(std::lround(op.v[2] * scale));
  if (FT_Set_Pixel_Sizes(g_face, 0, std::max<FT_UInt>(px, 1)) != 0) fail("cannot size font");
  struct Placed {
    int x, y, w, h, pitch;
    std::vector<uint8_t> bits;
  };
  std::vector<Placed> placed;
  int pen = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  for (uint32_t cp : cps) {
    if (FT_Get_Char_Index(g_face, cp) == 0) fail("letter font lacks U+" + std::to_string(cp));
    if (FT_Load_Char(g_face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) fail("glyph load");
    const FT_GlyphSlot slot = g_face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Placed p{pen + slot->bitmap_left,   -slot->bitmap_top, static_cast<int>(bm.width),
             static_cast<int>(bm.rows), bm.pitch,          {}};
    p.bits.assign(bm.buffer, bm.buffer + size_t(std::abs(bm.pitch)) * bm.rows);
    if (p.w > 0 && p.h > 0) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x + p.w);
      y1 = std::max(y1, p.y + p.h);
    }
    pen += static_cast<int>(slot->advance.x >> 6);
    placed.push_back(std::move(p));
  }
  if (x1 <= x0) return;
  const int ox = static_cast<int>(std::lround(op.v[0] * scale - (x1 - x0) / 2.0)) - x0;
  const int oy = static_cast<int>(std::lround(op.v[1] * scale - (y1 - y0) / 2.0)) - y0;
  for (const Placed& p : placed) {
    for (int r = 0; r < p.h; ++r) {
      for (int c = 0; c < p.w; ++c) {
        const int X = ox + p.x + c, Y = oy + p.y + r;
        if (X < 0 || Y < 0 || X >= size || Y >= size) continue;
        const float a = p.bits[size_t(r) * p.pitch + c] / 255.0f;
        float& dst = cov[size_t(Y) * size + X];
        dst = dst + a * (1 - dst);
      }
    }
  }
}

// Coverage (0..1) of one op over a size × size picture whose design space is
// scaled by `scale` and shifted by (shift, shift) pixels; 4 × 4 samples a
// pixel for shapes.
std::vector<float> coverage(const Op& op, double scale, double shift, int size) {
  std::vector<float> cov(size_t(size) * size, 0.0f);
  if (op.kind == 'g' || op.kind == 't') {
    Op moved = op;
    moved.v[0] += shift / scale;
    moved.v[1] += shift / scale;
    text_coverage(moved, scale, size, cov);
    return cov;
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double dx = (x + (sx + 0.5) / 4 - shift) / scale;
          const double dy = (y + (sy + 0.5) / 4 - shift) / scale;
          hits += inside(op, dx, dy);
        }
      }
      cov[size_t(y) * size + x] = hits / 16.0f;
    }
  }
  return cov;
}

uint8_t to_byte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// ---- encoders ----------------------------------------------------------------

void append_bytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

std::vector<uint8_t> encode_png(int size, int channels, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) fail("png setup");
  if (setjmp(png_jmpbuf(png))) fail("png encode");
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_IHDR(png, info, size, size, 8,
               channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, const_cast<uint8_t*>(samples.data() + size_t(y) * size * channels));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> encode_jpeg(int width, int height, const std::vector<uint8_t>& rgb) {
  tjhandle handle = tjInitCompress();
  if (!handle) fail("jpeg setup");
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  // Baseline (no progressive flag), full-resolution chroma.
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &buf, &len, TJSAMP_444, 92, 0) !=
      0) {
    fail(std::string("jpeg encode: ") + tjGetErrorStr2(handle));
  }
  std::vector<uint8_t> out(buf, buf + len);
  tjFree(buf);
  tjDestroy(handle);
  return out;
}

// ---- symbols -----------------------------------------------------------------

const std::map<std::string_view, std::string_view>& symbol_drawings() {
  static const std::map<std::string_view, std::string_view> table = {
      {"accessibility",
       "c 48 16 9; l 18 34 78 34 8; l 48 34 48 58 8; L 48 58 34 84 7; L 48 58 62 84 7"},
      {"airplane", "g 2708 48 48 84"},
      {"apps", "c 22 22 8; c 48 22 8; c 74 22 8; c 22 48 8; c 48 48 8; c 74 48 8; c 22 74 8; c 48 "
               "74 8; c 74 74 8"},
      {"archive", "r 12 16 72 18 3; R 18 36 60 46 3 6; l 38 52 58 52 6"},
      {"arrow-left", "l 20 48 78 48 8; L 44 24 20 48 44 72 8"},
      {"arrow-right", "l 18 48 76 48 8; L 52 24 76 48 52 72 8"},
      {"arrow-up", "l 48 20 48 78 8; L 24 44 48 20 72 44 8"},
      {"at", "g 40 48 50 78"},
      {"backspace", "L 32 24 84 24 84 72 32 72 10 48 32 24 6; l 46 38 66 58 6; l 66 38 46 58 6"},
      {"backward", "p 48 24 48 72 12 48; p 84 24 84 72 48 48"},
      {"battery", "R 8 30 70 36 6 6; r 80 40 8 16 2; r 16 38 40 20 2"},
      {"battery-vertical", "R 30 16 36 70 6 6; r 40 6 16 8 2; r 38 50 20 28 2"},
      {"bell", "c 48 40 22; r 26 40 44 24 0; r 16 62 64 8 4; c 48 78 7; c 48 16 5"},
      {"bluetooth", "R 10 22 76 52 26 6; t BT 48 48 36"},
      {"bold", "t B 48 48 80"},
      {"book", "p 10 24 45 30 45 80 10 74; p 51 30 86 24 86 74 51 80"},
      {"branch", "c 30 20 8; c 30 76 8; c 68 30 8; l 30 20 30 76 6; L 68 30 68 46 30 64 6"},
      {"brush", "l 74 12 46 50 10; c 36 64 15"},
      {"bucket", "p 14 42 54 16 82 48 42 76; c 80 74 7"},
      {"calendar", "R 14 18 68 66 6 6; r 14 18 68 18 6; l 32 10 32 24 6; l 64 10 64 24 6; c 34 52 "
                   "5; c 48 52 5; c 62 52 5; c 34 68 5; c 48 68 5"},
      {"camera", "r 8 30 80 52 8; r 32 20 32 14 4; ~c 48 56 17; c 48 56 10"},
      {"cast", "R 12 18 72 56 6 6; ~r 6 50 32 30 0; c 16 80 5; o 16 80 16 5; o 16 80 28 5; ~r 0 81 "
               "96 15 0; ~r 0 0 15 96 0"},
      {"cellular", "r 14 64 12 20 2; r 34 50 12 34 2; r 54 34 12 50 2; r 74 14 12 70 2"},
      {"chat", "r 12 16 72 50 12; p 26 60 26 84 48 60"},
      {"check", "L 16 50 38 72 82 26 10"},
      {"chevron-down", "L 22 36 48 62 74 36 10"},
      {"chevron-left", "L 60 22 34 48 60 74 10"},
      {"chevron-right", "L 36 22 62 48 36 74 10"},
      {"chevron-up", "L 22 60 48 34 74 60 10"},
      {"clock", "o 48 48 34 7; L 48 26 48 48 64 58 7"},
      {"close", "l 24 24 72 72 9; l 72 24 24 72 9"},
      {"cloud", "c 34 56 18; c 54 44 22; c 70 58 14; r 18 56 60 18 9"},
      {"code", "L 34 28 14 48 34 68 8; L 62 28 82 48 62 68 8"},
      {"comment", "R 12 14 72 52 10 6; p 26 62 26 84 46 62; l 28 32 68 32 5; l 28 46 56 46 5"},
      {"commit", "o 48 48 14 7; l 6 48 32 48 7; l 64 48 90 48 7"},
      {"compass", "o 48 48 36 6; p 48 20 58 48 48 76 38 48; ~c 48 48 4"},
      {"compose", "R 12 20 58 64 6 6; ~l 44 56 84 16 18; l 44 56 82 18 8"},
      {"contrast", "c 48 48 34; ~r 48 0 48 96 0; o 48 48 34 6"},
      {"control-center", "R 14 18 68 26 13 5; c 69 31 8; R 14 54 68 26 13 5; c 27 67 8"},
      {"copy", "R 14 12 50 56 6 6; ~r 28 28 56 62 6; R 32 30 50 56 6 6"},
      {"crop", "L 28 8 28 68 88 68 8; L 8 28 68 28 68 88 8"},
      {"desktop", "R 10 14 76 52 6 6; r 40 66 16 12 0; r 26 78 44 8 3"},
      {"dial", "c 28 18 7; c 48 18 7; c 68 18 7; c 28 38 7; c 48 38 7; c 68 38 7; c 28 58 7; c 48 "
               "58 7; c 68 58 7; c 48 78 7"},
      {"display", "r 8 16 80 52 6; ~r 16 24 64 36 2; r 44 68 8 12 0; r 30 80 36 6 3"},
      {"dnd", "c 48 48 36; ~r 24 42 48 12 4"},
      {"document", "R 20 10 56 76 6 6; l 32 34 64 34 5; l 32 48 64 48 5; l 32 62 52 62 5"},
      {"download", "l 48 12 48 60 8; L 28 42 48 62 68 42 8; l 16 80 80 80 8"},
      {"drive", "R 10 30 76 36 8 6; c 72 48 5; l 22 48 50 48 5"},
      {"drop", "c 48 60 24; p 48 8 26.5 50 69.5 50"},
      {"edit", "l 26 62 72 16 10; p 16 76 20 60 32 72; l 14 86 82 86 5"},
      {"eject", "p 48 18 80 56 16 56; r 16 66 64 10 2"},
      {"emoji", "o 48 50 22 6; ~r 0 0 96 52 0; o 48 48 36 6; c 36 38 5; c 60 38 5"},
      {"eraser", "p 14 60 50 24 84 58 48 94; ~p 34 76 48 62 58 72 44 86; l 10 90 90 90 4"},
      {"eye", "E 48 48 38 22 6; c 48 48 11"},
      {"eye-off", "E 48 48 38 22 6; c 48 48 11; ~l 14 14 82 82 14; l 18 18 78 78 6"},
      {"eyedropper", "l 20 76 58 38 7; l 54 26 70 42 14; c 70 26 11"},
      {"file", "p 20 10 58 10 76 28 76 86 20 86; ~p 58 10 76 28 58 28"},
      {"film", "r 16 8 64 80 4; ~r 30 14 36 68 2; ~r 20 14 6 8 0; ~r 20 30 6 8 0; ~r 20 46 6 8 0; "
               "~r 20 62 6 8 0; ~r 20 78 6 6 0; ~r 70 14 6 8 0; ~r 70 30 6 8 0; ~r 70 46 6 8 0; ~r "
               "70 62 6 8 0; ~r 70 78 6 6 0"},
      {"filters", "o 36 38 20 5; o 60 38 20 5; o 48 60 20 5"},
      {"flag", "l 22 10 22 88 7; p 22 14 78 14 66 32 78 50 22 50"},
      {"flashlight", "p 28 10 68 10 58 40 38 40; r 38 40 20 46 4; ~c 48 56 4"},
      {"flip-h", "L 42 20 42 76 12 76 42 20 5; p 54 20 54 76 84 76; l 48 8 48 88 3"},
      {"flip-v", "L 20 42 76 42 76 12 20 42 5; p 20 54 76 54 76 84; l 8 48 88 48 3"},
      {"folder", "p 10 20 38 20 46 28 86 28 86 78 10 78"},
      {"fork",
       "c 26 18 8; c 70 18 8; c 48 80 8; L 26 18 26 38 48 54 48 80 6; L 70 18 70 38 48 54 6"},
      {"forward", "p 12 24 12 72 48 48; p 48 24 48 72 84 48"},
      {"fruit", "c 30 66 15; c 64 70 15; L 30 52 52 14 5; L 64 56 52 14 5; e 66 16 12 6"},
      {"gear", "g 2699 48 48 90"},
      {"globe", "o 48 48 36 5; E 48 48 15 36 5; l 12 48 84 48 5; l 20 30 76 30 4; l 20 66 76 66 4"},
      {"grid",
       "R 12 12 72 72 4 5; l 36 12 36 84 5; l 60 12 60 84 5; l 12 36 84 36 5; l 12 60 84 60 5"},
      {"grid-view", "r 14 14 30 30 7; r 52 14 30 30 7; r 14 52 30 30 7; r 52 52 30 30 15"},
      {"hand", "r 28 44 44 42 12; l 34 48 34 18 9; l 46 44 46 12 9; l 58 44 58 16 9; l 70 52 70 28 "
               "9; l 30 68 16 50 9"},
      {"hash", "l 38 14 30 82 7; l 66 14 58 82 7; l 16 36 84 36 7; l 12 60 80 60 7"},
      {"headphones", "o 48 52 32 7; ~r 0 52 96 44 0; r 12 50 18 32 6; r 66 50 18 32 6"},
      {"heart", "g 2661 48 50 90"},
      {"heart-fill", "g 2665 48 50 90"},
      {"highlighter", "p 30 54 62 18 80 34 46 70; p 30 58 44 72 36 84 18 84; l 54 84 86 84 5"},
      {"home", "p 48 10 90 48 6 48; r 20 46 56 40 0; ~r 40 62 16 24 0"},
      {"hotspot", "c 48 50 7; o 48 50 20 5; o 48 50 34 5; ~p 48 50 10 96 86 96"},
      {"image", "R 12 16 72 64 6 6; p 20 72 40 44 54 62 62 52 76 72; c 64 34 7"},
      {"inbox", "R 12 16 72 66 6 6; L 12 52 32 52 38 64 58 64 64 52 84 52 6"},
      {"info", "o 48 48 36 6; c 48 28 5; l 48 42 48 70 8"},
      {"issue-closed", "o 48 48 34 6; L 32 48 44 60 66 36 7"},
      {"issue-open", "o 48 48 34 6; c 48 48 8"},
      {"italic", "l 56 14 40 82 8; l 42 14 72 14 6; l 24 82 54 82 6"},
      {"keyboard",
       "R 6 24 84 48 6 5; c 20 40 4; c 34 40 4; c 48 40 4; c 62 40 4; c 76 40 4; l 28 58 68 58 6"},
      {"lasso", "E 48 36 32 22 5; L 28 52 24 70 36 86 5"},
      {"layers", "p 48 14 86 34 48 54 10 34; L 12 50 48 70 84 50 6; L 12 66 48 86 84 66 6"},
      {"leaf", "p 16 80 22 42 48 20 82 14 76 48 56 72; ~l 20 76 62 34 4"},
      {"library", "r 12 14 14 70 2; r 32 14 14 70 2; p 52 22 66 18 84 78 70 82"},
      {"line-tool", "l 18 78 78 18 6; c 18 78 9; c 78 18 9"},
      {"link", "R 8 34 46 28 14 6; R 42 34 46 28 14 6"},
      {"list-view",
       "c 18 24 5; l 32 24 84 24 6; c 18 48 5; l 32 48 84 48 6; c 18 72 5; l 32 72 84 72 6"},
      {"location", "c 48 38 24; p 26.5 48 69.5 48 48 88; ~c 48 38 9"},
      {"lock", "o 48 40 18 7; ~r 0 40 96 56 0; r 20 42 56 44 6; ~c 48 60 6"},
      {"magic", "g 2726 40 52 64; g 2726 74 20 28; g 2726 76 78 22"},
      {"marker", "p 36 12 60 12 60 56 48 76 36 56; ~r 36 28 24 4 0"},
      {"menu", "l 16 26 80 26 8; l 16 48 80 48 8; l 16 70 80 70 8"},
      {"merge", "c 28 18 8; c 28 78 8; c 70 62 8; l 28 18 28 78 6; L 28 38 50 62 70 62 6"},
      {"mic", "o 48 42 24 6; ~r 0 0 96 42 0; r 36 10 24 46 12; l 48 66 48 84 6; l 34 84 62 84 6"},
      {"minus", "l 18 48 78 48 9"},
      {"moon", "c 48 48 34; ~c 66 36 28"},
      {"more", "c 20 48 8; c 48 48 8; c 76 48 8"},
      {"more-vertical", "c 48 20 8; c 48 48 8; c 48 76 8"},
      {"move", "l 48 12 48 84 6; l 12 48 84 48 6; p 48 4 36 18 60 18; p 48 92 36 78 60 78; p 4 48 "
               "18 36 18 60; p 92 48 78 36 78 60"},
      {"music", "g 266B 48 50 84"},
      {"new-tab", "R 12 24 60 60 6 6; ~r 52 4 44 42 0; l 72 8 72 38 7; l 57 23 87 23 7"},
      {"night-light", "c 44 52 30; ~c 60 40 26; c 74 20 5; c 82 40 3"},
      {"palette", "c 48 48 38; ~c 62 66 10; ~c 30 32 6; ~c 52 24 6; ~c 26 56 6"},
      {"paperclip", "R 26 8 36 80 18 6; l 44 30 44 66 5; ~r 40 70 22 20 0"},
      {"paste", "R 18 16 60 72 6 6; r 34 8 28 16 4; l 32 46 64 46 5; l 32 62 56 62 5"},
      {"pause", "r 24 18 16 60 3; r 56 18 16 60 3"},
      {"pencil", "l 26 70 70 26 14; p 14 82 18 64 32 78; ~l 60 20 76 36 3"},
      {"person", "c 48 30 16; e 48 82 32 24; ~r 0 90 96 6 0"},
      {"pin", "r 34 10 28 10 3; p 38 20 58 20 62 50 34 50; r 22 50 52 8 3; l 48 58 48 88 5"},
      {"play", "p 26 16 26 80 80 48"},
      {"plus", "l 18 48 78 48 9; l 48 18 48 78 9"},
      {"power", "o 48 52 30 7; ~p 48 52 24 0 72 0; l 48 10 48 48 8"},
      {"pull-request", "c 26 20 8; c 26 76 8; c 70 76 8; l 26 20 26 76 6; L 70 76 70 34 50 34 6; p "
                       "46 22 46 46 34 34"},
      {"queue", "l 14 24 66 24 7; l 14 44 66 44 7; l 14 64 44 64 7; p 58 54 58 86 86 70"},
      {"radio", "R 8 30 80 52 8 6; c 62 56 13; l 18 48 40 48 5; l 18 62 40 62 5; l 20 30 66 10 5"},
      {"redo", "o 46 58 28 7; ~r 0 58 96 38 0; p 86 56 60 56 73 76"},
      {"reload", "o 48 48 30 7; ~p 48 48 96 0 96 40; p 80 12 84 44 54 36"},
      {"rename", "R 8 28 60 40 6 5; l 80 18 80 78 6; l 70 18 90 18 5; l 70 78 90 78 5"},
      {"repeat",
       "L 20 56 20 34 74 34 6; p 74 22 74 46 88 34; L 76 40 76 62 22 62 6; p 22 50 22 74 8 62"},
      {"repeat-one", "L 20 56 20 34 74 34 6; p 74 22 74 46 88 34; L 76 40 76 62 22 62 6; p 22 50 "
                     "22 74 8 62; t 1 48 48 22"},
      {"reply", "p 14 44 40 20 40 68; L 40 44 64 44 80 60 80 78 8"},
      {"resize", "l 24 72 72 24 7; L 44 24 72 24 72 52 7; L 24 44 24 72 52 72 7"},
      {"rotate-ccw", "o 50 52 28 7; ~r 0 0 50 52 0; p 8 52 36 52 22 34"},
      {"rotate-cw", "o 46 52 28 7; ~r 46 0 50 52 0; p 88 52 60 52 74 34"},
      {"rotate-lock", "o 48 48 36 6; ~r 40 0 16 24 0; p 48 4 60 12 48 20; r 34 48 28 22 3; o 48 46 "
                      "9 5; ~r 0 46 96 2 0"},
      {"ruler", "p 10 64 64 10 86 32 32 86; ~l 30 52 38 60 3; ~l 42 40 50 48 3; ~l 54 28 62 36 3"},
      {"scissors", "g 2702 48 48 84"},
      {"screenshot", "L 12 30 12 12 30 12 6; L 66 12 84 12 84 30 6; L 84 66 84 84 66 84 6; L 30 84 "
                     "12 84 12 66 6; c 48 48 12"},
      {"search", "o 40 40 24 7; l 58 58 82 82 10"},
      {"select-ellipse", "E 48 48 36 26 5; ~r 22 0 8 96 0; ~r 66 0 8 96 0; ~r 0 44 96 8 0"},
      {"select-rect", "R 12 20 72 56 2 5; ~r 26 0 10 96 0; ~r 60 0 10 96 0; ~r 0 43 96 10 0"},
      {"send", "p 10 46 86 12 60 86 46 56; ~l 46 56 86 12 3"},
      {"shapes", "c 30 30 18; p 70 12 90 46 50 46; r 46 56 36 30 4; ~c 30 30 10"},
      {"share", "c 72 20 10; c 24 48 10; c 72 76 10; l 24 48 72 20 5; l 24 48 72 76 5"},
      {"shield", "p 48 8 84 20 80 56 48 88 16 56 12 20"},
      {"shuffle", "L 12 28 30 28 62 68 80 68 6; L 12 68 30 68 62 28 80 28 6; p 80 18 80 38 92 28; "
                  "p 80 58 80 78 92 68"},
      {"sidebar", "R 10 16 76 64 6 5; r 10 16 28 64 6"},
      {"signal", "p 12 84 84 84 84 12; ~r 42 0 6 96 0; ~r 62 0 6 96 0"},
      {"skip-next", "p 18 20 18 76 62 48; r 66 20 12 56 2"},
      {"skip-previous", "p 78 20 78 76 34 48; r 18 20 12 56 2"},
      {"sliders",
       "l 14 28 82 28 5; c 34 28 9; l 14 48 82 48 5; c 62 48 9; l 14 68 82 68 5; c 44 68 9"},
      {"sort", "l 34 16 34 80 6; p 34 6 20 26 48 26; l 62 16 62 80 6; p 62 90 48 70 76 70"},
      {"split", "R 10 16 76 64 6 5; l 48 16 48 80 5"},
      {"stamp", "c 48 26 14; r 40 34 16 24 0; r 16 58 64 16 4; r 20 78 56 6 2"},
      {"star", "g 2605 48 50 90"},
      {"star-filled", "c 48 48 44; ~g 2605 48 50 70"},
      {"star-outline", "g 2606 48 50 90"},
      {"sun", "g 2600 48 48 90"},
      {"tabs", "R 10 32 76 50 6 5; r 10 22 30 16 4; r 44 22 30 16 4"},
      {"tag", "p 10 10 48 10 86 48 48 86 10 48; ~c 28 28 7"},
      {"terminal", "R 8 14 80 68 8 5; L 22 34 36 46 22 58 6; l 44 62 66 62 6"},
      {"text-tool", "t T 48 48 80"},
      {"thermometer", "r 40 8 16 56 8; c 48 72 15; ~r 45 16 6 40 3; c 48 72 8"},
      {"thread", "R 10 10 52 36 8 5; R 34 48 52 36 8 5"},
      {"thumb-up", "L 12 44 28 44 28 84 12 84 12 44 5; L 32 44 46 14 58 20 54 40 82 40 86 46 78 84 "
                   "32 84 32 44 5"},
      {"thumb-up-fill", "r 10 42 20 44 3; p 32 44 46 14 58 20 54 40 82 40 86 46 78 84 32 84"},
      {"trash", "r 18 20 60 8 2; r 38 10 20 10 2; p 24 30 72 30 66 86 30 86; ~l 40 40 40 76 4; ~l "
                "56 40 56 76 4"},
      {"ubuntu", "o 48 48 38 6; t U 48 50 48"},
      {"undo", "o 50 58 28 7; ~r 0 58 96 38 0; p 10 56 36 56 23 76"},
      {"volume",
       "o 52 48 16 5; o 52 48 30 5; ~r 0 0 52 96 0; p 10 36 28 36 50 14 50 82 28 60 10 60"},
      {"volume-mute", "p 10 36 28 36 50 14 50 82 28 60 10 60; l 62 36 86 60 6; l 86 36 62 60 6"},
      {"wallet", "r 10 24 76 56 8; ~r 56 40 34 22 6; c 68 51 5"},
      {"wand", "l 16 80 60 36 8; p 72 6 78 20 92 24 78 30 72 44 66 30 52 24 66 20"},
      {"wifi",
       "o 48 80 14 6; o 48 80 32 6; o 48 80 50 6; ~p 48 82 -20 16 -20 96 116 96 116 16; c 48 78 6"},
      {"wifi-fill", "c 48 80 50; ~p 48 82 -20 16 -20 96 116 96 116 16"},
      {"windows", "R 10 10 76 76 12 6; t W 48 50 50"},
      {"x-circle", "c 48 48 38; ~l 32 32 64 64 8; ~l 64 32 32 64 8"},
      {"zoom-in", "o 40 40 26 7; l 60 60 84 84 10; l 28 40 52 40 6; l 40 28 40 52 6"},
      {"zoom-out", "o 40 40 26 7; l 60 60 84 84 10; l 28 40 52 40 6"},
  };
  return table;
}

// A symbol: alpha is the drawing's coverage; the grey level is white so a
// renderer that ignores the tint still shows it on dark panels.
std::vector<uint8_t> draw_symbol(std::string_view drawing) {
  constexpr int size = 96;
  std::vector<float> alpha(size * size, 0.0f);
  for (const Op& op : parse_ops(drawing)) {
    const std::vector<float> cov = coverage(op, 1.0, 0.0, size);
    for (size_t i = 0; i < alpha.size(); ++i) {
      alpha[i] = op.erase ? alpha[i] * (1 - cov[i]) : alpha[i] + cov[i] * (1 - alpha[i]);
    }
  }
  std::vector<uint8_t> ga(size * size * 2);
  for (size_t i = 0; i < alpha.size(); ++i) {
    ga[2 * i] = 255;
    ga[2 * i + 1] = to_byte(alpha[i]);
  }
  return encode_png(size, 2, ga);
}

// ---- icons -------------------------------------------------------------------

struct AppLook {
  uint32_t colour;
  std::string_view drawing;  // white on the tile, in the 96 design space
};

const std::map<std::string_view, AppLook>& app_looks() {
  const auto& s = symbol_drawings();
  static const std::map<std::string_view, AppLook> table = {
      {"files", {0x3B82C4, s.at("folder")}},
      {"browser", {0x2A9D8F, s.at("globe")}},
      {"terminal", {0x2B2D31, s.at("terminal")}},
      {"docs", {0x3D6FD8, s.at("document")}},
      {"mail", {0x2F80ED, "R 10 22 76 52 6 6; L 12 26 48 54 84 26 6"}},
      {"calendar", {0xE05A47, s.at("calendar")}},
      {"chat", {0x34A853, s.at("chat")}},
      {"settings", {0x6B7280, s.at("gear")}},
      {"camera", {0x4B5563, s.at("camera")}},
      {"photos", {0xF2994A, s.at("image")}},
      {"phone", {0x27AE60, "g 260E 48 50 80"}},
      {"store", {0x7C3AED, "o 48 32 16 6; ~r 0 32 96 64 0; r 16 32 64 54 6"}},
      {"launcher", {0x4F46E5, s.at("apps")}},
      {"trash", {0x78716C, s.at("trash")}},
      {"notes", {0xCA8A04, s.at("compose")}},
      {"contacts", {0xA16207, s.at("person")}},
      {"clock", {0x111827, s.at("clock")}},
      {"calculator",
       {0xEA580C, "l 18 30 44 30 6; l 31 17 31 43 6; l 54 30 80 30 6; l 21 57 41 77 6; l 41 57 21 "
                  "77 6; l 54 62 80 62 6; l 54 74 80 74 6"}},
      {"music", {0xDB2777, s.at("music")}},
      {"maps", {0x059669, s.at("location")}},
      {"weather", {0x0284C7, "c 62 34 18; ~c 50 58 30; c 36 60 16; c 54 50 18; r 22 60 56 16 8"}},
      {"code", {0x1D4ED8, s.at("code")}},
      {"preview", {0x0891B2, s.at("eye")}},
      {"imagepro", {0x0F766E, "t Ip 48 48 52"}},
      {"videostory", {0x9333EA, "r 10 22 76 52 8; ~p 38 34 38 62 62 48"}},
      {"cadkit", {0xB91C1C, "t CAD 48 48 36"}},
      {"spreadsheet", {0x15803D, s.at("grid")}},
      {"cellpro", {0x166534, "t Cp 48 48 52"}},
      {"database",
       {0x92400E,
        "e 48 24 30 10; r 18 24 60 52 0; ~E 48 48 30 10 4; ~r 0 38 96 10 0; e 48 76 30 10"}},
      {"edakit", {0x065F46, "t EDA 48 48 36"}},
      {"paint", {0xC2410C, s.at("brush")}},
      {"videotrim", {0x7E22CE, s.at("film")}},
      {"imagelab", {0x0E7490, s.at("layers")}},
      {"videolab", {0x6D28D9, s.at("film")}},
      {"imagelite", {0x0369A1, s.at("image")}},
      {"imagesketch", {0xBE185D, s.at("pencil")}},
      {"videoeditor", {0x5B21B6, s.at("film")}},
  };
  return table;
}

struct Rgbf {
  double r, g, b;
};

Rgbf unpack(uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}

Rgbf mix(Rgbf a, Rgbf b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Each family has its own tile: a shape (in the 96 design space), a shading
// across it and a size for the white drawing.
enum class Shading { flat, vertical, split_diagonal, diagonal, split_horizontal };

struct FamilyTile {
  int size;               // pixels a side
  std::string_view tile;  // one op
  double inner;           // drawing size relative to the picture
  Shading shading;
};

const FamilyTile& family_tile(std::string_view family) {
  static const std::map<std::string_view, FamilyTile> table = {
      {"macos", {128, "r 8 8 80 80 18", 0.56, Shading::vertical}},
      {"windows", {128, "r 6 6 84 84 6", 0.56, Shading::flat}},
      {"ubuntu", {256, "r 4 4 88 88 24", 0.62, Shading::split_diagonal}},
      {"ios", {128, "r 0 0 96 96 21", 0.62, Shading::diagonal}},
      {"android", {128, "c 48 48 46", 0.62, Shading::split_horizontal}},
  };
  const auto it = table.find(family);
  if (it == table.end()) fail("unknown family " + std::string(family));
  return it->second;
}

std::vector<uint8_t> draw_icon(std::string_view family, const AppLook& look) {
  const FamilyTile& ft = family_tile(family);
  const int size = ft.size;
  const double scale = size / 96.0;
  const Rgbf base = unpack(look.colour);
  const Rgbf white{1, 1, 1}, black{0, 0, 0};
  std::vector<double> rgba(size_t(size) * size * 4, 0.0);
  const std::vector<float> tile_cov = coverage(parse_ops(ft.tile)[0], scale, 0.0, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / size, v = (y + 0.5) / size;
      Rgbf c = base;
      switch (ft.shading) {
      case Shading::flat:
        break;
      case Shading::vertical:
        c = mix(mix(base, white, 0.25), mix(base, black, 0.15), v);
        break;
      case Shading::split_diagonal:
        c = u + v < 1.0 ? base : mix(base, black, 0.18);
        break;
      case Shading::diagonal:
        c = mix(mix(base, white, 0.2), base, (u + v) / 2);
        break;
      case Shading::split_horizontal:
        c = v < 0.5 ? base : mix(base, white, 0.12);
        break;
      }
      const size_t i = (size_t(y) * size + x) * 4;
      rgba[i] = c.r;
      rgba[i + 1] = c.g;
      rgba[i + 2] = c.b;
      rgba[i + 3] = tile_cov[size_t(y) * size + x];
    }
  }
  // The drawing: white paint clipped to the tile, erasing back to the tile
  // colour.
  const double dscale = scale * ft.inner;
  const double shift = (size - 96 * dscale) / 2;
  std::vector<float> ink(size_t(size) * size, 0.0f);
  for (const Op& op : parse_ops(look.drawing)) {
    const std::vector<float> cov = coverage(op, dscale, shift, size);
    for (size_t i = 0; i < ink.size(); ++i) {
      ink[i] = op.erase ? ink[i] * (1 - cov[i]) : ink[i] + cov[i] * (1 - ink[i]);
    }
  }
  std::vector<uint8_t> out(size_t(size) * size * 4);
  for (size_t p = 0; p < ink.size(); ++p) {
    for (int k = 0; k < 3; ++k) {
      const double c = rgba[4 * p + k];
      out[4 * p + k] = to_byte(c + (1 - c) * ink[p]);
    }
    out[4 * p + 3] = to_byte(rgba[4 * p + 3]);
  }
  return encode_png(size, 4, out);
}

// ---- wallpapers ---------------------------------------------------------------

struct Disc {
  double cx, cy, r;  // fractions of the width (cx, r) and height (cy)
  uint32_t colour;
  double alpha;
};

struct WallpaperLook {
  int width, height;
  uint32_t from, to;  // diagonal gradient, top left to bottom right
  std::vector<Disc> discs;
};

std::vector<uint8_t> draw_wallpaper(const WallpaperLook& look) {
  const int w = look.width, h = look.height;
  const Rgbf from = unpack(look.from), to = unpack(look.to);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w, v = (y + 0.5) / h;
      Rgbf c = mix(from, to, (u + v) / 2);
      for (const Disc& d : look.discs) {
        const double dx = x + 0.5 - d.cx * w, dy = y + 0.5 - d.cy * h;
        const double edge = d.r * w - std::sqrt(dx * dx + dy * dy);
        const double cov = std::clamp(edge + 0.5, 0.0, 1.0) * d.alpha;
        if (cov > 0) c = mix(c, unpack(d.colour), cov);
      }
      const size_t i = (size_t(y) * w + x) * 3;
      rgb[i] = to_byte(c.r);
      rgb[i + 1] = to_byte(c.g);
      rgb[i + 2] = to_byte(c.b);
    }
  }
  return encode_jpeg(w, h, rgb);
}

const std::map<std::string_view, WallpaperLook>& wallpaper_looks() {
  static const std::map<std::string_view, WallpaperLook> table = {
      {"macos",
       {1586,
        992,
        0x1E3A5F,
        0x7A4E8C,
        {{0.78, 0.30, 0.30, 0xF5C16C, 0.35}, {0.25, 0.85, 0.22, 0x5FB3C9, 0.30}}}},
      {"windows",
       {1586,
        992,
        0x0F2A44,
        0x3E7CB1,
        {{0.50, 0.50, 0.28, 0x9FD3F2, 0.25}, {0.50, 0.50, 0.16, 0xE3F2FB, 0.25}}}},
      {"ubuntu",
       {1600,
        900,
        0x1F3B36,
        0x5C8A6E,
        {{0.15, 0.20, 0.20, 0xC9D98A, 0.25}, {0.85, 0.75, 0.26, 0x2E5E55, 0.40}}}},
      {"ios",
       {853,
        1844,
        0x2D1B4E,
        0xD9737A,
        {{0.30, 0.22, 0.45, 0xF6B78E, 0.30}, {0.80, 0.70, 0.55, 0x6A4FA3, 0.35}}}},
      {"android",
       {853,
        1844,
        0x12372A,
        0x8FBF6A,
        {{0.70, 0.18, 0.40, 0xE9F5C8, 0.22}, {0.20, 0.62, 0.50, 0x1E6B52, 0.40}}}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: generate_assets OUT.bin OUT_INDEX.cpp LETTER_FONT.ttf");
  if (FT_Init_FreeType(&g_ft) != 0 || FT_New_Face(g_ft, argv[3], 0, &g_face) != 0) {
    fail(std::string("cannot load ") + argv[3]);
  }

  // Pictures that are meant to be one and the same file.
  const std::map<std::string_view, std::string_view> same_picture = {
      {"icon/windows/code", "icon/macos/code"},
      {"icon/ubuntu/contacts", "icon/ubuntu/phone"},
  };

  std::vector<std::vector<uint8_t>> files;  // distinct files, in first-use order
  std::vector<size_t> file_of_slot;
  std::map<std::string_view, size_t> file_of_name;
  std::map<std::vector<uint8_t>, std::string> seen;  // clash detection
  auto add = [&](std::string_view name, std::vector<uint8_t> bytes) {
    if (auto it = seen.find(bytes); it != seen.end()) {
      fail("pictures of " + it->second + " and " + std::string(name) + " are identical");
    }
    seen.emplace(bytes, std::string(name));
    file_of_name[name] = files.size();
    file_of_slot.push_back(files.size());
    files.push_back(std::move(bytes));
  };

  for (std::string_view name : k_named_assets) {
    if (auto it = same_picture.find(name); it != same_picture.end()) {
      const size_t f = file_of_name.at(it->second);
      file_of_name[name] = f;
      file_of_slot.push_back(f);
      continue;
    }
    if (name.starts_with("wallpaper/")) {
      add(name, draw_wallpaper(wallpaper_looks().at(name.substr(10))));
      continue;
    }
    // "icon/<family>/<app>"
    const size_t slash = name.find('/', 5);
    const std::string_view family = name.substr(5, slash - 5);
    const std::string_view app = name.substr(slash + 1);
    const auto look = app_looks().find(app);
    if (look == app_looks().end()) fail("no look for " + std::string(name));
    add(name, draw_icon(family, look->second));
  }
  const auto& symbols = symbol_drawings();
  if (symbols.size() != k_symbol_names.size()) fail("symbol drawings and names differ in count");
  for (std::string_view name : k_symbol_names) {
    const auto it = symbols.find(name);
    if (it == symbols.end()) fail("no drawing for symbol " + std::string(name));
    add(name, draw_symbol(it->second));
  }

  if (file_of_slot.size() != k_named_assets.size() + k_symbol_names.size()) fail("slot count");
  std::ofstream bin(argv[1], std::ios::binary);
  std::vector<uint64_t> offsets;
  uint64_t at = 0;
  for (const auto& f : files) {
    offsets.push_back(at);
    bin.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    at += f.size();
  }
  if (!bin) fail(std::string("cannot write ") + argv[1]);
  if (at > UINT32_MAX) fail("pictures exceed 4 GiB");

  std::ostringstream index;
  index << "// Generated by generate_assets; do not edit.\n#include <cstdint>\n\n"
           "namespace zl::render::assets::detail {\n\n"
           "// Offset and length of each slot's picture file in the embedded blob.\n"
        << "extern const uint32_t k_picture_files[" << file_of_slot.size() << "][2];\n"
        << "const uint32_t k_picture_files[" << file_of_slot.size() << "][2] = {\n";
  for (size_t f : file_of_slot) index << "    {" << offsets[f] << ", " << files[f].size() << "},\n";
  index << "};\n\n}  // namespace zl::render::assets::detail\n";
  std::ofstream cpp(argv[2]);
  cpp << index.str();
  if (!cpp) fail(std::string("cannot write ") + argv[2]);

  FT_Done_Face(g_face);
  FT_Done_FreeType(g_ft);
  return 0;
}
