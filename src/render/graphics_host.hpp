#pragma once
// The graphics host a world lends its machines: scenes to pixels, and image
// files to and from RGBA. Every operation answers a value or an error text;
// the caller decides how to report the text, or lets ZL_TRY carry it as
// SimError {"invalid", text}.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "scene/scene.hpp"

namespace zl::render {

// 4 * width * height bytes, rows from the top, each pixel R, G, B, A.
struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const DecodedImage&) const = default;
};

// A host failure is its text; it reads and compares as one.
struct HostError : std::string {
  HostError() = default;
  HostError(std::string text) : std::string(std::move(text)) {}  // NOLINT: implicit by design
  HostError(const char* text) : std::string(text) {}             // NOLINT: implicit by design
  operator SimError() const { return SimError::make(ErrorCode::invalid, *this); }
};

template <class T>
using HostResult = std::expected<T, HostError>;

class GraphicsHost {
 public:
  virtual ~GraphicsHost() = default;
  // The scene drawn at its own size and encoded as PNG.
  virtual HostResult<std::vector<uint8_t>> render_png(const scene::Scene& scene) const = 0;
  // JPEG (recognised by its first bytes) or PNG file bytes to RGBA.
  virtual HostResult<DecodedImage> decode_image(std::span<const uint8_t> bytes) const = 0;
  virtual HostResult<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height,
                                                      std::span<const uint8_t> rgba) const = 0;
  // The scene drawn at its own size.
  virtual HostResult<DecodedImage> render_rgba(const scene::Scene& scene) const = 0;
};

// The stateless host backed by the frame renderer and the platform image
// codecs; each rendering call uses a fresh renderer.
std::shared_ptr<GraphicsHost> make_graphics_host();

}  // namespace zl::render
