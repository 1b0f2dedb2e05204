#pragma once
// Glyph images for text drawing: the renderer's own faces, the choice of face
// for a character, rasterising into 8-bit coverage, the fitting that keeps
// monospace dashes, tildes and small enclosed marks legible at screen sizes,
// and the two bounded glyph caches.
//
// A FrameRenderer carries one GlyphFaces (as `glyphs`). Only the monospace
// face is parsed when it is made; the twenty other built-in faces are parsed
// the first time a glyph needs them. Font-pack faces are shared by the whole
// process (font_pack.hpp).

#include "render/font_pack.hpp"
#include "scene/scene.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace zl::render {

// What a text node draws as: kind 0 monospaced text, 1 interface text, 2 bold
// interface text.
enum class TextKind : uint8_t { text = 0, ui_text = 1, ui_text_bold = 2 };

// A face of the renderer: 0 the monospace face, 1..20 the built-in
// proportional faces, k_pack_face_base + n font-pack face n.
using FaceId = uint8_t;
inline constexpr FaceId k_mono_face = 0;
inline constexpr FaceId k_ui_face = 1;
inline constexpr FaceId k_bold_face = 2;
inline constexpr FaceId k_oblique_face = 19;  // 20 is its bold
inline constexpr FaceId k_builtin_face_count = 21;
inline constexpr FaceId k_pack_face_base = 0x40;

struct GlyphBounds {
  float xmin = 0;
  float ymin = 0;
  float width = 0;
  float height = 0;
};

// One rasterised glyph, shared and never changed once built.
struct GlyphBitmap {
  std::vector<uint8_t> coverage;  // width * height, rows from the top
  GlyphBounds bounds;             // outline bounds in pixels
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t xmin = 0;  // left column relative to the pen
  int32_t ymin = 0;  // bottom row relative to the baseline, counted upward
  float advance_x = 0;
  float advance_y = 0;
};
using GlyphRef = std::shared_ptr<const GlyphBitmap>;

// Both caches are emptied whole once they hold this many bitmaps or coverage
// bytes.
inline constexpr size_t k_glyph_cache_entries = 8192;
inline constexpr uint64_t k_glyph_cache_bytes = 8'388'608;

class GlyphFaces {
 public:
  // Parses the monospace face; panics "bundled font is valid" when it does
  // not parse.
  GlyphFaces();
  ~GlyphFaces();
  GlyphFaces(GlyphFaces&& other) noexcept;
  GlyphFaces& operator=(GlyphFaces&& other) noexcept;
  GlyphFaces(const GlyphFaces&) = delete;
  GlyphFaces& operator=(const GlyphFaces&) = delete;

  // The built-in face `id` (0..20), parsed now when its slot is still empty.
  // A face that does not parse panics with its own text.
  FT_FaceRec_* face(FaceId id);
  // Whether slot `id` holds a parsed face (0 always does).
  bool is_parsed(FaceId id) const;

  using GlyphKey = std::tuple<FaceId, char32_t, uint16_t>;                 // face, character, size
  using GlyphIdKey = std::tuple<font_pack::PackFace, uint16_t, uint16_t>;  // face, glyph, size
  std::map<GlyphKey, GlyphRef> glyph_cache;
  uint64_t glyph_cache_bytes = 0;
  std::map<GlyphIdKey, GlyphRef> glyph_id_cache;
  uint64_t glyph_id_cache_bytes = 0;

 private:
  void release();
  FT_LibraryRec_* library_ = nullptr;
  std::array<FT_FaceRec_*, k_builtin_face_count> faces_{};
};

// The face that draws character c as text of `kind` in a scene of
// `typeface`: the face whose metric table holds it (so drawing agrees with
// layout), or for monospaced text the monospace face, else the font-pack face
// for c, else the monospace face's missing-glyph shape.
FaceId glyph_face(GlyphFaces& faces, char32_t c, TextKind kind, bool italic,
                  scene::Typeface typeface);

// The glyph of character c at `size` pixels (0 draws as 1), cached.
GlyphRef rasterize_glyph(GlyphFaces& faces, char32_t c, uint16_t size, TextKind kind, bool italic,
                         scene::Typeface typeface);

// Glyph `glyph` of font-pack face n at `size` pixels (0 draws as 1), cached,
// drawn as the face has it.
GlyphRef rasterize_glyph_id(GlyphFaces& faces, font_pack::PackFace face, uint16_t glyph,
                            uint16_t size);

// The adjustments applied to glyphs of the monospace face.
namespace glyph_fit {
// Folds every row into the nearest of its one or two heaviest rows (two rows
// are never adjacent).
void snap_rows(GlyphBitmap& glyph, int target_rows);
// Brings a lone dark component enclosed well inside the glyph to full ink.
void fit_enclosed_mark(GlyphBitmap& glyph);
}  // namespace glyph_fit

// Slots 1 and 2: the interface face and its bold, parsed on first use.
FT_FaceRec_* ui_face(GlyphFaces& faces);
FT_FaceRec_* bold_face(GlyphFaces& faces);

}  // namespace zl::render
