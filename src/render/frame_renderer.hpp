#pragma once
// A frame renderer: the retained RGBA frame, the revision of the scene drawn
// into it, the interface face and the caches that make repeated frames cheap.
// One caller at a time: it lives under the world lock or inside one call.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/ui_font.hpp"
#include "scene/scene.hpp"

namespace zl::render {

// 4 * width * height bytes, rows from the top, pixels from the left, each
// R, G, B, A in straight alpha, no row padding.
struct RgbaFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

// State the drawing stages keep in a renderer, each type defined (and its
// slot filled on first use) by the stage that owns it. The slots are shared
// pointers only so that this header needs no stage's definitions; a renderer
// is never copied, so nothing is shared between renderers.
class GlyphFaces;           // render/glyphs.hpp: parsed faces, glyph caches
struct TextRasterCache;     // render/text_raster.hpp: rasters of text nodes
struct NodeResourceCaches;  // render/rasterizer.hpp: scaled asset images, shadow masks
struct ColourGlyphCache;    // render/colour_cache.hpp: colour glyph bitmaps

struct FrameRenderer {
  FrameRenderer() = default;
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;
  FrameRenderer(FrameRenderer&&) = default;
  FrameRenderer& operator=(FrameRenderer&&) = default;
  ~FrameRenderer() = default;

  // The frame every drawing stage paints into.
  RgbaFrame frame;
  // Revision of the scene last drawn into `frame`; absent until the first draw.
  std::optional<uint64_t> last_revision;
  // Raised when a cache outgrows its budget; the next frame drawn empties the
  // caches and clears it (reset_caches_if_pending).
  uint64_t reset_count = 0;
  std::shared_ptr<const UiFont> font;
  std::map<uint64_t, std::vector<uint8_t>> glyph_cache;
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> image_cache;

  std::shared_ptr<GlyphFaces> glyphs;  // made with the renderer
  std::shared_ptr<TextRasterCache> text_rasters;
  std::shared_ptr<NodeResourceCaches> node_resources;
  std::shared_ptr<ColourGlyphCache> colour_glyphs;
};

// The renderer record under the name the drawing stages use for it.
using Renderer = FrameRenderer;

// A renderer with the bundled interface face, empty caches, an empty frame and
// no revision. Panics when the bundled face does not parse.
FrameRenderer ui_font();

// Empties the glyph and image caches when a reset is pending and answers
// whether it did.
bool reset_caches_if_pending(FrameRenderer& renderer);

// Draws the whole frame of a scene that passed check_scene (render_entry.hpp).
// An oversized scene is a broken invariant (panic): untrusted scenes are
// checked first.
void render_scene(FrameRenderer& renderer, const scene::Scene& scene);

// A frame that its caller keeps between renders (one per session, say) and
// the scene last drawn into it. The renderer's own frame is not used.
struct FrameTarget {
  RgbaFrame frame;
  std::optional<scene::Scene> shown;  // absent until the first draw
};

enum class FrameUpdate : uint8_t {
  unchanged,  // the picture was already right: no pixel touched
  partial,    // only the damaged rectangles were repainted
  full,       // the whole frame was drawn
};

// What must be repainted to turn the frame of `before` into that of `after`:
// the whole frame when the screens differ in size, background or node
// identities; otherwise the old and the new area of every node that changed,
// so nothing when the pictures are equal.
std::vector<scene::IntRect> damage_between(const scene::Scene& before, const scene::Scene& after);

// Brings the target's frame to a scene that passed check_scene
// (render_entry.hpp): nothing to do for an unchanged picture, the damage for a changed one, the
// whole frame the first time, after a resize or after the caches were
// emptied. The pixel buffer is reused while the size stays, so repeated
// renders of one viewport allocate nothing. Oversized scenes panic as in
// render_scene.
FrameUpdate draw_frame(FrameRenderer& renderer, FrameTarget& target, const scene::Scene& scene);

}  // namespace zl::render
