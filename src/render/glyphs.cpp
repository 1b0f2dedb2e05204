#include "render/glyphs.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_SIZES_H

#include "common/error.hpp"
#include "render/embedded_fonts.hpp"
#include "render/text_metrics.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zl::render {

namespace {

using scene::Typeface;

struct BuiltinFace {
  const char* file;     // name of the embedded font
  const char* failure;  // what a face that does not parse stops with
};

constexpr const char* k_platform_failure = "bundled platform font is valid";
constexpr const char* k_oblique_failure = "bundled oblique font is valid";

// Indexed by FaceId. Within each platform family: regular, bold, italic,
// bold italic, so face = base + 2 * italic + bold.
constexpr std::array<BuiltinFace, k_builtin_face_count> k_builtin_faces = {{
    {"dejavu_sans_mono", "bundled font is valid"},
    {"dejavu_sans", "bundled UI font is valid"},
    {"dejavu_sans_bold", "bundled bold font is valid"},
    {"inter", k_platform_failure},
    {"inter_bold", k_platform_failure},
    {"inter_italic", k_platform_failure},
    {"inter_bold_italic", k_platform_failure},
    {"open_sans", k_platform_failure},
    {"open_sans_bold", k_platform_failure},
    {"open_sans_italic", k_platform_failure},
    {"open_sans_bold_italic", k_platform_failure},
    {"ubuntu_sans", k_platform_failure},
    {"ubuntu_sans_bold", k_platform_failure},
    {"ubuntu_sans_italic", k_platform_failure},
    {"ubuntu_sans_bold_italic", k_platform_failure},
    {"roboto", k_platform_failure},
    {"roboto_bold", k_platform_failure},
    {"roboto_italic", k_platform_failure},
    {"roboto_bold_italic", k_platform_failure},
    {"dejavu_sans_oblique", k_oblique_failure},
    {"dejavu_sans_bold_oblique", k_oblique_failure},
}};

// First face of each platform family, by Typeface (deja_vu and mono have
// their own rules).
FaceId family_base(Typeface typeface) {
  switch (typeface) {
  case Typeface::inter:
    return 3;
  case Typeface::open_sans:
    return 7;
  case Typeface::ubuntu:
    return 11;
  case Typeface::roboto:
    return 15;
  default:
    return k_ui_face;
  }
}

// Pack faces belong to the whole process and loading a glyph changes a
// face's state, so every use of one is serialised here.
std::mutex g_pack_mutex;

FT_Face parse_face(FT_Library library, FaceId id) {
  const BuiltinFace& entry = k_builtin_faces[id];
  const auto bytes = embedded_font(entry.file);
  FT_Face face = nullptr;
  if (!bytes || FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                                   &face) != 0)
    panic(entry.failure);
  // The reference scale every face is parsed at; glyphs set their own size.
  if (face->num_glyphs <= 0 || !FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, 40) != 0) {
    FT_Done_Face(face);
    panic(entry.failure);
  }
  return face;
}

// Rasterises glyph `index` of `face` at `pixels` into coverage and metrics.
// A glyph the rasteriser cannot load or draw comes back empty.
GlyphBitmap render_glyph(FT_Face face, FT_UInt index, uint32_t pixels) {
  GlyphBitmap out;
  if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return out;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
  FT_GlyphSlot slot = face->glyph;
  out.advance_x = static_cast<float>(slot->advance.x) / 64.0f;
  out.advance_y = static_cast<float>(slot->advance.y) / 64.0f;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    out.bounds = {static_cast<float>(box.xMin) / 64.0f, static_cast<float>(box.yMin) / 64.0f,
                  static_cast<float>(box.xMax - box.xMin) / 64.0f,
                  static_cast<float>(box.yMax - box.yMin) / 64.0f};
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return out;
  out.width = bitmap.width;
  out.height = bitmap.rows;
  out.xmin = slot->bitmap_left;
  out.ymin = slot->bitmap_top - static_cast<int32_t>(bitmap.rows);
  out.coverage.resize(size_t{out.width} * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    const int64_t pitch = bitmap.pitch;
    const uint8_t* row = bitmap.buffer + static_cast<int64_t>(y) * pitch;
    std::copy_n(row, out.width, out.coverage.data() + size_t{y} * out.width);
  }
  return out;
}

// Runs `work` on pack face n at a size of its own, leaving the shared face at
// the size it had.
template <typename Work> auto with_pack_face(font_pack::PackFace n, Work&& work) {
  FT_Face face = font_pack::load_fallback_face(n);
  std::lock_guard lock(g_pack_mutex);
  FT_Size shared = face->size;
  FT_Size own = nullptr;
  if (FT_New_Size(face, &own) != 0) panic("bundled fallback face is valid");
  FT_Activate_Size(own);
  auto result = work(face);
  FT_Activate_Size(shared);
  FT_Done_Size(own);
  return result;
}

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// ---- fitting of monospace glyphs ------------------------------------------

