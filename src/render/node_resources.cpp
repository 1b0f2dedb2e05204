#include "render/node_resources.hpp"

#include "render/assets.hpp"
#include "render/node_painter.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace zl::render {

namespace {

using u128 = unsigned __int128;

// Pictures this small and nodes up to this many pixels are resampled once to
// the node size; anything larger is fitted while drawing instead.
constexpr uint32_t k_small_picture_side = 256;
constexpr uint64_t k_resampled_max_pixels = 262'144;

// Wallpapers count towards the entry budget but not the byte budget.
bool counts_bytes(const std::string& name) { return !name.starts_with("wallpaper/"); }

// One pass of the box filter of radius k over a w x h byte mask along rows
// (horizontal) or columns, zero outside: the window always counts 2k + 1
// samples, so the mask fades towards its edges.
void box_blur_mask(const uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h, uint32_t k,
                   bool horizontal) {
  const size_t n = horizontal ? w : h;
  const size_t lines = horizontal ? h : w;
  const size_t step = horizontal ? 1 : w;
  const size_t line_step = horizontal ? w : 1;
  const uint64_t window = uint64_t{2} * k + 1;
  for (size_t line = 0; line < lines; ++line) {
    const uint8_t* in = src + line * line_step;
    uint8_t* out = dst + line * line_step;
    // Running sum of in[i - k .. i + k] with zeros beyond the ends.
    uint64_t sum = 0;
    for (size_t j = 0; j < n && j <= k; ++j) sum += in[j * step];
    for (size_t i = 0; i < n; ++i) {
      out[i * step] = static_cast<uint8_t>((k + sum) / window);
      if (i + k + 1 < n) sum += in[(i + k + 1) * step];
      if (i >= k) sum -= in[(i - k) * step];
    }
  }
}

}  // namespace

std::vector<ResampleWeights> resample_weights(uint32_t source, uint32_t destination, uint32_t begin,
                                              uint32_t end) {
  std::vector<ResampleWeights> lists;
  end = std::min(end, destination);
  if (begin >= end) return lists;
  lists.resize(end - begin);
  if (source == 0) return lists;
  for (uint32_t i = begin; i < end; ++i) {
    const uint64_t s = static_cast<uint64_t>(u128{256} * i * source / destination);
    const uint64_t e = std::max<uint64_t>(
        static_cast<uint64_t>(u128{source} * (u128{256} * i + 256) / destination), s + 1);
    const uint64_t k0 = s / 256;
    const uint64_t k1 = std::min<uint64_t>(source - 1, (e - 1) / 256);
    ResampleWeights& list = lists[i - begin];
    list.first = static_cast<uint32_t>(k0);
    for (uint64_t k = k0; k <= k1; ++k) {
      list.weights.push_back(
          static_cast<uint32_t>(std::min(256 * (k + 1), e) - std::max(256 * k, s)));
    }
  }
  return lists;
}

std::vector<uint8_t> resample_rgba(const uint8_t* rgba, uint32_t src_width, uint32_t src_height,
                                   uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{4} * width * height);
  const std::vector<ResampleWeights> xs = resample_weights(src_width, width, 0, width);
  const std::vector<ResampleWeights> ys = resample_weights(src_height, height, 0, height);
  uint8_t* o = out.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, o += 4) {
      uint64_t sum_a = 0, sum_w = 0, sum_c[3] = {0, 0, 0};
      for (size_t j = 0; j < ys[y].weights.size(); ++j) {
        const uint8_t* row = rgba + (size_t{ys[y].first} + j) * src_width * 4;
        for (size_t i = 0; i < xs[x].weights.size(); ++i) {
          const uint8_t* p = row + (size_t{xs[x].first} + i) * 4;
          const uint64_t weight = uint64_t{xs[x].weights[i]} * ys[y].weights[j];
          const uint64_t wa = weight * p[3];
          sum_a += wa;
          sum_w += weight;
          for (int c = 0; c < 3; ++c) sum_c[c] += wa * p[c];
        }
      }
      // Colour is averaged by alpha weight, so fully transparent pixels
      // never tint the result; alpha is averaged by area.
      for (int c = 0; c < 3; ++c) {
        o[c] = sum_a > 0 ? static_cast<uint8_t>((sum_c[c] + sum_a / 2) / sum_a) : 0;
      }
      o[3] = static_cast<uint8_t>((sum_a + sum_w / 2) / std::max<uint64_t>(sum_w, 1));
    }
  }
  return out;
}

