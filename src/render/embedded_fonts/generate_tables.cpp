// Build-time generator of the text metric tables and the traditional-Han
// bitmap. It reads the horizontal advances (font units, from the fonts'
// metrics tables, no hinting or scaling) of the same font files the renderer
// embeds, so layout and drawing agree, and writes them as constant arrays.
//
// usage: generate_tables OUT.cpp FONT... (the 21 fonts in the order of
// k_fonts below)

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Code points of each table family, as inclusive ranges.
const char* const k_deja_vu_upright =
    "0020-007E 00A0-017F 0370-0377 037A-037F 0384-038A 038C 038E-03A1 03A3-04FF 2010-2027 "
    "2030-203A 20AC 2122 2190-2193 21E7 2212 2303 2318 2325 232B 23CE 25A0-25FF 2713";
const char* const k_deja_vu_italic =
    "0020-007E 00A0-02E9 02EC-02EE 02F3 02F7 0300-034F 0351-0353 0357-0358 035A 035C-0362 "
    "0370-0377 037A-037F 0384-038A 038C 038E-03A1 03A3-04FF 2000-2064 206A-206F 20A0-20B5 "
    "20B8-20BA 20BD 2122";
const char* const k_inter =
    "0020-007E 00A0-00AC 00AE-0148 014A-017F 2010-2027 2030-203A 20AC 2122 2190-2193 21E7 2212 "
    "2303 2318 2325 232B 23CE 2713";
const char* const k_open_sans =
    "0020-007E 00A0-017F 2013-2015 2017-201E 2020-2022 2026 2030 2032-2033 2039-203A 20AC 2122 "
    "2212";
const char* const k_ubuntu =
    "0020-007E 00A0-017F 2013-2014 2018-201A 201C-201E 2020 2022 2026 2032-2033 2039-203A 20AC "
    "2122 2212";
const char* const k_roboto =
    "0020-007E 00A0-017F 2010-2011 2013-2015 2017-201E 2020-2022 2025-2027 2030 2032-2033 "
    "2039-203A 20AC 2122 2212";
const char* const k_mono =
    "0020-007E 00A0-017F 0374-0377 037A-037F 0384-038A 038C 038E-03A1 03A3-03CE 03D0-03E1 "
    "03F0-045F 0462-0463 0472-0473 0490-049B 04A2-04A5 04AA-04B3 04BA-04BB 04C0-04C4 04C7-04C8 "
    "04CB-04CC 04CF-04F9 2010-2023 2026 2030-2037 2039-203A 20AC 2122 2190-2193 21E7 2212 2303 "
    "2318 2325 232B 23CE 25A0-25FF 2713";

struct TableSpec {
  const char* name;
  const char* ranges;
  size_t expected_count;
};

// One entry per font argument, in the order the tables are indexed:
// typeface × 4 + 2 × italic + bold, then mono.
const TableSpec k_fonts[] = {
    {"deja_vu_regular", k_deja_vu_upright, 855},
    {"deja_vu_bold", k_deja_vu_upright, 855},
    {"deja_vu_italic", k_deja_vu_italic, 1304},
    {"deja_vu_bold_italic", k_deja_vu_italic, 1304},
    {"inter_regular", k_inter, 366},
    {"inter_bold", k_inter, 366},
    {"inter_italic", k_inter, 366},
    {"inter_bold_italic", k_inter, 366},
    {"open_sans_regular", k_open_sans, 342},
    {"open_sans_bold", k_open_sans, 342},
    {"open_sans_italic", k_open_sans, 342},
    {"open_sans_bold_italic", k_open_sans, 342},
    {"ubuntu_regular", k_ubuntu, 337},
    {"ubuntu_bold", k_ubuntu, 337},
    {"ubuntu_italic", k_ubuntu, 337},
    {"ubuntu_bold_italic", k_ubuntu, 337},
    {"roboto_regular", k_roboto, 346},
    {"roboto_bold", k_roboto, 346},
    {"roboto_italic", k_roboto, 346},
    {"roboto_bold_italic", k_roboto, 346},
    {"mono", k_mono, 756},
};
constexpr size_t k_font_count = sizeof(k_fonts) / sizeof(k_fonts[0]);

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "generate_tables: %s\n", message.c_str());
  std::exit(1);
}

