#include "render/font_pack.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "render/embedded_fonts.hpp"

namespace {

namespace fp = zl::render::font_pack;

bool is_font_file(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12) return false;
  return std::memcmp(bytes.data(), "\x00\x01\x00\x00", 4) == 0 ||
         std::memcmp(bytes.data(), "OTTO", 4) == 0 || std::memcmp(bytes.data(), "true", 4) == 0;
}

TEST(FontPack, EveryFaceIsEmbeddedAndParses) {
  for (fp::PackFace n = 0; n < fp::k_face_count; ++n) {
    SCOPED_TRACE(int(n));
    EXPECT_TRUE(is_font_file(fp::face_bytes(n)));
    EXPECT_NE(fp::load_shaping_face(n), nullptr);
    EXPECT_NE(fp::load_fallback_face(n), nullptr);
  }
  EXPECT_TRUE(is_font_file(*zl::render::embedded_font("dejavu_sans_mono")));
  EXPECT_FALSE(zl::render::embedded_font("no_such_font").has_value());
}

TEST(FontPack, FacesAreFoundByFamilyAndWeight) {
  const struct {
    const char* family;
    uint16_t weight;
    std::optional<fp::PackFace> face;
  } cases[] = {
      {"Noto Sans Hebrew", 400, 0},
      {"Noto Sans Hebrew", 700, 1},
      {"Noto Sans Armenian", 700, 13},
      {"Noto Sans SC", 700, 17},
      {"Noto Sans KR", 400, 15},  // the Hangul face comes before the Korean Han face
      {"Noto Emoji", 400, 16},
      {"Noto Sans Sinhala", 400, 32},
      {"Noto Color Emoji", 400, 33},
      {"Noto Sans Tamil", 700, std::nullopt},
      {"Noto Sans hebrew", 400, std::nullopt},
      {"", 400, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(fp::find_face(c.family, c.weight), c.face);
  }
  EXPECT_EQ(fp::face_info(20).family, "Noto Sans TC");
  EXPECT_EQ(fp::face_info(20).weight, 700);
}

TEST(FontPack, CharacterMaps) {
  const struct {
    fp::PackFace face;
    char32_t c;
    bool mapped;
  } cases[] = {
      {0, U'\u05D0', true},  {0, U'\u4E00', false},     {2, U'\u0628', true},
      {4, U'\u0E01', true},  {14, U'\u4E2D', true},     {14, U'\uD55C', false},
      {15, U'\uD55C', true}, {16, U'\U0001F600', true}, {16, U'\u4E00', false},
      {30, U'\u1200', true}, {32, U'\u0D85', true},     {6, U'\U0010FFFF', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.face) << " U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(fp::face_has_glyph(c.face, c.c), c.mapped);
  }
  // Bold CJK faces and the colour emoji face answer as the faces whose
  // character map they share.
  for (const char32_t c : {U'\u4E2D', U'\u570B', U'\u65E5', U'A', U'\U0001F44D', U'\u263A'}) {
    EXPECT_EQ(fp::face_has_glyph(17, c), fp::face_has_glyph(14, c));
    EXPECT_EQ(fp::face_has_glyph(24, c), fp::face_has_glyph(23, c));
    EXPECT_EQ(fp::face_has_glyph(33, c), fp::face_has_glyph(16, c));
  }
}

TEST(FontPack, FacesAreMadeOnceAndShared) {
  FT_FaceRec_* faces[2] = {};
  std::thread a([&] { faces[0] = fp::load_fallback_face(5); });
  std::thread b([&] { faces[1] = fp::load_fallback_face(5); });
  a.join();
  b.join();
  EXPECT_NE(faces[0], nullptr);
  EXPECT_EQ(faces[0], faces[1]);
  // Painting emoji uses its own parse of the colour face, apart from the
  // one the shaper keeps for face 33.
  hb_font_t* emoji = fp::load_emoji_face();
  hb_font_t* shaping = fp::load_shaping_face(fp::k_colour_emoji_face);
  EXPECT_NE(emoji, shaping);
  const size_t parsed = fp::parsed_face_count();
  EXPECT_EQ(fp::load_emoji_face(), emoji);
  EXPECT_EQ(fp::load_shaping_face(fp::k_colour_emoji_face), shaping);
  EXPECT_EQ(fp::load_fallback_face(5), faces[0]);
  EXPECT_EQ(fp::parsed_face_count(), parsed);
}

}  // namespace
