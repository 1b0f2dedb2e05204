// Build-time subsetter for the font pack's CJK faces. The CJK families are
// shipped whole (tens of thousands of glyphs each); the pack keeps only what
// each face is for:
//   subset_font OUT IN RANGES            the characters of RANGES that IN maps
//   subset_font OUT IN RANGES BASE       ... and whose outline differs from
//                                        BASE's (or that BASE lacks), so a
//                                        regional face holds only its own
//                                        glyph shapes
// RANGES is a comma-separated list of hexadecimal code points or ranges
// ("4E00-9FFF,3000-303F").

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-subset.h>
#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "subset_font: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::pair<uint32_t, uint32_t>> parse_ranges(const std::string& text) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  std::istringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    const auto dash = word.find('-');
    const uint32_t first = std::stoul(word.substr(0, dash), nullptr, 16);
    const uint32_t last =
        dash == std::string::npos ? first : std::stoul(word.substr(dash + 1), nullptr, 16);
    out.emplace_back(first, last);
  }
  return out;
}

FT_Face open_face(FT_Library library, const char* path) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, 0, &face) != 0) fail(std::string("cannot read ") + path);
  return face;
}

// Whether the two faces draw c with the same outline and advance.
bool same_glyph(FT_Face a, FT_Face b, uint32_t c) {
  const FT_UInt ga = FT_Get_Char_Index(a, c);
  const FT_UInt gb = FT_Get_Char_Index(b, c);
  if (ga == 0 || gb == 0) return false;
  const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(a, ga, flags) != 0) return false;
  const FT_Outline oa = a->glyph->outline;
  const FT_Pos advance_a = a->glyph->advance.x;
  std::vector<FT_Vector> points(oa.points, oa.points + oa.n_points);
  std::vector<char> tags(oa.tags, oa.tags + oa.n_points);
  std::vector<short> contours(oa.contours, oa.contours + oa.n_contours);
  if (FT_Load_Glyph(b, gb, flags) != 0) return false;
  const FT_Outline& ob = b->glyph->outline;
  if (b->glyph->advance.x != advance_a || ob.n_points != oa.n_points ||
      ob.n_contours != oa.n_contours)
    return false;
  for (int i = 0; i < ob.n_points; ++i)
    if (ob.points[i].x != points[i].x || ob.points[i].y != points[i].y ||
        (ob.tags[i] & 1) != (tags[i] & 1))
      return false;
  return std::memcmp(ob.contours, contours.data(), contours.size() * sizeof(short)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) fail("usage: subset_font OUT IN RANGES [BASE]");
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) fail("cannot start the font library");
  FT_Face face = open_face(library, argv[2]);
  FT_Face base = argc == 5 ? open_face(library, argv[4]) : nullptr;

  hb_set_t* keep = hb_set_create();
  for (const auto& [first, last] : parse_ranges(argv[3]))
    for (uint32_t c = first; c <= last; ++c) {
      if (FT_Get_Char_Index(face, c) == 0) continue;
      if (base != nullptr && same_glyph(face, base, c)) continue;
      hb_set_add(keep, c);
    }
  if (hb_set_get_population(keep) == 0) fail(std::string("nothing to keep of ") + argv[2]);

  hb_blob_t* blob = hb_blob_create_from_file_or_fail(argv[2]);
  if (blob == nullptr) fail(std::string("cannot read ") + argv[2]);
  hb_face_t* source = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) fail("out of memory");
  hb_set_union(hb_subset_input_unicode_set(input), keep);
  hb_face_t* subset = hb_subset_or_fail(source, input);
  if (subset == nullptr) fail(std::string("cannot subset ") + argv[2]);
  hb_blob_t* result = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(result, &length);

  std::ofstream out(argv[1], std::ios::binary);
  out.write(data, length);
  if (!out) fail(std::string("cannot write ") + argv[1]);
  hb_blob_destroy(result);
  hb_face_destroy(subset);
  hb_subset_input_destroy(input);
  hb_face_destroy(source);
  hb_blob_destroy(blob);
  hb_set_destroy(keep);
  FT_Done_FreeType(library);
  return 0;
}
