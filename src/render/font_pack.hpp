#pragma once
// The font pack: the faces that draw the scripts and emoji the interface
// faces lack. Each face is parsed the first time it is needed and kept for
// the life of the process; every caller gets the same parsed face.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct FT_FaceRec_;
struct hb_face_t;
struct hb_font_t;

namespace zl::render::font_pack {

// A face of the pack is its index 0..33; k_no_face stands for none.
using PackFace = uint8_t;
inline constexpr PackFace k_face_count = 34;
inline constexpr PackFace k_no_face = 255;
inline constexpr PackFace k_emoji_face = 16;         // monochrome emoji
inline constexpr PackFace k_colour_emoji_face = 33;  // colour emoji

// Family and weight of a face, as its font names them.
struct FaceInfo {
  std::string_view family;
  uint16_t weight = 400;
};
FaceInfo face_info(PackFace face);

// The face that carries `family` at `weight` (its first one when the pack
// holds the same family and weight twice); nullopt when the pack has none.
std::optional<PackFace> find_face(std::string_view family, uint16_t weight);

// The bytes of a face. A face number outside the pack is an internal fault.
std::span<const uint8_t> face_bytes(PackFace face);

// The glyph rasteriser's face of pack face n, set to the 40-pixel reference
// size. Made on first use; a face that does not parse is an internal fault.
// Loading glyphs changes the face's state, so callers that draw from several
// threads serialise their use of it.
FT_FaceRec_* load_fallback_face(PackFace face);

// The shaping engine's font of pack face n, scaled in font units. Made on
// first use; read-only and safe to share afterwards.
hb_font_t* load_shaping_face(PackFace face);

// A separate shaping font of the colour emoji face, for painting emoji.
hb_font_t* load_emoji_face();

// The face whose character map and shapes a face uses: bold CJK faces share
// their regular face's, the colour emoji face the monochrome one's.
PackFace cmap_owner(PackFace face);

// Whether the face's character map maps c. Bold CJK faces answer as their
// regular faces and the colour emoji face as the monochrome one, because
// they share a character set.
bool face_has_glyph(PackFace face, char32_t c);

// How many faces this process has parsed so far (rasteriser, shaping and
// emoji faces together): text that needs no pack face must parse none.
size_t parsed_face_count();

}  // namespace zl::render::font_pack
