#pragma once
// Pictures compiled into the program: desktop wallpapers, application icons
// per operating-system family and monochrome symbols, found by name
// ("wallpaper/ubuntu", "icon/windows/terminal", "symbol/gear"). Each picture
// is decoded the first time it is asked for and then kept, shared by every
// world, until the process ends.

#include "render/assets/catalog.hpp"  // the names, in slot order

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zl::render::assets {

// A decoded picture: width × height × 4 bytes, rows top to bottom, straight
// (not premultiplied) RGBA.
struct AssetImage {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

// 141 named pictures (wallpapers, then icons family by family) followed by 175
// symbols.
inline constexpr size_t k_named_asset_count = k_named_assets.size();
inline constexpr size_t k_symbol_count = k_symbol_names.size();
inline constexpr size_t k_slot_count = k_named_asset_count + k_symbol_count;

// The picture a scene names, or null. "icon/<app>" and "icon/common/<app>"
// mean the macos family, and a few app names have aliases ("calc",
// "messages" ...). The same name always yields the same shared image.
std::shared_ptr<const AssetImage> find_image(std::string_view name);

// The picture file of a named asset ("wallpaper/ios", "icon/ubuntu/files") or
// symbol ("symbol/gear"), decoded afresh; nullopt for a name without a picture
// or a file that does not decode. No aliases apply here.
std::optional<AssetImage> decode_embedded(std::string_view name);

}  // namespace zl::render::assets