namespace glyph_fit {

// Folds every row into the nearest of its one or two heaviest rows, so a dash
// is one crisp row and an equals sign two rows with a gap, at any size.
void snap_rows(GlyphBitmap& glyph, int target_rows) {
  const uint32_t w = glyph.width;
  const uint32_t h = glyph.height;
  std::vector<uint64_t> sums(h, 0);
  std::vector<uint32_t> inked;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) sums[y] += glyph.coverage[size_t{y} * w + x];
    if (sums[y] != 0) inked.push_back(y);
  }
  if (inked.empty()) return;
  std::ranges::stable_sort(inked, [&](uint32_t a, uint32_t b) { return sums[a] > sums[b]; });
  std::vector<uint32_t> targets{inked[0]};
  if (target_rows == 2) {
    for (size_t i = 1; i < inked.size(); ++i) {
      const uint32_t r = inked[i];
      if ((r > targets[0] ? r - targets[0] : targets[0] - r) > 1) {
        targets.push_back(r);
        break;
      }
    }
  }
  std::vector<uint8_t> out(glyph.coverage.size(), 0);
  for (uint32_t y = 0; y < h; ++y) {
    uint32_t best = targets[0];
    uint32_t best_distance = y > best ? y - best : best - y;
    for (size_t t = 1; t < targets.size(); ++t) {
      const uint32_t d = y > targets[t] ? y - targets[t] : targets[t] - y;
      if (d < best_distance || (d == best_distance && targets[t] < best)) {
        best = targets[t];
        best_distance = d;
      }
    }
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t& to = out[size_t{best} * w + x];
      to = static_cast<uint8_t>(std::min(255u, uint32_t{to} + glyph.coverage[size_t{y} * w + x]));
    }
  }
  glyph.coverage = std::move(out);
}

}  // namespace glyph_fit

namespace {

// A tilde at small sizes flattens into a dash; drawing it from the
// double-size outline folded to half width keeps its waves.
void fit_tilde(GlyphBitmap& glyph, FT_Face mono, uint32_t size) {
  const GlyphBitmap big = render_glyph(mono, FT_Get_Char_Index(mono, U'~'), 2 * size);
  if (big.width == 0 || big.height == 0) return;
  const uint32_t p = static_cast<uint32_t>(big.xmin) & 1;
  const uint32_t w = (big.width + p + 1) / 2;
  std::vector<uint32_t> sums(size_t{w} * big.height, 0);
  for (uint32_t y = 0; y < big.height; ++y)
    for (uint32_t x = 0; x < big.width; ++x)
      sums[size_t{y} * w + (x + p) / 2] += big.coverage[size_t{y} * big.width + x];
  std::vector<uint8_t> coverage(sums.size());
  for (size_t i = 0; i < sums.size(); ++i)
    coverage[i] = static_cast<uint8_t>(std::min<uint32_t>(255, sums[i] - sums[i] / 2));
  const int32_t ymin =
      glyph.ymin + static_cast<int32_t>(glyph.height / 2) - static_cast<int32_t>(big.height / 2);
  glyph.coverage = std::move(coverage);
  glyph.width = w;
  glyph.height = big.height;
  glyph.xmin = static_cast<int32_t>(floor_div(big.xmin, 2));
  glyph.ymin = ymin;
}

}  // namespace