std::shared_ptr<const assets::AssetImage>
node_asset_image(AssetCache& cache, std::string_view asset, uint32_t width, uint32_t height) {
  AssetCacheKey key{std::string(asset), width, height};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const assets::AssetImage> found = assets::find_image(asset);
  if (!found) return nullptr;
  std::shared_ptr<const assets::AssetImage> image = found;
  const bool whole = found->pixels.size() == size_t{4} * found->width * found->height;
  if (whole && found->width <= k_small_picture_side && found->height <= k_small_picture_side &&
      width > 0 && height > 0 && uint64_t{width} * height <= k_resampled_max_pixels) {
    auto scaled = std::make_shared<assets::AssetImage>();
    scaled->pixels =
        resample_rgba(found->pixels.data(), found->width, found->height, width, height);
    scaled->width = width;
    scaled->height = height;
    image = std::move(scaled);
  }
  if (cache.size() >= k_asset_cache_entries) {
    cache.clear();
  } else {
    uint64_t bytes = 0;
    for (const auto& [k, v] : cache) {
      if (counts_bytes(k.asset)) bytes += v->pixels.size();
    }
    if (bytes > k_asset_cache_bytes) cache.clear();
  }
  cache.emplace(std::move(key), image);
  return image;
}

ShadowMask build_shadow_mask(uint32_t width, uint32_t height, uint32_t radius, uint32_t blur) {
  const uint32_t b = std::min(blur, k_shadow_max_blur);
  ShadowMask mask;
  mask.width = width;
  mask.height = height;
  mask.coverage.assign(size_t{width} * height, 0);
  if (width == 0 || height == 0) return mask;
  // A rounded rectangle inset by the blur on every side.
  const uint32_t iw = width >= 2 * b ? width - 2 * b : 0;
  const uint32_t ih = height >= 2 * b ? height - 2 * b : 0;
  uint8_t* out = mask.coverage.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      *out++ = rounded_coverage(int64_t{x} - b, int64_t{y} - b, iw, ih, radius);
    }
  }
  const uint32_t k = (b + 2) / 3;
  if (k == 0) return mask;
  // Three rounds of radius k reach 3k >= b pixels, past the inset.
  std::vector<uint8_t> scratch(mask.coverage.size());
  for (int round = 0; round < 3; ++round) {
    box_blur_mask(mask.coverage.data(), scratch.data(), width, height, k, true);
    box_blur_mask(scratch.data(), mask.coverage.data(), width, height, k, false);
  }
  return mask;
}

