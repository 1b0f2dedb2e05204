#include "render/assets.hpp"
#include "render/assets/catalog.hpp"
#include "render/frame_renderer.hpp"
#include "render/node_painter.hpp"
#include "render/node_resources.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zl::render {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- area resampling ----------------------------------------------------------

TEST(ResampleWeights, SplitsSourcePixelsByArea) {
  // 3 source pixels onto 2: 1.5 source pixels each, the middle one shared.
  const auto lists = resample_weights(3, 2, 0, 2);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].first, 0u);
  EXPECT_EQ(lists[0].weights, (std::vector<uint32_t>{256, 128}));
  EXPECT_EQ(lists[1].first, 1u);
  EXPECT_EQ(lists[1].weights, (std::vector<uint32_t>{128, 256}));
  // Enlarging: every destination pixel takes a part of one source pixel.
  const auto up = resample_weights(1, 3, 1, 3);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0].first, 0u);
  EXPECT_EQ(up[0].weights, (std::vector<uint32_t>{85}));
  EXPECT_EQ(up[1].weights, (std::vector<uint32_t>{86}));
  // Degenerate sizes give empty lists, never a division by zero.
  EXPECT_TRUE(resample_weights(3, 0, 0, 5).empty());
  EXPECT_TRUE(resample_weights(0, 2, 0, 2)[1].weights.empty());
}

TEST(ResampleRgba, ColourByAlphaWeightAlphaByArea) {
  const Bytes red{255, 0, 0, 255};
  const Bytes six = resample_rgba(red.data(), 1, 1, 3, 2);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Bytes(six.begin() + i * 4, six.begin() + i * 4 + 4), red) << i;
  }
  // Opaque white beside transparent black: white at half alpha, no grey.
  const Bytes pair{255, 255, 255, 255, 0, 0, 0, 0};
  EXPECT_EQ(resample_rgba(pair.data(), 2, 1, 1, 1), (Bytes{255, 255, 255, 128}));
  // All transparent: colour 0.
  const Bytes clear{200, 100, 50, 0};
  EXPECT_EQ(resample_rgba(clear.data(), 1, 1, 1, 1), (Bytes{0, 0, 0, 0}));
}

// ---- asset cache --------------------------------------------------------------

// A named picture of the given kind, looked up by the catalogue order.
std::string first_asset(bool large) {
  for (std::string_view name : assets::k_named_assets) {
    const auto img = assets::find_image(name);
    if (img && (img->width > 256 || img->height > 256) == large) return std::string(name);
  }
  return {};
}

TEST(NodeAssetImage, SmallPicturesAreResampledLargeOnesKept) {
  const std::string small = first_asset(false);
  const std::string large = first_asset(true);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  AssetCache cache;
  const auto original = assets::find_image(small);

  const auto scaled = node_asset_image(cache, small, 16, 12);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 16u);
  EXPECT_EQ(scaled->height, 12u);
  EXPECT_EQ(scaled->pixels,
            resample_rgba(original->pixels.data(), original->width, original->height, 16, 12));
  EXPECT_EQ(node_asset_image(cache, small, 16, 12), scaled);  // a hit shares the value

  // A node of more than 262,144 pixels, or an empty one, keeps the picture.
  EXPECT_EQ(node_asset_image(cache, small, 600, 500), original);
  EXPECT_EQ(node_asset_image(cache, small, 0, 10), original);
  // A large picture is fitted while drawing, so it is cached as itself.
  const auto big = node_asset_image(cache, large, 16, 16);
  EXPECT_EQ(big, assets::find_image(large));
  EXPECT_EQ(cache.count(AssetCacheKey{large, 16, 16}), 1u);

  // An unknown name gives nothing and is not cached.
  EXPECT_EQ(node_asset_image(cache, "symbol/no-such-thing", 4, 4), nullptr);
  EXPECT_EQ(cache.size(), 4u);
}

TEST(NodeAssetImage, BudgetEmptiesTheWholeCacheBeforeAnInsertion) {
  const std::string small = first_asset(false);
  ASSERT_FALSE(small.empty());
  auto filler = std::make_shared<const assets::AssetImage>();
  {
    AssetCache cache;
    for (uint32_t i = 0; i < 256; ++i) cache[{"x", i, i}] = filler;
    const auto kept = cache.begin()->second;
    ASSERT_TRUE(node_asset_image(cache, small, 3, 3));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(kept);  // values handed out stay valid
  }
  // Bytes count only for non-wallpapers; short names count.
  auto heavy = std::make_shared<assets::AssetImage>();
  heavy->pixels.resize(8'388'609);
  struct Case {
    std::string name;
    bool emptied;
  };
  const Case cases[] = {{"wallpaper/big", false}, {"icon/big", true}, {"w", true}};
  for (const Case& c : cases) {
    AssetCache cache;
    cache[{c.name, 1, 1}] = heavy;
    ASSERT_TRUE(node_asset_image(cache, small, 3, 3));
    EXPECT_EQ(cache.size(), c.emptied ? 1u : 2u) << c.name;
  }
  // Exactly at the byte bound nothing is emptied.
  AssetCache cache;
  heavy->pixels.resize(8'388'608);
  cache[{"icon/big", 1, 1}] = heavy;
  ASSERT_TRUE(node_asset_image(cache, small, 3, 3));
  EXPECT_EQ(cache.size(), 2u);
}