namespace glyph_fit {

// A small mark standing free inside a counter (the dot of a circled dot, say)
// fades to grey when it shrinks to a few pixels; stretch it back to full ink.
void fit_enclosed_mark(GlyphBitmap& glyph) {
  const int64_t w = glyph.width;
  const int64_t h = glyph.height;
  const auto at = [&](int64_t x, int64_t y) { return static_cast<size_t>(y * w + x); };
  const auto dark = [&](int64_t x, int64_t y) { return glyph.coverage[at(x, y)] >= 128; };
  constexpr int64_t dx[4] = {-1, 1, 0, 0};
  constexpr int64_t dy[4] = {0, 0, -1, 1};

  // Light pixels reachable from a light border pixel.
  std::vector<uint8_t> outside(glyph.coverage.size(), 0);
  std::vector<std::pair<int64_t, int64_t>> stack;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && !dark(x, y) && !outside[at(x, y)]) {
        outside[at(x, y)] = 1;
        stack.emplace_back(x, y);
      }
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    for (int k = 0; k < 4; ++k) {
      const int64_t nx = x + dx[k];
      const int64_t ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || dark(nx, ny) || outside[at(nx, ny)]) continue;
      outside[at(nx, ny)] = 1;
      stack.emplace_back(nx, ny);
    }
  }

  struct Component {
    std::vector<size_t> pixels;
    int64_t x0, y0, x1, y1;
    uint8_t peak;
  };
  std::vector<uint8_t> seen(glyph.coverage.size(), 0);
  std::optional<Component> enclosed;
  int enclosed_count = 0;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      if (!dark(x, y) || seen[at(x, y)]) continue;
      Component c{{}, x, y, x, y, 0};
      bool is_enclosed = true;
      seen[at(x, y)] = 1;
      stack.emplace_back(x, y);
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        c.pixels.push_back(at(px, py));
        c.peak = std::max(c.peak, glyph.coverage[at(px, py)]);
        c.x0 = std::min(c.x0, px);
        c.x1 = std::max(c.x1, px);
        c.y0 = std::min(c.y0, py);
        c.y1 = std::max(c.y1, py);
        if (px == 0 || py == 0 || px == w - 1 || py == h - 1) is_enclosed = false;
        for (int k = 0; k < 4; ++k) {
          const int64_t nx = px + dx[k];
          const int64_t ny = py + dy[k];
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          if (!dark(nx, ny)) {
            if (outside[at(nx, ny)]) is_enclosed = false;
            continue;
          }
          if (seen[at(nx, ny)]) continue;
          seen[at(nx, ny)] = 1;
          stack.emplace_back(nx, ny);
        }
      }
      if (is_enclosed) {
        ++enclosed_count;
        enclosed = std::move(c);
      }
    }
  }
  if (enclosed_count != 1) return;
  const Component& c = *enclosed;
  if (w < 3 * (c.x1 - c.x0 + 1) || h < 3 * (c.y1 - c.y0 + 1) || c.peak >= 255) return;
  const uint32_t m = c.peak;
  for (const size_t i : c.pixels) {
    const uint32_t v = glyph.coverage[i];
    glyph.coverage[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + m / 2) / m));
  }
}

}  // namespace glyph_fit

namespace {

void fit_mono_glyph(GlyphBitmap& glyph, char32_t c, FT_Face mono, uint32_t size) {
  switch (c) {
  case U'-':
  case U'_':
  case 0x00AF:
  case 0x2010:
  case 0x2011:
  case 0x2013:
  case 0x2014:
  case 0x2212:
    glyph_fit::snap_rows(glyph, 1);
    return;
  case U'=':
    glyph_fit::snap_rows(glyph, 2);
    return;
  case U'~':
    fit_tilde(glyph, mono, size);
    return;
  default:
    glyph_fit::fit_enclosed_mark(glyph);
    return;
  }
}

// Empties a cache whole once it reaches its budget.
template <typename Cache> void trim(Cache& cache, uint64_t& bytes) {
  if (cache.size() >= k_glyph_cache_entries || bytes > k_glyph_cache_bytes) {
    cache.clear();
    bytes = 0;
  }
}

uint16_t at_least_one(uint16_t size) { return size == 0 ? 1 : size; }

}  // namespace

// ---- faces -----------------------------------------------------------------

GlyphFaces::GlyphFaces() {
  if (FT_Init_FreeType(&library_) != 0) panic(k_builtin_faces[k_mono_face].failure);
  faces_[k_mono_face] = parse_face(library_, k_mono_face);
}

GlyphFaces::~GlyphFaces() { release(); }

void GlyphFaces::release() {
  for (FT_Face& face : faces_) {
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
  }
  if (library_ != nullptr) FT_Done_FreeType(library_);
  library_ = nullptr;
}

GlyphFaces::GlyphFaces(GlyphFaces&& other) noexcept
    : glyph_cache(std::move(other.glyph_cache)),
      glyph_cache_bytes(std::exchange(other.glyph_cache_bytes, 0)),
      glyph_id_cache(std::move(other.glyph_id_cache)),
      glyph_id_cache_bytes(std::exchange(other.glyph_id_cache_bytes, 0)),
      library_(std::exchange(other.library_, nullptr)), faces_(std::exchange(other.faces_, {})) {}

GlyphFaces& GlyphFaces::operator=(GlyphFaces&& other) noexcept {
  if (this != &other) {
    release();
    glyph_cache = std::move(other.glyph_cache);
    glyph_cache_bytes = std::exchange(other.glyph_cache_bytes, 0);
    glyph_id_cache = std::move(other.glyph_id_cache);
    glyph_id_cache_bytes = std::exchange(other.glyph_id_cache_bytes, 0);
    library_ = std::exchange(other.library_, nullptr);
    faces_ = std::exchange(other.faces_, {});
  }
  return *this;
}

FT_FaceRec_* GlyphFaces::face(FaceId id) {
  if (id >= k_builtin_face_count) panic("built-in face " + std::to_string(id) + " exists");
  if (faces_[id] == nullptr) {
    // A moved-from renderer gets a library again rather than crashing.
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) panic(k_builtin_faces[id].failure);
    faces_[id] = parse_face(library_, id);
  }
  return faces_[id];
}

