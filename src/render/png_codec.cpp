#include "render/png_codec.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace zl::render {

namespace {

// Above this many bytes of raw image data a PNG is refused before its pixels
// are inflated; libpng's own per-chunk allocations are capped the same.
constexpr uint64_t k_max_raw_bytes = 67'108'864;
constexpr char k_size_mismatch[] = "pixel buffer does not match the image size";
constexpr char k_too_large[] = "image is too large to decode";

// libpng reports a failure by calling the error callback, which must not
// return. The callback records the text in a fixed buffer (no allocation can
// fail there) and jumps back to the setjmp in the function that drove libpng.
// Those functions create no C++ object with a destructor after setjmp, and all
// state that must survive the jump lives in a struct owned by their caller.
struct CodecError {
  char text[256] = {};
  void set(const char* message) { std::snprintf(text, sizeof text, "%s", message); }
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  static_cast<CodecError*>(png_get_error_ptr(png))->set(message ? message : "PNG codec error");
  png_longjmp(png, 1);
}

// Warnings are about recoverable oddities; they must not reach stderr.
void on_warning(png_structp, png_const_charp) {}

// ---- encoding ----------------------------------------------------------------

struct PngWriter {
  CodecError error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> out;
};

void write_bytes(png_structp png, png_bytep data, size_t length) {
  auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    writer->out.insert(writer->out.end(), data, data + length);
  } catch (...) {
    grown = false;
  }
  // Outside the handler: no exception object is live when libpng jumps.
  if (!grown) png_error(png, "out of memory");
}

void flush_bytes(png_structp) {}

bool run_encoder(PngWriter& w, const uint8_t* rgba, uint32_t width, uint32_t height) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_user_limits(w.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(w.png, &w, write_bytes, flush_bytes);
  png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One fixed filter for every row keeps the output independent of any
  // per-row heuristic.
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(w.png, 1);
  png_write_info(w.png, w.info);
  const size_t stride = size_t{4} * width;
  for (uint32_t y = 0; y < height; ++y) png_write_row(w.png, rgba + stride * y);
  png_write_end(w.png, nullptr);
  return true;
}

// ---- decoding ----------------------------------------------------------------

enum class DecodeStep { ok, failed, too_large };

struct PngReader {
  CodecError error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> input;
  size_t pos = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int color_type = 0;
  size_t row_bytes = 0;  // after the 8-bit conversions
  std::vector<uint8_t> samples;
  std::vector<png_bytep> rows;
};

void read_bytes(png_structp png, png_bytep data, size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  if (length > reader->input.size() - reader->pos) png_error(png, "PNG data ends early");
  std::memcpy(data, reader->input.data() + reader->pos, length);
  reader->pos += length;
}

bool exceeds(uint64_t a, uint64_t b, uint64_t limit) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) || product > limit;
}

DecodeStep run_decoder(PngReader& r) {
  if (setjmp(png_jmpbuf(r.png))) return DecodeStep::failed;
  // The raw-size limit below is the real bound; the library's default side
  // limits would refuse long thin images that are well within it.
  png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(r.png, k_max_raw_bytes);
  png_set_read_fn(r.png, &r, read_bytes);
  png_read_info(r.png, r.info);

  int bit_depth = 0;
  int interlace = 0;
  png_get_IHDR(r.png, r.info, &r.width, &r.height, &bit_depth, &r.color_type, &interlace, nullptr,
               nullptr);
  if (exceeds(r.height, png_get_rowbytes(r.png, r.info), k_max_raw_bytes)) {
    return DecodeStep::too_large;
  }
  // Samples are widened or narrowed to 8 bits because callers take 8-bit
  // RGBA. Below 8 bits the widened form can be up to 8 times the raw size,
  // so that form is held to the same limit.
  const uint64_t channels = png_get_channels(r.png, r.info);
  if (bit_depth < 8 && exceeds(uint64_t{r.width} * channels, r.height, k_max_raw_bytes)) {
    return DecodeStep::too_large;
  }
  if (bit_depth == 16) png_set_scale_16(r.png);
  if (bit_depth < 8 && r.color_type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(r.png);
  if (bit_depth < 8 && r.color_type == PNG_COLOR_TYPE_PALETTE) png_set_packing(r.png);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  r.row_bytes = png_get_rowbytes(r.png, r.info);

  bool allocated = true;
  try {
    r.samples.resize(r.row_bytes * r.height);
    r.rows.resize(r.height);
  } catch (...) {
    allocated = false;
  }
  if (!allocated) {
    r.error.set("out of memory");
    return DecodeStep::failed;
  }
  for (png_uint_32 y = 0; y < r.height; ++y) r.rows[y] = r.samples.data() + r.row_bytes * y;
  png_read_image(r.png, r.rows.data());
  return DecodeStep::ok;
}

HostResult<DecodedImage> to_rgba(const PngReader& r) {
  const size_t pixels = size_t{r.width} * r.height;
  DecodedImage image{r.width, r.height, {}};
  image.rgba.resize(pixels * 4);
  uint8_t* out = image.rgba.data();
  for (png_uint_32 y = 0; y < r.height; ++y) {
    const uint8_t* in = r.samples.data() + r.row_bytes * y;
    for (png_uint_32 x = 0; x < r.width; ++x, out += 4) {
      switch (r.color_type) {
        case PNG_COLOR_TYPE_GRAY:
          out[0] = out[1] = out[2] = in[x];
          out[3] = 255;
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          out[0] = out[1] = out[2] = in[2 * x];
          out[3] = in[2 * x + 1];
          break;
        case PNG_COLOR_TYPE_RGB:
          std::memcpy(out, in + 3 * size_t{x}, 3);
          out[3] = 255;
          break;
        default:  // RGBA
          std::memcpy(out, in + 4 * size_t{x}, 4);
          break;
      }
    }
  }
  return image;
}

}  // namespace

HostResult<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height,
                                            std::span<const uint8_t> rgba) {
  // 128-bit: with sides of 2^31 and more a 64-bit product can wrap to a small
  // number and make a short buffer look right.
  if (static_cast<unsigned __int128>(width) * height * 4 != rgba.size()) {
    return std::unexpected(k_size_mismatch);
  }
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.error, on_error, on_warning);
  if (w.png == nullptr) return std::unexpected("out of memory");
  w.info = png_create_info_struct(w.png);
  bool ok = false;
  if (w.info == nullptr) {
    w.error.set("out of memory");
  } else {
    ok = run_encoder(w, rgba.data(), width, height);
  }
  png_destroy_write_struct(&w.png, &w.info);
  if (!ok) return std::unexpected(w.error.text);
  return std::move(w.out);
}

HostResult<DecodedImage> decode_png(std::span<const uint8_t> bytes) {
  PngReader r;
  r.input = bytes;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.error, on_error, on_warning);
  if (r.png == nullptr) return std::unexpected("out of memory");
  r.info = png_create_info_struct(r.png);
  DecodeStep step = DecodeStep::failed;
  if (r.info == nullptr) {
    r.error.set("out of memory");
  } else {
    step = run_decoder(r);
  }
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  switch (step) {
    case DecodeStep::failed:
      return std::unexpected(r.error.text);
    case DecodeStep::too_large:
      return std::unexpected(k_too_large);
    case DecodeStep::ok:
      break;
  }
  if (r.color_type == PNG_COLOR_TYPE_PALETTE) {
    return std::unexpected("unsupported image format Indexed");
  }
  try {
    return to_rgba(r);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
}

}  // namespace zl::render
