#include "environment/effects/screen_effects.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "applications/file_tabs.hpp"
#include "applications/window_delivery.hpp"
#include "applications/window_input.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "kernel/files.hpp"
#include "render/graphics_host.hpp"

namespace zl::environment::effects {
namespace {

constexpr uint32_t k_max_picture_side = 8192;

std::string_view trim_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Width of one line in 1/64 pixel. The scene text layout has no measuring
// entry yet, so every character advances by the typical 0.6 em of the
// interface faces (bold 0.65 em); only the image width depends on it.
uint64_t line_width_64ths(std::string_view line, uint16_t size, bool bold) {
  uint64_t characters = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(line.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(line.data(), i, length, c);
    ++characters;
  }
  const uint64_t advance = uint64_t{size} * 64 * (bold ? 65 : 60) / 100;
  return characters * advance;
}

uint32_t widest_line(std::string_view text, uint16_t size, bool bold) {
  uint64_t widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    widest = std::max(widest, (line_width_64ths(line, size, bold) + 63) / 64);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(widest, UINT32_MAX - 8));
}

// Hands an image failure to the window; the run goes on when it accepts.
Result<void> image_failure(EffectRun& run, uint64_t window, std::string_view source,
                           std::string_view message) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  return window_answer(applications::deliver_failure(ms->desktop, window, source, message));
}

Result<void> text_failure(EffectRun& run, uint64_t window, std::string_view message) {
  return image_failure(run, window, "text:", message);
}

}  // namespace

scene::Typeface family_typeface(std::optional<applications::OsFamily> family) {
  if (!family) return scene::Typeface::deja_vu;
  switch (*family) {
    case applications::OsFamily::macos:
    case applications::OsFamily::ios:
      return scene::Typeface::inter;
    case applications::OsFamily::windows:
      return scene::Typeface::open_sans;
    case applications::OsFamily::ubuntu:
      return scene::Typeface::ubuntu;
    case applications::OsFamily::android:
      return scene::Typeface::roboto;
  }
  return scene::Typeface::deja_vu;
}

scene::Scene text_image_scene(std::string_view text, uint32_t width, uint16_t size, bool bold,
                              scene::Typeface typeface) {
  // One line of height whatever the number of lines: the text tool places
  // single lines, and a taller mask would shift its baseline.
  const uint32_t line_height = uint32_t{size} + size / 2;
  scene::Scene scene;
  scene.width = width + 4;
  scene.height = line_height + 4;
  scene.background = scene::Color{0, 0, 0, 255};
  scene.typeface = typeface;
  scene::SceneNode node;
  node.id = 1;
  node.bounds = scene::IntRect{1, 1, width + 2, line_height + 2};
  const scene::Color white{255, 255, 255, 255};
  if (bold)
    node.primitive = scene::UiTextBold{std::string(text), white, size, false, scene::Lang::none};
  else
    node.primitive = scene::UiText{std::string(text), white, size, false, scene::Lang::none};
  scene.nodes.push_back(std::move(node));
  return scene;
}

std::optional<std::string> picture_refusal(uint32_t width, uint32_t height, size_t bytes) {
  if (width == 0 || height == 0) return "an image needs at least one pixel";
  if (width > k_max_picture_side || height > k_max_picture_side ||
      uint64_t{width} * height > k_max_clipboard_pixels)
    return "an image may be at most 8192 pixels on a side and 16777216 pixels in all";
  if (uint64_t{bytes} != uint64_t{width} * height * 4)
    return "pixel buffer does not match the image size";
  return std::nullopt;
}

