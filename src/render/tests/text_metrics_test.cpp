#include "render/text_metrics.hpp"

#include <gtest/gtest.h>

#include <string>

#include "render/font_pack.hpp"

namespace {

namespace text = zl::render::text;
using text::Lang;
using text::Typeface;

constexpr text::TextStyle k_regular = text::make_style(false, false);
constexpr text::TextStyle k_bold = text::make_style(true, false);
constexpr text::TextStyle k_italic = text::make_style(false, true);

constexpr Typeface k_typefaces[] = {Typeface::deja_vu, Typeface::inter,  Typeface::open_sans,
                                    Typeface::ubuntu,  Typeface::roboto, Typeface::mono};

TEST(TextMetrics, TablesHoldTheFontsAdvances) {
  // Advances of space, A, a and M in font units.
  const struct {
    Typeface typeface;
    bool bold, italic;
    uint16_t space, A, a, M;
    size_t count;
    uint16_t units;
  } cases[] = {
      {Typeface::deja_vu, false, false, 651, 1401, 1255, 1767, 855, 2048},
      {Typeface::deja_vu, true, false, 713, 1585, 1382, 2038, 855, 2048},
      {Typeface::deja_vu, false, true, 651, 1401, 1255, 1767, 1304, 2048},
      {Typeface::inter, false, false, 576, 1413, 1150, 1850, 366, 2048},
      {Typeface::open_sans, false, false, 532, 1295, 1138, 1842, 342, 2048},
      {Typeface::open_sans, false, true, 532, 1148, 1158, 1714, 342, 2048},
      // The ubuntu faces lack four of the listed marks (U+2015, U+2021,
      // U+2030, U+2713), which therefore measure with the fallback face.
      {Typeface::ubuntu, false, false, 229, 650, 514, 869, 337, 1000},
      {Typeface::roboto, false, false, 508, 1336, 1114, 1788, 346, 2048},
      {Typeface::mono, true, true, 1233, 1233, 1233, 1233, 756, 2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << to_string(c.typeface) << c.bold << c.italic);
    const auto table = text::metrics_table(c.typeface, c.bold, c.italic);
    EXPECT_EQ(table.count, c.count);
    EXPECT_EQ(table.units_per_em, c.units);
    const auto at = [&](char32_t ch) {
      return text::table_advance(table.entries, table.count, ch);
    };
    EXPECT_EQ(at(U' '), c.space);
    EXPECT_EQ(at(U'A'), c.A);
    EXPECT_EQ(at(U'a'), c.a);
    EXPECT_EQ(at(U'M'), c.M);
    EXPECT_EQ(at(U'\u4E00'), std::nullopt);
  }
}

TEST(TextMetrics, EveryTableEntryIsFoundBySearch) {
  for (const Typeface typeface : k_typefaces)
    for (const bool bold : {false, true})
      for (const bool italic : {false, true}) {
        const auto table = text::metrics_table(typeface, bold, italic);
        for (size_t i = 0; i < table.count; ++i) {
          if (i > 0) {
            ASSERT_LT(table.entries[i - 1].code, table.entries[i].code);
          }
          ASSERT_EQ(text::table_advance(table.entries, table.count, table.entries[i].code),
                    table.entries[i].advance);
        }
      }
  const auto upright = text::metrics_table(Typeface::deja_vu, false, false);
  EXPECT_TRUE(text::table_advance(upright.entries, upright.count, U'\u2013'));
  EXPECT_TRUE(text::table_advance(upright.entries, upright.count, U'\u03B1'));
}

TEST(TextMetrics, MetricsFaceTriesItalicThenUprightThenDejaVu) {
  using MF = text::MetricsFace;
  const struct {
    Typeface typeface;
    text::TextStyle style;
    char32_t c;
    std::optional<MF> face;
  } cases[] = {
      {Typeface::inter, k_italic, U'A', MF{Typeface::inter, true}},
      {Typeface::inter, k_regular, U'\u0416', MF{Typeface::deja_vu, false}},
      {Typeface::inter, k_italic, U'\u0416', MF{Typeface::deja_vu, true}},
      // U+0250 is only in the italic tables: upright text never reaches them.
      {Typeface::deja_vu, k_italic, U'\u0250', MF{Typeface::deja_vu, true}},
      {Typeface::deja_vu, k_regular, U'\u0250', std::nullopt},
      // U+2713 is in no italic table, so italic text falls back to upright.
      {Typeface::deja_vu, k_italic, U'\u2713', MF{Typeface::deja_vu, false}},
      {Typeface::open_sans, k_italic, U'\u2713', MF{Typeface::deja_vu, false}},
      {Typeface::roboto, k_regular, U'\u4E00', std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(text::metrics_face(c.typeface, c.style, c.c), c.face);
  }
}

TEST(TextMetrics, CharacterAdvances) {
  const auto dejavu_zhe = text::metrics_table(Typeface::deja_vu, false, false);
  const int64_t zhe = *text::table_advance(dejavu_zhe.entries, dejavu_zhe.count, U'\u0416');
  const struct {
    Typeface typeface;
    text::TextStyle style;
    char32_t c;
    uint16_t size;
    int64_t advance;
  } cases[] = {
      {Typeface::deja_vu, k_regular, U' ', 16, 326},  // (651 * 1024 + 1024) / 2048
      {Typeface::deja_vu, k_regular, U'\t', 16, 4 * 326},
      {Typeface::mono, k_regular, U'W', 10, 384},
      {Typeface::mono, k_bold, U'\u4E00', 13, 512},
      {Typeface::mono, k_italic, U'\t', 10, 4 * 384},
      {Typeface::mono, k_regular, U'x', 0, 64},
      {Typeface::deja_vu, k_regular, U'\u4E00', 16, 614},  // 0.6 em, truncated
      {Typeface::deja_vu, k_regular, U'\u4E00', 0, 0},
      {Typeface::inter, k_regular, U'\u0416', 16, (zhe * 16 * 64 + 1024) / 2048},
      {Typeface::ubuntu, k_regular, U'A', 16, (650 * 16 * 64 + 500) / 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << to_string(c.typeface) << " U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(text::char_advance(c.typeface, c.style, c.c, c.size), c.advance);
  }
}

TEST(TextMetrics, MonospaceCellsAreEqual) {
  for (const uint16_t size : {1, 10, 13, 14, 100}) {
    const int64_t cell = text::char_advance(Typeface::mono, k_regular, U'M', size);
    EXPECT_EQ(cell % 64, 0);
    const auto table = text::metrics_table(Typeface::mono, false, false);
    for (size_t i = 0; i < table.count; ++i)
      ASSERT_EQ(text::char_advance(Typeface::mono, k_bold, table.entries[i].code, size), cell);
    EXPECT_EQ(text::measure_width(Typeface::mono, k_regular, "ab\xc3\xa9\xce\xb1", size), 4 * cell);
  }
}

TEST(TextMetrics, PlainTextWidths) {
  const int64_t a = text::char_advance(Typeface::roboto, k_bold, U'a', 14);
  const int64_t b = text::char_advance(Typeface::roboto, k_bold, U'b', 14);
  const int64_t c = text::char_advance(Typeface::roboto, k_bold, U'c', 14);
  const struct {
    std::string text;
    int64_t width;
  } cases[] = {
      {"", 0},
      {"abc", a + b + c},
      {"abc\r", a + b + c},
      {"a\rb\r\rc", a + b + c},
      {"\t", 4 * text::char_advance(Typeface::roboto, k_bold, U' ', 14)},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(text::measure_width(Typeface::roboto, k_bold, t.text, 14), t.width) << t.text;
    EXPECT_EQ(text::simple_width(Typeface::roboto, k_bold, t.text, 14), t.width) << t.text;
  }
}

TEST(TextMetrics, CharacterTests) {
  const struct {
    char32_t c;
    bool format, covers, fallback;
  } cases[] = {
      {U'a', false, true, false},
      {U'\u00E9', false, true, false},
      {U'\u05D0', false, false, true},  // right-to-left
      {U'\u0628', false, false, true},
      {U'\u4E00', false, false, true},   // only because a pack face maps it
      {U'\u0B05', false, false, false},  // no face draws it: default advance
      {U'\u200B', true, true, true},     // invisible
      {U'\uFEFF', true, false, true},
      {U'\U000E0001', true, false, true},
      {U'\u200D', true, true, true},        // joins emoji
      {U'\U0001F1E6', false, false, true},  // regional indicator
      {U'\U0001F600', false, false, true},  // emoji, drawn by the emoji face
      {U'\u263A', false, true, false},      // the base faces draw it
      {U'\uFFFD', false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(text::is_format_control(c.c), c.format);
    EXPECT_EQ(text::base_covers(Typeface::deja_vu, k_regular, c.c), c.covers);
    EXPECT_EQ(text::needs_fallback(Typeface::deja_vu, k_regular, c.c), c.fallback);
  }
}

TEST(TextMetrics, FallbackFaceByScript) {
  const struct {
    bool bold;
    Lang lang;
    char32_t c;
    int face;
  } cases[] = {
      {false, Lang::none, U'\u05D0', 0},
      {true, Lang::none, U'\u05D0', 1},
      {false, Lang::none, U'\u0628', 2},
      {true, Lang::ko, U'\u0628', 3},
      {false, Lang::none, U'\u0E01', 4},
      {true, Lang::none, U'\u0915', 7},
      {false, Lang::none, U'\u10D0', 10},
      {true, Lang::none, U'\u0561', 13},
      {false, Lang::none, U'\u4E2D', 14},
      {true, Lang::none, U'\u4E2D', 17},
      // A regional face serves only the ideographs whose shape it changes
      // (骨 differs in all three regions); shared shapes stay simplified.
      {false, Lang::zh_hans, U'\u9AA8', 14},
      {false, Lang::zh_hant, U'\u9AA8', 19},
      {true, Lang::zh_hant, U'\u9AA8', 20},
      {false, Lang::zh_hant, U'\u570B', 14},
      {false, Lang::ja, U'\u9AA8', 21},
      {true, Lang::ja, U'\u9AA8', 22},
      {true, Lang::ko, U'\u5B57', 24},
      {false, Lang::none, U'\uD55C', 15},
      {true, Lang::ja, U'\uD55C', 18},
      {false, Lang::none, U'\u3042', 14},
      {true, Lang::none, U'\U0001F600', 16},
      {true, Lang::none, U'\u0B85', 25},
      {true, Lang::none, U'\u1780', 28},
      {false, Lang::none, U'\u1200', 30},
      {false, Lang::none, U'\u0B05', 255},
      {false, Lang::none, U'\U0010FFFF', 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(int(text::fallback_face(c.bold, c.lang, c.c)), c.face);
  }
}

TEST(TextMetrics, DetectLanguage) {
  const struct {
    const char* text;
    Lang lang;
  } cases[] = {
      {"漢字かな", Lang::ja},   {"國", Lang::zh_hant},      {"国", Lang::zh_hans},
      {"한국", Lang::ko},       {"", Lang::zh_hans},        {"plain", Lang::zh_hans},
      {"國 then カ", Lang::ja}, {"中文 丟", Lang::zh_hant}, {"\xff\xfe", Lang::zh_hans},
  };
  for (const auto& c : cases) EXPECT_EQ(text::detect_language(c.text), c.lang) << c.text;
}

TEST(TextMetrics, FallbackTextIsShaped) {
  const auto width = [](std::string_view s, text::TextStyle style = k_regular) {
    return text::measure_width(Typeface::deja_vu, style, s, 16);
  };
  const int64_t space = text::char_advance(Typeface::deja_vu, k_regular, U' ', 16);
  const int64_t hebrew = width("שלום");
  EXPECT_GT(hebrew, 0);
  // Trailing spaces of a right-to-left line add their advance and nothing else.
  EXPECT_EQ(width("שלום  "), hebrew + 2 * space);
  EXPECT_EQ(width("שלום\r"), hebrew);
  // An ideograph of the CJK faces is one em wide, in bold too (the bold
  // faces shape with the regular face's metrics).
  EXPECT_EQ(width("中"), 16 * 64);
  EXPECT_EQ(width("中文", k_bold), 2 * 16 * 64);
  EXPECT_EQ(width("a中b"), width("a") + width("中") + width("b"));
  // Invisible format characters take no room.
  EXPECT_EQ(width("a\u200Bb\u2066"), width("ab"));
  // Emoji come from the emoji face whatever the weight and typeface.
  const int64_t emoji = width("\U0001F600");
  EXPECT_GT(emoji, 0);
  EXPECT_EQ(width("\U0001F600", k_bold), emoji);
  EXPECT_EQ(text::measure_width(Typeface::ubuntu, k_italic, "\U0001F600", 16), emoji);
  // A character no face draws is measured with the default advance.
  EXPECT_EQ(width("\u0B05"), 614);
  // Mixed directions: the width is the sum of its pieces.
  EXPECT_EQ(width("a שלום b"), width("a ") + hebrew + width(" b"));
}

TEST(TextMetrics, UnknownTypefaceMeasuresAsTheDefaultFace) {
  const auto unknown = static_cast<Typeface>(200);
  EXPECT_EQ(text::measure_width(unknown, k_bold, "Width", 16),
            text::measure_width(Typeface::deja_vu, k_bold, "Width", 16));
  EXPECT_EQ(text::metrics_table(unknown, false, true).count, 1304u);
}

TEST(TextMetrics, MalformedUtf8NeverFails) {
  const int64_t replacement = text::char_advance(Typeface::deja_vu, k_regular, U'\uFFFD', 16);
  EXPECT_EQ(text::measure_width(Typeface::deja_vu, k_regular, "\xff\xfe", 16), 2 * replacement);
  EXPECT_EQ(text::measure_width(Typeface::deja_vu, k_regular, "a\xe4\xb8", 16),
            text::char_advance(Typeface::deja_vu, k_regular, U'a', 16) + 2 * replacement);
  // Ill-formed bytes inside text that goes to the shaper.
  for (const char* s : {"\xd7\x90\xff", "\xff\xd7\x90", "\xe4\xb8\xad\xc0\x80", "\xf0\x9f\x98"}) {
    const int64_t w = text::measure_width(Typeface::deja_vu, k_regular, s, 16);
    EXPECT_GE(w, replacement) << s;
  }
  EXPECT_EQ(text::measure_width(Typeface::deja_vu, k_regular, std::string_view("a\0b", 3), 16),
            text::measure_width(Typeface::deja_vu, k_regular, std::string_view("a\0b", 3), 16));
}

// Random lines built from pieces that stress the fallback path (bidi,
// joiners, marks, regional indicators, ill-formed and truncated bytes):
// every line measures, non-negative and the same each time.
TEST(TextMetrics, AnyBytesMeasure) {
  const std::string pieces[] = {
      "a",
      " ",
      "\t",
      "\r",
      "\xd7\x90",
      "\xd8\xa8",
      "\xe4\xb8\xad",
      "\xea\xb0\x80",
      "\xe2\x80\x8d",
      "\xef\xb8\x8f",
      "\xcc\x81",
      "\xe0\xa4\x95",
      "\xe0\xa5\x8d",
      "\xf0\x9f\x87\xab",
      "\xf0\x9f\x91\x8d",
      "\xf0\x9f\x8f\xbd",
      "\xe2\x81\xa7",
      "\xe2\x81\xa9",
      "(",
      "1",
      "\xe2\x83\xa3",
      "\xff",
      "\xc0",
      "\xe4\xb8",
      "\xf0\x9f",
      "\xed\xa0\x80",
      "\xf3\xa0\x80\x81",
      std::string(1, '\0'),
  };
  uint64_t state = 12345;
  for (int n = 0; n < 500; ++n) {
    std::string line;
    const int length = n % 24;
    for (int k = 0; k < length; ++k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      line += pieces[(state >> 33) % std::size(pieces)];
    }
    for (const Typeface typeface : {Typeface::deja_vu, Typeface::mono}) {
      const auto style = text::make_style(n % 2 == 1, n % 3 == 1, static_cast<Lang>(n % 5));
      const int64_t width = text::measure_width(typeface, style, line, 13);
      EXPECT_GE(width, 0);
      EXPECT_EQ(text::measure_width(typeface, style, line, 13), width);
    }
  }
}

TEST(TextMetrics, LatinTextParsesNoPackFace) {
  const size_t before = zl::render::font_pack::parsed_face_count();
  for (const Typeface typeface : k_typefaces)
    text::measure_width(typeface, k_bold, "Plain Latin, Ελληνικά, Кириллица \u2192 \u2713", 15);
  EXPECT_EQ(zl::render::font_pack::parsed_face_count(), before);
}

}  // namespace