std::vector<uint32_t> expand(const char* ranges) {
  std::vector<uint32_t> out;
  std::istringstream in(ranges);
  std::string word;
  while (in >> word) {
    const auto dash = word.find('-');
    const uint32_t first = std::stoul(word.substr(0, dash), nullptr, 16);
    const uint32_t last =
        dash == std::string::npos ? first : std::stoul(word.substr(dash + 1), nullptr, 16);
    for (uint32_t c = first; c <= last; ++c) out.push_back(c);
  }
  return out;
}

// Han characters of U+4E00-U+9FFF that the traditional-to-simplified
// conversion changes: they are written only in traditional Chinese.
std::vector<uint64_t> traditional_han() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> to_simplified(
      icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !to_simplified) fail("no traditional-to-simplified conversion");
  std::vector<uint64_t> words(328, 0);
  for (UChar32 c = 0x4E00; c <= 0x9FFF; ++c) {
    icu::UnicodeString text(c);
    const icu::UnicodeString original = text;
    to_simplified->transliterate(text);
    if (text != original) words[(c - 0x4E00) / 64] |= uint64_t{1} << ((c - 0x4E00) % 64);
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 + static_cast<int>(k_font_count)) fail("expected an output file and 21 fonts");
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) fail("cannot start the font library");

  std::ostringstream out;
  out << "// Generated at build time from the embedded fonts; do not edit.\n"
         "#include \"render/text_metrics_tables.hpp\"\n\n"
         "namespace zl::render::text::detail {\nnamespace {\n";
  std::vector<uint16_t> units(k_font_count);
  std::vector<size_t> counts(k_font_count);
  for (size_t i = 0; i < k_font_count; ++i) {
    const char* path = argv[2 + i];
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) fail(std::string("cannot read ") + path);
    units[i] = face->units_per_EM;
    const auto codes = expand(k_fonts[i].ranges);
    if (codes.size() != k_fonts[i].expected_count)
      fail(std::string("bad range list for ") + k_fonts[i].name);
    counts[i] = codes.size();
    out << "constexpr MetricEntry k_" << k_fonts[i].name << "[] = {";
    for (size_t n = 0; n < codes.size(); ++n) {
      // Every listed character must be drawn by the font itself, or layout
      // and drawing would disagree.
      const FT_UInt glyph = FT_Get_Char_Index(face, codes[n]);
      if (glyph == 0) fail(std::string(path) + " lacks a listed character");
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        fail(std::string("no advance in ") + path);
      out << (n % 8 == 0 ? "\n    " : " ") << "{0x" << std::hex << codes[n] << std::dec << ", "
          << advance << "},";
    }
    out << "\n};\n";
    FT_Done_Face(face);
  }
  out << "}  // namespace\n\nconst MetricTable k_metric_tables[" << k_font_count << "] = {\n";
  for (size_t i = 0; i < k_font_count; ++i)
    out << "    {k_" << k_fonts[i].name << ", " << counts[i] << ", " << units[i] << "},\n";
  out << "};\n\nconst uint64_t k_traditional_han[328] = {";
  const auto words = traditional_han();
  for (size_t i = 0; i < words.size(); ++i)
    out << (i % 4 == 0 ? "\n    " : " ") << "0x" << std::hex << words[i] << std::dec << "ull,";
  out << "\n};\n\n}  // namespace zl::render::text::detail\n";
  FT_Done_FreeType(library);

  // Written only when changed, so an unchanged table does not recompile.
  const std::string text = out.str();
  {
    std::ifstream old(argv[1], std::ios::binary);
    std::ostringstream previous;
    previous << old.rdbuf();
    if (old && previous.str() == text) return 0;
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << text;
  if (!file) fail(std::string("cannot write ") + argv[1]);
  return 0;
}
