#include "render/graphics_host.hpp"

#include "render/frame_renderer.hpp"
#include "render/jpeg_codec.hpp"
#include "render/png_codec.hpp"
#include "render/render_entry.hpp"

namespace zl::render {

namespace {

// Nothing is kept between calls: every render starts from a fresh renderer, so
// two identical calls give identical results whatever ran in between.
HostResult<RgbaFrame> draw(const scene::Scene& scene) {
  FrameRenderer renderer = ui_font();
  if (auto drawn = try_render(renderer, scene); !drawn) {
    return std::unexpected(drawn.error().message());
  }
  return std::move(renderer.frame);
}

class PlatformGraphicsHost final : public GraphicsHost {
 public:
  HostResult<std::vector<uint8_t>> render_png(const scene::Scene& scene) const override {
    HostResult<RgbaFrame> frame = draw(scene);
    if (!frame) return std::unexpected(frame.error());
    return render::encode_png(frame->width, frame->height, frame->pixels);
  }

  HostResult<DecodedImage> decode_image(std::span<const uint8_t> bytes) const override {
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
      return decode_jpeg(bytes);
    }
    return decode_png(bytes);
  }

  HostResult<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height,
                                              std::span<const uint8_t> rgba) const override {
    if (width == 0 || height == 0) {
      return std::unexpected("pixel buffer does not match the image size");
    }
    return render::encode_png(width, height, rgba);
  }

  HostResult<DecodedImage> render_rgba(const scene::Scene& scene) const override {
    HostResult<RgbaFrame> frame = draw(scene);
    if (!frame) return std::unexpected(frame.error());
    return DecodedImage{frame->width, frame->height, std::move(frame->pixels)};
  }
};

}  // namespace

std::shared_ptr<GraphicsHost> make_graphics_host() {
  return std::make_shared<PlatformGraphicsHost>();
}

}  // namespace zl::render
