#pragma once
// The Han-variant hint of text primitives, from a page's language tag.

#include <string_view>

#include "scene/scene.hpp"

namespace zl::scene {

// "ja"/"jpn" give ja, "ko"/"kor" ko; the Chinese tags ("zh", "zho", "chi",
// "cmn", "yue", "lzh") give zh-Hant or zh-Hans by their script subtag, else
// by a region of Taiwan, Hong Kong or Macao, else traditional for "yue" and
// simplified otherwise. Case, "_" for "-" and surrounding Unicode white
// space do not matter; anything else is none.
Lang language_from_tag(std::string_view tag);

}  // namespace zl::scene