bool GlyphFaces::is_parsed(FaceId id) const {
  return id < k_builtin_face_count && faces_[id] != nullptr;
}

FT_FaceRec_* ui_face(GlyphFaces& faces) { return faces.face(k_ui_face); }
FT_FaceRec_* bold_face(GlyphFaces& faces) { return faces.face(k_bold_face); }

// ---- face choice -----------------------------------------------------------

namespace {

FaceId monospace_rule(GlyphFaces& faces, char32_t c) {
  if (FT_Get_Char_Index(faces.face(k_mono_face), c) != 0) return k_mono_face;
  const font_pack::PackFace pack = text::fallback_face(false, scene::Lang::none, c);
  if (pack == font_pack::k_no_face) return k_mono_face;
  return static_cast<FaceId>(k_pack_face_base + pack);
}

}  // namespace

FaceId glyph_face(GlyphFaces& faces, char32_t c, TextKind kind, bool italic,
                  scene::Typeface typeface) {
  if (kind == TextKind::text) return monospace_rule(faces, c);
  const bool bold = kind == TextKind::ui_text_bold;
  const auto found = text::metrics_face(typeface, text::make_style(bold, italic), c);
  const FaceId upright = bold ? k_bold_face : k_ui_face;
  if (!found) return upright;
  switch (found->typeface) {
  case Typeface::mono:
    return monospace_rule(faces, c);
  case Typeface::inter:
  case Typeface::open_sans:
  case Typeface::ubuntu:
  case Typeface::roboto:
    return static_cast<FaceId>(family_base(found->typeface) + 2 * (found->italic ? 1 : 0) +
                               (bold ? 1 : 0));
  default:
    return found->italic ? static_cast<FaceId>(k_oblique_face + (bold ? 1 : 0)) : upright;
  }
}

// ---- rasterising -----------------------------------------------------------

GlyphRef rasterize_glyph(GlyphFaces& faces, char32_t c, uint16_t size, TextKind kind, bool italic,
                         scene::Typeface typeface) {
  const uint16_t s = at_least_one(size);
  const FaceId id = glyph_face(faces, c, kind, italic, typeface);
  const GlyphFaces::GlyphKey key{id, c, s};
  if (const auto hit = faces.glyph_cache.find(key); hit != faces.glyph_cache.end())
    return hit->second;
  trim(faces.glyph_cache, faces.glyph_cache_bytes);

  GlyphBitmap glyph;
  if (id >= k_pack_face_base) {
    const auto pack = static_cast<font_pack::PackFace>(id - k_pack_face_base);
    // A fallback glyph drawn by character stands in a monospace cell: one
    // wider than the cell is drawn smaller until its advance fits.
    glyph = with_pack_face(pack, [&](FT_Face face) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      uint32_t pixels = s;
      // The advance at s pixels is units * s / upem; kept as that fraction so
      // that a glyph exactly one em wide fits a cell exactly.
      const int64_t cell = (3 * int64_t{s} + 4) / 5;
      const int64_t upem = face->units_per_EM;
      FT_Fixed units = 0;
      if (upem > 0 && FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) == 0 &&
          int64_t{units} * s > cell * upem) {
        pixels = static_cast<uint32_t>(
            std::max<int64_t>(1, int64_t{s} * cell * upem / (int64_t{units} * s)));
      }
      return render_glyph(face, index, pixels);
    });
  } else {
    FT_Face face = faces.face(id);
    glyph = render_glyph(face, FT_Get_Char_Index(face, c), s);
    if (id == k_mono_face && glyph.width != 0 && glyph.height != 0)
      fit_mono_glyph(glyph, c, face, s);
  }
  auto shared = std::make_shared<const GlyphBitmap>(std::move(glyph));
  faces.glyph_cache_bytes += shared->coverage.size();
  faces.glyph_cache.emplace(key, shared);
  return shared;
}

GlyphRef rasterize_glyph_id(GlyphFaces& faces, font_pack::PackFace face, uint16_t glyph,
                            uint16_t size) {
  const uint16_t s = at_least_one(size);
  const GlyphFaces::GlyphIdKey key{face, glyph, s};
  if (const auto hit = faces.glyph_id_cache.find(key); hit != faces.glyph_id_cache.end())
    return hit->second;
  trim(faces.glyph_id_cache, faces.glyph_id_cache_bytes);
  auto shared = std::make_shared<const GlyphBitmap>(
      with_pack_face(face, [&](FT_Face f) { return render_glyph(f, glyph, s); }));
  faces.glyph_id_cache_bytes += shared->coverage.size();
  faces.glyph_id_cache.emplace(key, shared);
  return shared;
}

}  // namespace zl::render