// ---- shadow masks -------------------------------------------------------------

// The box filter with zero outside, summed directly over each window.
Bytes reference_blur(const Bytes& in, uint32_t w, uint32_t h, uint32_t k) {
  Bytes a = in, b(in.size());
  auto pass = [&](const Bytes& src, Bytes& dst, bool horizontal) {
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t sum = 0;
        for (int64_t d = -int64_t{k}; d <= int64_t{k}; ++d) {
          const int64_t sx = horizontal ? x + d : x, sy = horizontal ? y : y + d;
          if (sx >= 0 && sx < w && sy >= 0 && sy < h) sum += src[sy * w + sx];
        }
        dst[y * w + x] = static_cast<uint8_t>((k + sum) / (2 * k + 1));
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(a, b, true);
    pass(b, a, false);
  }
  return a;
}

Bytes plain_rounded(uint32_t w, uint32_t h, uint32_t inset, uint32_t radius) {
  Bytes out;
  const uint32_t iw = w >= 2 * inset ? w - 2 * inset : 0, ih = h >= 2 * inset ? h - 2 * inset : 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      out.push_back(rounded_coverage(int64_t{x} - inset, int64_t{y} - inset, iw, ih, radius));
    }
  }
  return out;
}

TEST(ShadowMask, InsetRoundedRectangleBlurredThreeTimes) {
  // Blur 0: the plain rounded rectangle, corners sampled 4 x 4.
  const ShadowMask sharp = build_shadow_mask(12, 9, 3, 0);
  EXPECT_EQ(sharp.coverage, plain_rounded(12, 9, 0, 3));
  EXPECT_EQ(sharp.coverage[0], 0);
  EXPECT_EQ(sharp.coverage[1], 143);
  // Blur 1 and 7: inset by the blur, then three rounds of radius ceil(b/3).
  for (uint32_t blur : {1u, 7u}) {
    const ShadowMask soft = build_shadow_mask(30, 20, 4, blur);
    EXPECT_EQ(soft.coverage, reference_blur(plain_rounded(30, 20, blur, 4), 30, 20, (blur + 2) / 3))
        << blur;
  }
  // 10 x 10 with blur 6: nothing is left inside the inset.
  const ShadowMask none = build_shadow_mask(10, 10, 0, 6);
  EXPECT_EQ(none.coverage, Bytes(100, 0));
  // Blur beyond 128 is drawn as 128.
  EXPECT_EQ(build_shadow_mask(300, 300, 5, 300).coverage,
            build_shadow_mask(300, 300, 5, 128).coverage);
  EXPECT_TRUE(build_shadow_mask(0, 7, 5, 9).coverage.empty());
}

TEST(ShadowMask, CacheKeysBudgetAndSizeLimit) {
  ShadowCache cache;
  const auto a = node_shadow_mask(cache, 20, 10, 3, 300);
  ASSERT_TRUE(a);
  EXPECT_EQ(cache.count(ShadowCacheKey{20, 10, 3, 128}), 1u);
  EXPECT_EQ(node_shadow_mask(cache, 20, 10, 3, 128), a);
  EXPECT_EQ(node_shadow_mask(cache, 4097, 4096, 0, 0), nullptr);
  EXPECT_EQ(cache.size(), 1u);

  // Over 8,388,608 bytes: emptied before the next insertion.
  const auto big = node_shadow_mask(cache, 4096, 2049, 0, 0);
  ASSERT_TRUE(big);
  EXPECT_EQ(cache.size(), 2u);
  node_shadow_mask(cache, 2, 2, 0, 0);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(big->coverage.size(), size_t{4096} * 2049);  // still usable
}

// ---- backdrop -----------------------------------------------------------------

RgbaFrame gradient_frame(uint32_t w, uint32_t h) {
  RgbaFrame f{w, h, {}};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      f.pixels.insert(f.pixels.end(), {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 5),
                                       static_cast<uint8_t>(x ^ y), 77});
    }
  }
  return f;
}

