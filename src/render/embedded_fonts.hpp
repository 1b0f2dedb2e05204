#pragma once
// Font files compiled into the program, found by name ("dejavu_sans",
// "noto_sans_arabic_bold", ...). The bytes live in read-only data for the
// life of the process.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zl::render {

// The bytes of an embedded font file; nullopt for a name that is not embedded.
std::optional<std::span<const uint8_t>> embedded_font(std::string_view name);

namespace detail {
struct EmbeddedFontEntry {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};
// Generated at configure time next to the assembly that holds the bytes.
extern const EmbeddedFontEntry k_embedded_fonts[];
extern const size_t k_embedded_font_count;
}  // namespace detail

}  // namespace zl::render
