#include "scene/scene.hpp"

namespace zl::scene {

std::string_view to_string(Lang lang) {
  switch (lang) {
    case Lang::none:
      return "";
    case Lang::zh_hans:
      return "zh-Hans";
    case Lang::zh_hant:
      return "zh-Hant";
    case Lang::ja:
      return "ja";
    case Lang::ko:
      return "ko";
  }
  return "";
}

std::string_view to_string(Typeface typeface) {
  switch (typeface) {
    case Typeface::deja_vu:
      return "deja_vu";
    case Typeface::inter:
      return "inter";
    case Typeface::open_sans:
      return "open_sans";
    case Typeface::ubuntu:
      return "ubuntu";
    case Typeface::roboto:
      return "roboto";
    case Typeface::mono:
      return "mono";
  }
  return "deja_vu";
}

std::string_view kind_name(const Primitive& primitive) {
  // Indexed by the variant's position, which is also the kind's code.
  static constexpr std::string_view names[] = {"box",  "rounded_box", "ui_text",  "ui_text_bold",
                                               "text", "asset_image", "shadow",   "image",
                                               "path", "symbol",      "backdrop", "region"};
  static_assert(std::size(names) == std::variant_size_v<Primitive>);
  return names[primitive.index()];
}

}  // namespace zl::scene