scene::SceneNode backdrop_node(scene::IntRect bounds) {
  scene::SceneNode n;
  n.bounds = bounds;
  n.primitive = scene::Backdrop{0, 0};
  return n;
}

TEST(BackdropSample, CopiesTheRegionAndBlursIt) {
  const RgbaFrame frame = gradient_frame(30, 20);
  scene::SceneNode node = backdrop_node({10, 8, 5, 4});

  // Blur 0: the node's own pixels, alpha dropped, no blur.
  auto plain = node_backdrop_sample(frame, node, scene::Backdrop{0, 0});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->region, (scene::IntRect{10, 8, 5, 4}));
  EXPECT_EQ(Bytes(plain->rgb.begin(), plain->rgb.begin() + 3), (Bytes{90, 40, 2}));

  // Blur 2: the region grows by 6 on each side (cut at the frame edge) and
  // is blurred three times each way.
  auto soft = node_backdrop_sample(frame, node, scene::Backdrop{0, 2});
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->region, (scene::IntRect{4, 2, 17, 16}));
  Bytes expect;
  for (int64_t y = 2; y < 18; ++y) {
    for (int64_t x = 4; x < 21; ++x) {
      const uint8_t* p = frame.pixels.data() + (y * 30 + x) * 4;
      expect.insert(expect.end(), {p[0], p[1], p[2]});
    }
  }
  Bytes scratch(expect.size());
  for (int round = 0; round < 3; ++round) {
    box_blur_rgb(expect.data(), scratch.data(), 17, 16, 2, true);
    box_blur_rgb(scratch.data(), expect.data(), 17, 16, 2, false);
  }
  EXPECT_EQ(soft->rgb, expect);

  // Blur 1000 reaches at most 3 x 48 pixels: here the whole frame.
  auto wide = node_backdrop_sample(frame, node, scene::Backdrop{0, 1000});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->region, (scene::IntRect{0, 0, 30, 20}));

  // Outside the frame or under a transform: no sample.
  EXPECT_FALSE(node_backdrop_sample(frame, backdrop_node({30, 0, 5, 5}), scene::Backdrop{0, 4}));
  EXPECT_FALSE(node_backdrop_sample(frame, backdrop_node({-5, 0, 5, 5}), scene::Backdrop{0, 4}));
  node.transform.tx = 1;
  EXPECT_FALSE(node_backdrop_sample(frame, node, scene::Backdrop{0, 0}));
}

TEST(BoxBlurRgb, ColumnsBlurLikeRowsOfTheTransposedBuffer) {
  constexpr uint32_t w = 5, h = 7;
  Bytes buf(w * h * 3), transposed(buf.size());
  uint32_t seed = 12345;
  for (uint8_t& b : buf) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  auto transpose = [](const Bytes& in, uint32_t width, uint32_t height) {
    Bytes out(in.size());
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        for (uint32_t c = 0; c < 3; ++c)
          out[(x * height + y) * 3 + c] = in[(y * width + x) * 3 + c];
      }
    }
    return out;
  };
  transposed = transpose(buf, w, h);
  for (uint32_t radius : {1u, 3u, 6u, 40u}) {
    Bytes vertical(buf.size()), horizontal(buf.size());
    box_blur_rgb(buf.data(), vertical.data(), w, h, radius, false);
    box_blur_rgb(transposed.data(), horizontal.data(), h, w, radius, true);
    EXPECT_EQ(vertical, transpose(horizontal, h, w)) << radius;
  }
}

TEST(BoxBlurRgb, EdgePixelsRepeat) {
  struct Case {
    Bytes row;  // one channel of a 1-row buffer
    uint32_t radius;
    Bytes want;
  };
  const Case cases[] = {
      {{0, 0, 255}, 1, {0, 85, 170}},
      {{0, 0, 255}, 0, {0, 0, 255}},
      // A radius far beyond the row: every window is mostly the edge pixels.
      {{0, 0, 255}, 1000, {127, 127, 128}},
      {{9}, 5, {9}},
  };
  for (const Case& c : cases) {
    const uint32_t n = static_cast<uint32_t>(c.row.size());
    Bytes src, dst(n * 3), vdst(n * 3);
    for (uint8_t v : c.row) src.insert(src.end(), {v, static_cast<uint8_t>(255 - v), 1});
    box_blur_rgb(src.data(), dst.data(), n, 1, c.radius, true);
    // The same line laid out as a column blurs the same way vertically.
    box_blur_rgb(src.data(), vdst.data(), 1, n, c.radius, false);
    EXPECT_EQ(dst, vdst);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(dst[i * 3], c.want[i]) << c.radius << " at " << i;
  }
}

}  // namespace
}  // namespace zl::render
