#include "render/jpeg_codec.hpp"

#include <turbojpeg.h>

#include <memory>
#include <new>
#include <string>

namespace zl::render {

namespace {

constexpr uint64_t k_max_pixels = 16'777'216;

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// What the frame header (SOFn) says about the image.
struct FrameHeader {
  int precision = 0;
  int components = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

bool is_frame_marker(uint8_t m) {
  // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

enum class FrameSearch { found, absent, malformed };

// Walks the marker segments after SOI up to the first scan, looking for the
// frame header. The library reports neither a missing frame nor the sample
// precision of a frame it cannot decode, so both are read here. A stream that
// ends or starts its scan before any frame has none; a segment that cannot be
// parsed is left to the library's own complaint.
FrameSearch find_frame_header(std::span<const uint8_t> b, FrameHeader& frame) {
  size_t pos = 2;
  while (pos < b.size()) {
    if (b[pos] != 0xFF) return FrameSearch::malformed;
    while (pos < b.size() && b[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= b.size()) return FrameSearch::absent;
    const uint8_t marker = b[pos++];
    if (marker == 0xD9 || marker == 0xDA) return FrameSearch::absent;
    if (marker == 0x00) return FrameSearch::malformed;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (b.size() - pos < 2) return FrameSearch::absent;
    const size_t length = (size_t{b[pos]} << 8) | b[pos + 1];
    if (length < 2) return FrameSearch::malformed;
    if (is_frame_marker(marker)) {
      if (length < 8) return FrameSearch::malformed;
      if (b.size() - pos < 8) return FrameSearch::absent;
      const uint8_t* s = b.data() + pos + 2;
      frame = {s[0], s[5], (uint32_t{s[3]} << 8) | s[4], (uint32_t{s[1]} << 8) | s[2]};
      return FrameSearch::found;
    }
    if (length > b.size() - pos) return FrameSearch::absent;
    pos += length;
  }
  return FrameSearch::absent;
}

std::string library_error(void* handle) { return tjGetErrorStr2(handle); }

}  // namespace

HostResult<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes) {
  Handle handle(tjInitDecompress());
  if (!handle) return std::unexpected(library_error(nullptr));
  const auto* data = bytes.data();
  const auto size = static_cast<unsigned long>(bytes.size());

  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
      0) {
    FrameHeader frame;
    const FrameSearch search = find_frame_header(bytes, frame);
    if (search == FrameSearch::absent) return std::unexpected("JPEG has no header");
    // The library decodes 8-bit samples only; deeper grey is classified and
    // refused by its own name rather than by the library's complaint.
    if (search == FrameSearch::found && frame.components == 1 && frame.precision > 8 &&
        frame.precision <= 16) {
      if (uint64_t{frame.width} * frame.height > k_max_pixels) {
        return std::unexpected("image is too large to decode");
      }
      return std::unexpected("unsupported JPEG pixel format L16");
    }
    return std::unexpected(library_error(handle.get()));
  }

  // The library reads a stream that ends before any frame (tables only, or
  // cut short) as a success with no size.
  if (width <= 0 || height <= 0) return std::unexpected("JPEG has no header");

  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  if (uint64_t(width) * uint64_t(height) > k_max_pixels) {
    return std::unexpected("image is too large to decode");
  }
  DecodedImage image{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
  try {
    image.rgba.resize(size_t{4} * image.width * image.height);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
  // Grey and colour frames both come out as RGBA directly: grey is copied to
  // the three channels, colour is converted to RGB.
  if (tjDecompress2(handle.get(), data, size, image.rgba.data(), width, 0, height,
                    cmyk ? TJPF_CMYK : TJPF_RGBA, 0) != 0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING) {
    // A warning (a truncated or slightly damaged stream) still yields a
    // complete image; only a fatal error is a failure.
    return std::unexpected(library_error(handle.get()));
  }
  if (cmyk) return std::unexpected("unsupported JPEG pixel format CMYK32");
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace zl::render
