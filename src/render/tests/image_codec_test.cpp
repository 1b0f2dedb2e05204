#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/graphics_host.hpp"
#include "render/tests/test_images.hpp"

namespace zl::render {
namespace {

using testing::make_jpeg;
using testing::make_png;
using testing::png_without_pixels;
using testing::PngLayout;

const std::shared_ptr<GraphicsHost> host = make_graphics_host();

std::vector<uint8_t> gradient(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
  return v;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

// ---- PNG encoding --------------------------------------------------------------

TEST(EncodePng, RoundTripsThroughDecodeAndIsStable) {
  const std::vector<uint8_t> rgba = gradient(4 * 7 * 5);
  auto png = host->encode_png(7, 5, rgba);
  ASSERT_TRUE(png) << png.error();
  auto again = host->encode_png(7, 5, rgba);
  ASSERT_TRUE(again);
  EXPECT_EQ(*png, *again);
  auto decoded = host->decode_image(*png);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, (DecodedImage{7, 5, rgba}));
}

TEST(EncodePng, WritesPlainRgbaHeaderAndNoAncillaryChunks) {
  auto png = host->encode_png(2, 2, std::vector<uint8_t>(16, 200));
  ASSERT_TRUE(png) << png.error();
  const std::vector<uint8_t>& b = *png;
  ASSERT_GE(b.size(), 33u);
  EXPECT_EQ(0, std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(0, std::memcmp(b.data() + 12, "IHDR", 4));
  EXPECT_EQ(be32(b, 16), 2u);
  EXPECT_EQ(be32(b, 20), 2u);
  EXPECT_EQ(b[24], 8);  // bit depth
  EXPECT_EQ(b[25], 6);  // RGBA
  EXPECT_EQ(b[28], 0);  // no interlace
  std::vector<std::string> types;
  for (size_t at = 8; at + 8 <= b.size();) {
    types.emplace_back(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    at += 12 + be32(b, at);
  }
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
}

TEST(EncodePng, RefusesPixelBuffersThatDoNotMatchTheSize) {
  struct Case {
    uint32_t width, height;
    size_t bytes;
  };
  // The last case has a 64-bit product of exactly 2^64, which wraps to 0.
  for (const Case& c : {Case{0, 2, 0}, Case{2, 0, 0}, Case{2, 2, 15}, Case{2, 2, 17},
                        Case{1u << 31, 1u << 31, 0}}) {
    auto png = host->encode_png(c.width, c.height, std::vector<uint8_t>(c.bytes));
    ASSERT_FALSE(png) << c.width << "x" << c.height << " with " << c.bytes;
    EXPECT_EQ(png.error(), "pixel buffer does not match the image size");
  }
}

// ---- PNG decoding ----------------------------------------------------------------

// A host failure keeps its text for the window that shows it, and becomes an
// "invalid" SimError when ZL_TRY carries it into the engine.
TEST(EncodePng, FailuresCarryIntoEngineErrors) {
  const std::vector<uint8_t> pixels(4, 0);
  const auto encode = [&](uint32_t width) -> Result<size_t> {
    const std::vector<uint8_t> png = ZL_TRY(host->encode_png(width, 1, pixels));
    return png.size();
  };
  const HostResult<std::vector<uint8_t>> direct = host->encode_png(2, 1, pixels);
  ASSERT_FALSE(direct);
  ASSERT_FALSE(encode(2));
  EXPECT_EQ(encode(2).error(), SimError::make(ErrorCode::invalid, direct.error()));
  EXPECT_TRUE(encode(1));
}

TEST(DecodePng, ConvertsEveryAcceptedColourTypeToRgba) {
  struct Case {
    const char* name;
    PngLayout layout;
    std::vector<uint8_t> rgba;
  };
  const Case cases[] = {
      {"grey",
       {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {10, 200}, {}},
       {10, 10, 10, 255, 200, 200, 200, 255}},
      {"grey with alpha keeps alpha",
       {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {10, 0, 200, 77}, {}},
       {10, 10, 10, 0, 200, 200, 200, 77}},
      {"rgb",
       {1, 2, 8, PNG_COLOR_TYPE_RGB, false, {1, 2, 3, 4, 5, 6}, {}},
       {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgba", {1, 1, 8, PNG_COLOR_TYPE_RGBA, false, {9, 8, 7, 6}, {}}, {9, 8, 7, 6}},
      // Deeper and shallower samples become 8 bits.
      {"16-bit rgb",
       {1, 1, 16, PNG_COLOR_TYPE_RGB, false, {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80}, {}},
       {255, 0, 128, 255}},
      {"1-bit grey",
       {3, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0b10100000}, {}},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"interlaced",
       {3, 3, 8, PNG_COLOR_TYPE_GRAY, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
       {1, 1,   1, 255, 2, 2,   2, 255, 3, 3,   3, 255, 4, 4,   4, 255, 5, 5,
        5, 255, 6, 6,   6, 255, 7, 7,   7, 255, 8, 8,   8, 255, 9, 9,   9, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = host->decode_image(make_png(c.layout));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, c.layout.width);
    EXPECT_EQ(decoded->height, c.layout.height);
    EXPECT_EQ(decoded->rgba, c.rgba);
  }
}

TEST(DecodePng, RefusesPalettesAndOversizedImages) {
  PngLayout palette{2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1}, {{255, 0, 0}, {0, 255, 0}}};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"palette", make_png(palette), "unsupported image format Indexed"},
      // 4097 rows of 4096 RGBA pixels: one row over 64 MiB of raw data.
      {"raw size", png_without_pixels(4096, 4097, 8, PNG_COLOR_TYPE_RGBA),
       "image is too large to decode"},
      {"16-bit raw size", png_without_pixels(4096, 2049, 16, PNG_COLOR_TYPE_RGBA),
       "image is too large to decode"},
      // 12.5 MB as stored, but 100 MB once each sample takes a byte.
      {"1-bit widened size", png_without_pixels(10000, 10000, 1, PNG_COLOR_TYPE_GRAY),
       "image is too large to decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = host->decode_image(c.bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), c.error);
  }
}

TEST(DecodePng, ExactlyTheRawLimitPassesTheSizeCheck) {
  // 4096 x 4096 RGBA is exactly 64 MiB raw: allowed, so it fails later for
  // its missing pixel data instead.
  auto decoded = host->decode_image(png_without_pixels(4096, 4096, 8, PNG_COLOR_TYPE_RGBA));
  ASSERT_FALSE(decoded);
  EXPECT_NE(decoded.error(), "image is too large to decode");
  EXPECT_FALSE(decoded.error().empty());
}

TEST(DecodePng, MalformedInputFailsWithTheDecodersText) {
  const std::vector<uint8_t> good =
      make_png({4, 4, 8, PNG_COLOR_TYPE_RGBA, false, gradient(64), {}});
  std::vector<uint8_t> bad_crc = good;
  bad_crc[30] ^= 0x01;  // inside the IHDR CRC
  std::vector<uint8_t> bad_data = good;
  bad_data[bad_data.size() - 20] ^= 0xFF;  // inside the compressed pixels
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"two JPEG bytes go to the PNG decoder", {0xFF, 0xD8}},
      {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"truncated in the pixels",
       std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 30)},
      {"header CRC", bad_crc},
      {"pixel data", bad_data},
      {"zero width", png_without_pixels(0, 4, 8, PNG_COLOR_TYPE_RGBA)},
      {"bad colour type", png_without_pixels(4, 4, 8, 5)},
      {"bad depth for RGB", png_without_pixels(4, 4, 4, PNG_COLOR_TYPE_RGB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = host->decode_image(c.bytes);
    ASSERT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().empty());
    EXPECT_NE(decoded.error(), "JPEG has no header");
  }
}

// ---- JPEG decoding -----------------------------------------------------------------

TEST(DecodeJpeg, GreyAndColourBecomeOpaqueRgba) {
  const std::vector<uint8_t> grey = {0,   50,  100, 150, 200, 250, 30,  90,
                                     180, 220, 10,  70,  130, 160, 240, 255};
  auto g = host->decode_image(make_jpeg(4, 4, TJPF_GRAY, TJSAMP_GRAY, grey));
  ASSERT_TRUE(g) << g.error();
  ASSERT_EQ(g->width, 4u);
  ASSERT_EQ(g->height, 4u);
  ASSERT_EQ(g->rgba.size(), 64u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(g->rgba[4 * i], g->rgba[4 * i + 1]);
    EXPECT_EQ(g->rgba[4 * i], g->rgba[4 * i + 2]);
    EXPECT_EQ(g->rgba[4 * i + 3], 255);
    EXPECT_NEAR(g->rgba[4 * i], grey[i], 3);
  }

  std::vector<uint8_t> rgb;
  for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 90});
  auto c = host->decode_image(make_jpeg(8, 8, TJPF_RGB, TJSAMP_444, rgb));
  ASSERT_TRUE(c) << c.error();
  ASSERT_EQ(c->rgba.size(), 4u * 64);
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_NEAR(c->rgba[4 * i], 200, 3);
    EXPECT_NEAR(c->rgba[4 * i + 1], 40, 3);
    EXPECT_NEAR(c->rgba[4 * i + 2], 90, 3);
    EXPECT_EQ(c->rgba[4 * i + 3], 255);
  }
}

