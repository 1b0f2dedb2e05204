#include "render/embedded_fonts.hpp"

namespace zl::render {

std::optional<std::span<const uint8_t>> embedded_font(std::string_view name) {
  for (size_t i = 0; i < detail::k_embedded_font_count; ++i) {
    const auto& entry = detail::k_embedded_fonts[i];
    if (name == entry.name)
      return std::span<const uint8_t>(entry.begin, static_cast<size_t>(entry.end - entry.begin));
  }
  return std::nullopt;
}

}  // namespace zl::render
