#include "render/font_pack.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "render/embedded_fonts.hpp"

namespace zl::render::font_pack {

namespace {

struct PackEntry {
  const char* file;  // name of the embedded font
  std::string_view family;
  uint16_t weight;
};

// Faces 0-13 come as regular and bold pairs. The Korean family gives two sets
// of faces: its Hangul (15, 18) and its own shapes of Han ideographs (23, 24).
constexpr std::array<PackEntry, k_face_count> k_pack = {{
    {"noto_sans_hebrew", "Noto Sans Hebrew", 400},
    {"noto_sans_hebrew_bold", "Noto Sans Hebrew", 700},
    {"noto_sans_arabic", "Noto Sans Arabic", 400},
    {"noto_sans_arabic_bold", "Noto Sans Arabic", 700},
    {"noto_sans_thai", "Noto Sans Thai", 400},
    {"noto_sans_thai_bold", "Noto Sans Thai", 700},
    {"noto_sans_devanagari", "Noto Sans Devanagari", 400},
    {"noto_sans_devanagari_bold", "Noto Sans Devanagari", 700},
    {"noto_sans_bengali", "Noto Sans Bengali", 400},
    {"noto_sans_bengali_bold", "Noto Sans Bengali", 700},
    {"noto_sans_georgian", "Noto Sans Georgian", 400},
    {"noto_sans_georgian_bold", "Noto Sans Georgian", 700},
    {"noto_sans_armenian", "Noto Sans Armenian", 400},
    {"noto_sans_armenian_bold", "Noto Sans Armenian", 700},
    {"noto_sans_sc", "Noto Sans SC", 400},
    {"noto_sans_kr_hangul", "Noto Sans KR", 400},
    {"noto_emoji", "Noto Emoji", 400},
    {"noto_sans_sc_bold", "Noto Sans SC", 700},
    {"noto_sans_kr_hangul_bold", "Noto Sans KR", 700},
    {"noto_sans_tc", "Noto Sans TC", 400},
    {"noto_sans_tc_bold", "Noto Sans TC", 700},
    {"noto_sans_jp", "Noto Sans JP", 400},
    {"noto_sans_jp_bold", "Noto Sans JP", 700},
    {"noto_sans_kr", "Noto Sans KR", 400},
    {"noto_sans_kr_bold", "Noto Sans KR", 700},
    {"noto_sans_tamil", "Noto Sans Tamil", 400},
    {"noto_sans_gurmukhi", "Noto Sans Gurmukhi", 400},
    {"noto_sans_lao", "Noto Sans Lao", 400},
    {"noto_sans_khmer", "Noto Sans Khmer", 400},
    {"noto_sans_gujarati", "Noto Sans Gujarati", 400},
    {"noto_sans_ethiopic", "Noto Sans Ethiopic", 400},
    {"noto_sans_myanmar", "Noto Sans Myanmar", 400},
    {"noto_sans_sinhala", "Noto Sans Sinhala", 400},
    {"noto_color_emoji", "Noto Color Emoji", 400},
}};

void check_face(PackFace face) {
  if (face >= k_face_count) panic("font pack face " + std::to_string(face) + " exists");
}

// The rasteriser faces share one library; making a face from it is not safe
// from two threads at once, so creation is serialised.
std::mutex g_library_mutex;
FT_Library g_library = nullptr;

struct RasterSlot {
  std::once_flag once;
  FT_Face face = nullptr;
};
std::array<RasterSlot, k_face_count> g_raster;

struct ShapingSlot {
  std::once_flag once;
  hb_font_t* font = nullptr;
  // Inclusive ranges of the characters the face maps, sorted.
  std::vector<std::pair<char32_t, char32_t>> mapped;
};
std::array<ShapingSlot, k_face_count> g_shaping;

std::atomic<size_t> g_parsed{0};

std::once_flag g_emoji_once;
hb_font_t* g_emoji_font = nullptr;

// A shaping font over the embedded bytes (no copy); nullptr when the bytes
// are not a font with glyphs.
hb_font_t* make_shaping_font(std::span<const uint8_t> bytes) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return nullptr;
  }
  hb_face_make_immutable(face);
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  hb_font_make_immutable(font);
  return font;
}

ShapingSlot& shaping_slot(PackFace face) {
  check_face(face);
  ShapingSlot& slot = g_shaping[face];
  std::call_once(slot.once, [&] {
    slot.font = make_shaping_font(face_bytes(face));
    if (slot.font == nullptr) panic("bundled face parses");
    ++g_parsed;
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(hb_font_get_face(slot.font), set);
    hb_codepoint_t first = HB_SET_VALUE_INVALID;
    hb_codepoint_t last = HB_SET_VALUE_INVALID;
    while (hb_set_next_range(set, &first, &last)) slot.mapped.emplace_back(first, last);
    hb_set_destroy(set);
  });
  return slot;
}

}  // namespace

PackFace cmap_owner(PackFace face) {
  switch (face) {
    case 17:
      return 14;
    case 18:
      return 15;
    case 20:
      return 19;
    case 22:
      return 21;
    case 24:
      return 23;
    case 33:
      return 16;
    default:
      return face;
  }
}

FaceInfo face_info(PackFace face) {
  check_face(face);
  return {k_pack[face].family, k_pack[face].weight};
}

std::optional<PackFace> find_face(std::string_view family, uint16_t weight) {
  for (PackFace n = 0; n < k_face_count; ++n)
    if (k_pack[n].family == family && k_pack[n].weight == weight) return n;
  return std::nullopt;
}

std::span<const uint8_t> face_bytes(PackFace face) {
  check_face(face);
  const auto bytes = embedded_font(k_pack[face].file);
  if (!bytes) panic(std::string("font pack file ") + k_pack[face].file + " is embedded");
  return *bytes;
}

FT_FaceRec_* load_fallback_face(PackFace face) {
  check_face(face);
  RasterSlot& slot = g_raster[face];
  std::call_once(slot.once, [&] {
    const auto bytes = face_bytes(face);
    std::lock_guard lock(g_library_mutex);
    if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0)
      panic("bundled fallback face is valid");
    FT_Face parsed = nullptr;
    if (FT_New_Memory_Face(g_library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                           &parsed) != 0 ||
        parsed->num_glyphs <= 0)
      panic("bundled fallback face is valid");
    // Colour bitmap faces only come in fixed strikes; they keep their own.
    if (FT_IS_SCALABLE(parsed) && FT_Set_Pixel_Sizes(parsed, 0, 40) != 0)
      panic("bundled fallback face is valid");
    slot.face = parsed;
    ++g_parsed;
  });
  return slot.face;
}

hb_font_t* load_shaping_face(PackFace face) { return shaping_slot(face).font; }

hb_font_t* load_emoji_face() {
  std::call_once(g_emoji_once, [] {
    g_emoji_font = make_shaping_font(face_bytes(k_colour_emoji_face));
    if (g_emoji_font == nullptr) panic("bundled colour emoji face is valid");
    ++g_parsed;
  });
  return g_emoji_font;
}

size_t parsed_face_count() { return g_parsed.load(); }

bool face_has_glyph(PackFace face, char32_t c) {
  const auto& mapped = shaping_slot(cmap_owner(face)).mapped;
  // Branch-free search for the last range whose first character is <= c.
  if (mapped.empty()) return false;
  size_t base = 0;
  size_t size = mapped.size();
  while (size > 1) {
    const size_t half = size / 2;
    if (mapped[base + half].first <= c) base += half;
    size -= half;
  }
  return mapped[base].first <= c && c <= mapped[base].second;
}

}  // namespace zl::render::font_pack