// Rewrites the size fields of the baseline frame header.
std::vector<uint8_t> with_frame_size(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = height >> 8;
      jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = width >> 8;
      jpeg[i + 8] = width & 0xFF;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(DecodeJpeg, RefusalsHaveTheirTexts) {
  const std::vector<uint8_t> small =
      make_jpeg(8, 8, TJPF_GRAY, TJSAMP_GRAY, std::vector<uint8_t>(64, 128));
  // A 12-bit grey frame header: 1 x 1, one component.
  const std::vector<uint8_t> deep_grey = {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x0B, 12,   0x00, 0x01,
                                          0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  };
  const Case cases[] = {
      {"cmyk", make_jpeg(8, 8, TJPF_CMYK, TJSAMP_444, std::vector<uint8_t>(256, 60)),
       "unsupported JPEG pixel format CMYK32"},
      {"16-bit grey", deep_grey, "unsupported JPEG pixel format L16"},
      {"more than 16777216 pixels", with_frame_size(small, 4097, 4096),
       "image is too large to decode"},
      {"start and end markers only", {0xFF, 0xD8, 0xFF, 0xD9}, "JPEG has no header"},
      {"three bytes", {0xFF, 0xD8, 0xFF}, "JPEG has no header"},
      {"tables then scan without frame",
       {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xDA, 0x00, 0x02},
       "JPEG has no header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = host->decode_image(c.bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), c.error);
  }
}

TEST(DecodeJpeg, AMalformedHeaderIsNotAMissingOne) {
  // A frame header whose length cannot hold a frame.
  auto decoded = host->decode_image(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1, 2, 3, 4});
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().empty());
  EXPECT_NE(decoded.error(), "JPEG has no header");
}

