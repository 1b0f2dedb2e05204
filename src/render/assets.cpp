#include "render/assets.hpp"

#include "common/error.hpp"
#include "render/jpeg_codec.hpp"
#include "render/png_codec.hpp"

#include <array>
#include <mutex>
#include <span>
#include <string>

// The picture files back to back (generated assembly) and each slot's offset
// and length within them (generated index).
extern "C" {
extern const unsigned char zl_embedded_assets[];
}

namespace zl::render::assets {

namespace detail {
extern const uint32_t k_picture_files[k_slot_count][2];
}

namespace {

constexpr std::string_view k_symbol_prefix = "symbol/";

struct AppAlias {
  std::string_view given;
  std::string_view used;
};
constexpr AppAlias k_app_aliases[] = {
    {"calc", "calculator"},  {"editor", "docs"},   {"clocks", "clock"},
    {"scratchpad", "notes"}, {"messages", "chat"}, {"addressbook", "contacts"},
};

// "icon/<app>" and "icon/<family>/<app>" in their full form
// "icon/<family>/<app>"; nullopt for an icon path of any other number of
// "/"-separated pieces (empty pieces count). Other names pass unchanged.
std::optional<std::string> canonical_name(std::string_view name) {
  const size_t first = name.find('/');
  if (name.substr(0, first) != "icon") return std::string(name);
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = name.substr(first + 1);
  const size_t second = rest.find('/');
  std::string_view family = "macos";
  std::string_view app = rest;
  if (second != std::string_view::npos) {
    family = rest.substr(0, second);
    app = rest.substr(second + 1);
    if (app.find('/') != std::string_view::npos) return std::nullopt;
    if (family == "common") family = "macos";
  }
  for (const AppAlias& alias : k_app_aliases) {
    if (app == alias.given) {
      app = alias.used;
      break;
    }
  }
  std::string full = "icon/";
  full.append(family).append("/").append(app);
  return full;
}

// The slot of an exact name: a named asset or "symbol/<name>".
std::optional<size_t> slot_of(std::string_view name) {
  for (size_t i = 0; i < k_named_assets.size(); ++i) {
    if (name == k_named_assets[i]) return i;
  }
  if (name.starts_with(k_symbol_prefix)) {
    const std::string_view symbol = name.substr(k_symbol_prefix.size());
    for (size_t i = 0; i < k_symbol_names.size(); ++i) {
      if (symbol == k_symbol_names[i]) return k_named_asset_count + i;
    }
  }
  return std::nullopt;
}

std::span<const uint8_t> picture_file(size_t slot) {
  const auto [offset, length] = detail::k_picture_files[slot];
  return {zl_embedded_assets + offset, length};
}

std::optional<AssetImage> decode_file(std::span<const uint8_t> file) {
  const bool jpeg = file.size() > 2 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
  auto decoded = jpeg ? decode_jpeg(file) : decode_png(file);
  if (!decoded) return std::nullopt;
  return AssetImage{std::move(decoded->rgba), decoded->width, decoded->height};
}

// Each slot is decoded at most once per process; a second thread asking for
// the same slot meanwhile waits for the first.
struct Slot {
  std::once_flag once;
  std::shared_ptr<const AssetImage> image;
};

std::array<Slot, k_slot_count>& slots() {
  static std::array<Slot, k_slot_count> all;
  return all;
}

void load_slot(Slot& slot, size_t index) {
  std::optional<AssetImage> image = decode_file(picture_file(index));
  // The pictures are the program's own, and the asset test decodes each
  // one, so a failure here means the build itself is broken.
  if (!image) panic("embedded image validated by asset test");
  slot.image = std::make_shared<const AssetImage>(std::move(*image));
}

}  // namespace

std::shared_ptr<const AssetImage> find_image(std::string_view name) {
  const std::optional<std::string> full = canonical_name(name);
  if (!full) return nullptr;
  const std::optional<size_t> index = slot_of(*full);
  if (!index) return nullptr;
  Slot& slot = slots()[*index];
  std::call_once(slot.once, [&] { load_slot(slot, *index); });
  return slot.image;
}

std::optional<AssetImage> decode_embedded(std::string_view name) {
  const std::optional<size_t> index = slot_of(name);
  if (!index) return std::nullopt;
  return decode_file(picture_file(*index));
}

}  // namespace zl::render::assets