Result<void> carry_out(EffectRun& run, applications::effect::Screenshot effect) {
  const ActorSession* session = ZL_TRY(find_session(run.world, run.session));
  if (std::ranges::find(session->config.observations, "pixels.v1") ==
      session->config.observations.end())
    return std::unexpected(SimError::with_reason(
        ErrorCode::denied, "pixel capture is not permitted", "pixels_not_granted"));
  const desktop::Viewport viewport = ZL_TRY(desktop::machine_viewport(run));
  const scene::Scene scene =
      ZL_TRY(desktop::machine_scene(run.world, run.session, viewport.width, viewport.height));
  if (!run.world.graphics)
    return fail(ErrorCode::invalid, "this build has no rasterizer to capture with");
  auto png = run.world.graphics->render_png(scene);
  if (!png) return std::unexpected(window_refusal(std::move(png.error())));

  std::string folder = effect.folder;
  if (folder.empty()) {
    MachineSession* ms = ZL_TRY(run.machine_session());
    folder = std::string(trim_trailing_slashes(applications::file_manager_dir(ms->desktop))) +
             "/Pictures";
  }
  ZL_TRY(kernel::make_dir(run.world.kernel, run.machine, run.actor, folder));
  const std::string path =
      folder + "/screen-" + std::to_string(run.world.kernel.state->clock.tick) + ".png";
  ZL_TRY(kernel::write_file(run.world.kernel, run.machine, run.actor, path, *png));
  MachineSession* ms = ZL_TRY(run.machine_session());
  ms->desktop.push_notice("screenshot", "Screenshot saved", path, "shell:launch:files");
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::LoadImage effect) {
  if (!run.world.graphics)
    return image_failure(run, effect.window, effect.path, "this build cannot decode images");
  auto bytes = kernel::read_file(run.world.kernel, run.machine, effect.path);
  if (!bytes)
    return image_failure(run, effect.window, effect.path,
                         environment::action_error(std::move(bytes.error())).message);
  auto image = run.world.graphics->decode_image(*bytes);
  if (!image) return image_failure(run, effect.window, effect.path, image.error());
  MachineSession* ms = ZL_TRY(run.machine_session());
  return window_answer(applications::deliver_image(ms->desktop, effect.window, effect.path,
                                                   image->width, image->height, image->rgba));
}

Result<void> carry_out(EffectRun& run, applications::effect::SaveImage effect) {
  if (!run.world.graphics) return fail(ErrorCode::invalid, "this build cannot encode images");
  auto png = run.world.graphics->encode_png(effect.width, effect.height, effect.pixels);
  if (!png) return std::unexpected(window_refusal(std::move(png.error())));
  ZL_TRY(kernel::write_file(run.world.kernel, run.machine, run.actor, effect.path, *png));
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::image_saved(ms->desktop, effect.window, effect.path, std::nullopt));
}

Result<void> carry_out(EffectRun& run, applications::effect::RenderText effect) {
  const scene::Typeface typeface = family_typeface(desktop::desktop_theme(run));
  const uint16_t size = std::clamp<uint16_t>(effect.size, 6, 400);
  const bool bold = effect.bold != 0;
  const uint32_t width = widest_line(effect.text, size, bold);
  if (uint64_t{width} + 4 > k_max_text_image_width)
    return text_failure(run, effect.window, "that text is too wide to draw");
  if (!run.world.graphics)
    return text_failure(run, effect.window, "this build cannot draw text into images");
  auto image =
      run.world.graphics->render_rgba(text_image_scene(effect.text, width, size, bold, typeface));
  if (!image) return text_failure(run, effect.window, image.error());

  std::vector<uint8_t> coverage;
  coverage.reserve(image->rgba.size() / 4);
  for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) coverage.push_back(image->rgba[i]);
  MachineSession* ms = ZL_TRY(run.machine_session());
  return window_answer(applications::deliver_text_mask(ms->desktop, effect.window, image->width,
                                                       image->height, coverage));
}

Result<void> carry_out(EffectRun& run, applications::effect::CopyText effect) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  return window_answer(applications::copy_to_clipboard(ms->desktop, effect.text));
}

Result<void> carry_out(EffectRun& run, applications::effect::CopyPicture effect) {
  if (uint64_t{effect.width} * effect.height > k_max_clipboard_pixels)
    return fail(ErrorCode::invalid, "that is too large to copy");
  if (auto refused = picture_refusal(effect.width, effect.height, effect.pixels.size()))
    return std::unexpected(window_refusal(std::move(*refused)));
  MachineSession* ms = ZL_TRY(run.machine_session());
  ms->desktop.clipboard = applications::Clipboard{
      {},
      false,
      applications::ClipboardImage{effect.width, effect.height, std::move(effect.pixels)}};
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::PastePicture effect) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  std::optional<applications::ClipboardImage> image;
  if (ms->desktop.clipboard && ms->desktop.clipboard->image) image = ms->desktop.clipboard->image;
  if (!image)
    return image_failure(run, effect.window, "clipboard:", "The clipboard holds no picture");
  return window_answer(applications::deliver_image(
      ms->desktop, effect.window, "clipboard:", image->width, image->height, image->rgba));
}

}  // namespace zl::environment::effects