TEST(DecodeJpeg, DamagedStreamsNeverCrash) {
  const std::vector<uint8_t> good = make_jpeg(16, 16, TJPF_GRAY, TJSAMP_GRAY, gradient(256));
  // Every prefix, and every single-byte corruption: a result or a text.
  for (size_t n = 3; n < good.size(); ++n) {
    auto decoded = host->decode_image(std::span(good.data(), n));
    if (decoded) {
      EXPECT_EQ(decoded->rgba.size(), size_t{4} * decoded->width * decoded->height);
    }
  }
  for (size_t i = 2; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0x5A;
    auto decoded = host->decode_image(bad);
    if (decoded) {
      EXPECT_EQ(decoded->rgba.size(), size_t{4} * decoded->width * decoded->height);
    } else {
      EXPECT_FALSE(decoded.error().empty());
    }
  }
}

TEST(DecodePng, DamagedStreamsNeverCrash) {
  const std::vector<uint8_t> good = make_png({5, 3, 8, PNG_COLOR_TYPE_RGB, true, gradient(45), {}});
  // Pixels end before the 12-byte IEND, which the decoder does not need.
  for (size_t n = 0; n + 12 < good.size(); ++n) {
    EXPECT_FALSE(host->decode_image(std::span(good.data(), n))) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0x5A;
    auto decoded = host->decode_image(bad);
    if (decoded) {
      EXPECT_EQ(decoded->rgba.size(), size_t{4} * decoded->width * decoded->height);
    }
  }
}

}  // namespace
}  // namespace zl::render
