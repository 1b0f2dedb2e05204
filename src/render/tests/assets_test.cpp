#include "render/assets.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zl::render::assets {
namespace {

struct Expected {
  uint32_t width;
  uint32_t height;
};

Expected expected_size(std::string_view name) {
  if (name == "wallpaper/macos" || name == "wallpaper/windows") return {1586, 992};
  if (name == "wallpaper/ubuntu") return {1600, 900};
  if (name.starts_with("wallpaper/")) return {853, 1844};
  if (name.starts_with("icon/ubuntu/")) return {256, 256};
  if (name.starts_with("icon/")) return {128, 128};
  return {96, 96};
}

// Every picture the program carries decodes, at the size its kind promises:
// wallpapers opaque, symbols grey (red, green and blue equal), and each
// picture is the one find_image hands out for its name.
TEST(Assets, EveryPictureDecodesAtItsSize) {
  std::vector<std::string> names(k_named_assets.begin(), k_named_assets.end());
  for (std::string_view symbol : k_symbol_names) names.push_back("symbol/" + std::string(symbol));
  ASSERT_EQ(names.size(), k_slot_count);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::optional<AssetImage> image = decode_embedded(name);
    ASSERT_TRUE(image.has_value());
    const Expected size = expected_size(name);
    EXPECT_EQ(image->width, size.width);
    EXPECT_EQ(image->height, size.height);
    ASSERT_EQ(image->pixels.size(), size_t{4} * size.width * size.height);
    const auto& px = image->pixels;
    bool opaque = true, grey = true, blank = true;
    for (size_t i = 0; i < px.size(); i += 4) {
      opaque = opaque && px[i + 3] == 255;
      grey = grey && px[i] == px[i + 1] && px[i] == px[i + 2];
      blank = blank && px[i + 3] == 0;
    }
    EXPECT_FALSE(blank);
    if (name.starts_with("wallpaper/")) {
      EXPECT_TRUE(opaque);
    } else if (name.starts_with("symbol/")) {
      EXPECT_TRUE(grey);
    } else {
      EXPECT_FALSE(opaque) << "icons are shaped tiles";
    }
  }
}

TEST(Assets, NameResolution) {
  struct Case {
    std::string_view name;
    std::string_view same_as;  // empty: nothing is found
  };
  const Case cases[] = {
      {"icon/files", "icon/macos/files"},
      {"icon/common/files", "icon/macos/files"},
      {"icon/ios/calc", "icon/ios/calculator"},
      {"icon/windows/messages", "icon/windows/chat"},
      {"icon/ubuntu/editor", "icon/ubuntu/docs"},
      {"icon/android/clocks", "icon/android/clock"},
      {"icon/scratchpad", "icon/macos/notes"},
      {"icon/common/addressbook", "icon/macos/contacts"},
      {"icon/android/videoeditor", "icon/android/videoeditor"},
      {"symbol/gear", "symbol/gear"},
      {"wallpaper/ubuntu", "wallpaper/ubuntu"},
      // A family without that app, malformed icon paths, wrong case.
      {"icon/windows/videoeditor", ""},
      {"icon", ""},
      {"icon/", ""},
      {"icon/a/b/c", ""},
      {"icon//files", ""},
      {"icon/macos/files/", ""},
      {"icon/common/common/files", ""},
      {"Icon/files", ""},
      {"icon/Macos/files", ""},
      {"icon/macos/Calc", ""},
      // Symbols are found by their full name only; aliases are for icons.
      {"gear", ""},
      {"symbol/", ""},
      {"symbol/Gear", ""},
      {"symbol/calc", ""},
      {"wallpaper/ios/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto found = find_image(c.name);
    if (c.same_as.empty()) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found, find_image(c.same_as)) << "one shared image per slot";
    }
  }
  const auto videoeditor = find_image("icon/android/videoeditor");
  ASSERT_NE(videoeditor, nullptr);
  EXPECT_EQ(videoeditor->width, 128u);
  EXPECT_EQ(videoeditor->height, 128u);
}

// The decoder takes exact file names: no short icon forms, no aliases.
TEST(Assets, DecodeEmbeddedTakesExactNames) {
  for (std::string_view name : {"icon/files", "icon/ios/calc", "gear", "symbol/", "nothing"}) {
    EXPECT_FALSE(decode_embedded(name).has_value()) << name;
  }
}

// A few slots share one picture; the drawing program refuses any other two
// identical pictures, and look-alike pairs stay apart.
TEST(Assets, SharedAndDistinctPictures) {
  const auto same = [](std::string_view a, std::string_view b) {
    return decode_embedded(a)->pixels == decode_embedded(b)->pixels;
  };
  EXPECT_TRUE(same("icon/macos/code", "icon/windows/code"));
  EXPECT_TRUE(same("icon/ubuntu/phone", "icon/ubuntu/contacts"));
  EXPECT_FALSE(same("icon/ubuntu/phone", "icon/ubuntu/calendar"));
  EXPECT_FALSE(same("symbol/star", "symbol/star-outline"));
  EXPECT_FALSE(same("symbol/heart", "symbol/heart-fill"));
}

// Threads that ask for an undecoded picture at once all get the one image.
TEST(Assets, ConcurrentFirstUseDecodesOnce) {
  std::vector<std::shared_ptr<const AssetImage>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = find_image("wallpaper/android"); });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (const auto& image : seen) EXPECT_EQ(image, seen[0]);
}

}  // namespace
}  // namespace zl::render::assets
