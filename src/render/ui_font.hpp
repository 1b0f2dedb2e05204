#pragma once
// The interface typeface every frame renderer carries. Glyph drawing is not
// wired up yet: the face only has to load, so that a broken embedded font is
// caught when a renderer is created rather than in the middle of a frame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zl::render {

struct UiFont {
  std::string family;
};

// Parses font bytes; nullopt when they are not a usable face.
std::optional<UiFont> parse_ui_font(std::span<const uint8_t> bytes);

// The face compiled into the binary.
std::span<const uint8_t> bundled_ui_font_bytes();

}  // namespace zl::render
