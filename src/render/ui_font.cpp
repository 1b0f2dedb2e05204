#include "render/ui_font.hpp"

#include <string_view>

namespace zl::render {

namespace {

// Placeholder face until the real font pack is embedded: a tagged name with no
// glyph data. It goes through the same parse as a real face will.
constexpr std::string_view k_face_tag = "zl-ui-face:";
constexpr uint8_t k_bundled_face[] = {'z', 'l', '-', 'u', 'i', '-', 'f', 'a',
                                      'c', 'e', ':', 's', 'a', 'n', 's'};

}  // namespace

std::optional<UiFont> parse_ui_font(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with(k_face_tag) || text.size() == k_face_tag.size()) return std::nullopt;
  return UiFont{std::string(text.substr(k_face_tag.size()))};
}

std::span<const uint8_t> bundled_ui_font_bytes() { return k_bundled_face; }

}  // namespace zl::render