std::shared_ptr<const ShadowMask> node_shadow_mask(ShadowCache& cache, uint32_t width,
                                                   uint32_t height, uint32_t radius,
                                                   uint32_t blur) {
  if (uint64_t{width} * height > k_shadow_max_pixels) return nullptr;
  const ShadowCacheKey key{width, height, radius, std::min(blur, k_shadow_max_blur)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  uint64_t bytes = 0;
  for (const auto& [k, v] : cache) bytes += v->coverage.size();
  if (bytes > k_shadow_cache_bytes) cache.clear();
  auto mask = std::make_shared<const ShadowMask>(build_shadow_mask(width, height, radius, blur));
  cache.emplace(key, mask);
  return mask;
}

std::optional<BackdropSample> node_backdrop_sample(const RgbaFrame& frame,
                                                   const scene::SceneNode& node,
                                                   const scene::Backdrop& backdrop) {
  if (node.transform != scene::Transform{}) return std::nullopt;
  if (frame.pixels.size() != size_t{4} * frame.width * frame.height) return std::nullopt;
  const int64_t fw = frame.width, fh = frame.height;
  const int64_t x0 = std::max<int64_t>(node.bounds.x, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{node.bounds.x} + node.bounds.width, fw);
  const int64_t y0 = std::max<int64_t>(node.bounds.y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{node.bounds.y} + node.bounds.height, fh);
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  const int64_t b = std::min(backdrop.blur, k_backdrop_max_blur);
  const int64_t rx0 = std::max<int64_t>(x0 - 3 * b, 0), rx1 = std::min<int64_t>(x1 + 3 * b, fw);
  const int64_t ry0 = std::max<int64_t>(y0 - 3 * b, 0), ry1 = std::min<int64_t>(y1 + 3 * b, fh);
  if (rx0 >= rx1 || ry0 >= ry1) return std::nullopt;
  BackdropSample sample;
  sample.region = {static_cast<int32_t>(rx0), static_cast<int32_t>(ry0),
                   static_cast<uint32_t>(rx1 - rx0), static_cast<uint32_t>(ry1 - ry0)};
  const uint32_t w = sample.region.width, h = sample.region.height;
  sample.rgb.resize(size_t{w} * h * 3);
  uint8_t* out = sample.rgb.data();
  for (int64_t y = ry0; y < ry1; ++y) {
    const uint8_t* in = frame.pixels.data() + (static_cast<size_t>(y) * frame.width + rx0) * 4;
    for (uint32_t x = 0; x < w; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  if (backdrop.blur != 0) {
    std::vector<uint8_t> scratch(sample.rgb.size());
    for (int round = 0; round < 3; ++round) {
      box_blur_rgb(sample.rgb.data(), scratch.data(), w, h, static_cast<uint32_t>(b), true);
      box_blur_rgb(scratch.data(), sample.rgb.data(), w, h, static_cast<uint32_t>(b), false);
    }
  }
  return sample;
}

void box_blur_rgb(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                  uint32_t radius, bool horizontal) {
  const size_t n = horizontal ? width : height;
  const size_t lines = horizontal ? height : width;
  if (n == 0 || lines == 0) return;
  const size_t step = horizontal ? 3 : size_t{width} * 3;
  const size_t line_step = horizontal ? size_t{width} * 3 : 3;
  const uint64_t r = radius;
  const uint64_t window = 2 * r + 1;
  // Every quotient (sum + r) / window, looked up instead of divided, for the
  // radii that blurs use (the sums stay below 256 * window).
  std::vector<uint8_t> quotient;
  if (window <= 4096) {
    quotient.resize(256 * window);
    for (size_t v = 0; v < quotient.size(); ++v)
      quotient[v] = static_cast<uint8_t>((v + r) / window);
  }
  auto divide = [&](uint64_t sum) {
    return quotient.empty() ? static_cast<uint8_t>((sum + r) / window) : quotient[sum];
  };
  if (!horizontal) {
    // Columns are summed a whole row at a time, so the buffer is read row by
    // row instead of column by column.
    const size_t row_bytes = size_t{width} * 3;
    auto row = [&](int64_t j) {
      return source + static_cast<size_t>(std::clamp<int64_t>(j, 0, static_cast<int64_t>(n) - 1)) *
                          row_bytes;
    };
    std::vector<uint64_t> sum(row_bytes);
    for (size_t k = 0; k < row_bytes; ++k) sum[k] = r * source[k];
    for (uint64_t j = 0; j <= std::min<uint64_t>(r, n - 1); ++j) {
      const uint8_t* in = row(static_cast<int64_t>(j));
      for (size_t k = 0; k < row_bytes; ++k) sum[k] += in[k];
    }
    if (r >= n) {
      const uint8_t* last = row(static_cast<int64_t>(n) - 1);
      for (size_t k = 0; k < row_bytes; ++k) sum[k] += (r - n + 1) * last[k];
    }
    for (size_t i = 0; i < n; ++i) {
      uint8_t* out = destination + i * row_bytes;
      for (size_t k = 0; k < row_bytes; ++k) out[k] = divide(sum[k]);
      if (i + 1 == n) break;
      const uint8_t* add = row(static_cast<int64_t>(i + r + 1));
      const uint8_t* drop = row(static_cast<int64_t>(i) - static_cast<int64_t>(r));
      for (size_t k = 0; k < row_bytes; ++k) sum[k] += add[k] - drop[k];
    }
    return;
  }
  if (r < n) {
    // The line with r copies of its edge pixels on each side, so the
    // running sum needs no clamping.
    std::vector<uint8_t> padded((n + 2 * r) * 3);
    for (size_t l = 0; l < lines; ++l) {
      const uint8_t* in = source + l * line_step;
      uint8_t* out = destination + l * line_step;
      uint8_t* p = padded.data();
      for (size_t j = 0; j < r; ++j, p += 3) std::memcpy(p, in, 3);
      for (size_t j = 0; j < n; ++j, p += 3) std::memcpy(p, in + j * step, 3);
      for (size_t j = 0; j < r; ++j, p += 3) std::memcpy(p, in + (n - 1) * step, 3);
      uint64_t sum[3] = {0, 0, 0};
      for (size_t j = 0; j < window; ++j) {
        for (size_t c = 0; c < 3; ++c) sum[c] += padded[j * 3 + c];
      }
      for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < 3; ++c) out[i * step + c] = divide(sum[c]);
        if (i + 1 < n) {
          for (size_t c = 0; c < 3; ++c) sum[c] += padded[(i + window) * 3 + c] - padded[i * 3 + c];
        }
      }
    }
    return;
  }
  // A radius at least as long as the line: clamp every index instead.
  auto at = [&](const uint8_t* line, int64_t j) {
    return line[static_cast<size_t>(std::clamp<int64_t>(j, 0, static_cast<int64_t>(n) - 1)) * step];
  };
  for (size_t l = 0; l < lines; ++l) {
    for (size_t c = 0; c < 3; ++c) {
      const uint8_t* in = source + l * line_step + c;
      uint8_t* out = destination + l * line_step + c;
      // Sum over j = -r .. r with the ends repeated, in O(n) whatever r is.
      uint64_t sum = r * in[0];
      for (uint64_t j = 0; j < n; ++j) sum += in[j * step];
      sum += (r - n + 1) * in[(n - 1) * step];
      for (size_t i = 0; i < n; ++i) {
        out[i * step] = divide(sum);
        sum += at(in, static_cast<int64_t>(i + r + 1));
        sum -= at(in, static_cast<int64_t>(i) - static_cast<int64_t>(r));
      }
    }
  }
}

}  // namespace zl::render
