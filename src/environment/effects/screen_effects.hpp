#pragma once
// Effects that deal in pixels and in the desktop clipboard: screenshots,
// decoding and encoding image files, text drawn into a coverage image, and
// copying text and pictures. Every pixel operation goes through the world's
// graphics host; a world without one refuses them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applications/app_catalog.hpp"
#include "applications/app_effect.hpp"
#include "common/error.hpp"
#include "environment/effects/effect_runner.hpp"
#include "scene/scene.hpp"

namespace zl::environment::effects {

// A picture larger than this many pixels is not copied.
inline constexpr uint64_t k_max_clipboard_pixels = 16777216;
// Text images are at most this wide.
inline constexpr uint32_t k_max_text_image_width = 8192;

// The typeface a desktop family code draws with (255: none).
scene::Typeface family_typeface(std::optional<applications::OsFamily> family);

// The one-node scene a text is drawn into: white text on black, `width`
// being the widest line in pixels and `size` the clamped size.
scene::Scene text_image_scene(std::string_view text, uint32_t width, uint16_t size, bool bold,
                              scene::Typeface typeface);

// An RGBA picture's shape check: nothing when it is usable, else why not.
std::optional<std::string> picture_refusal(uint32_t width, uint32_t height, size_t bytes);

Result<void> carry_out(EffectRun& run, applications::effect::Screenshot effect);
Result<void> carry_out(EffectRun& run, applications::effect::LoadImage effect);
Result<void> carry_out(EffectRun& run, applications::effect::SaveImage effect);
Result<void> carry_out(EffectRun& run, applications::effect::RenderText effect);
Result<void> carry_out(EffectRun& run, applications::effect::CopyText effect);
Result<void> carry_out(EffectRun& run, applications::effect::CopyPicture effect);
Result<void> carry_out(EffectRun& run, applications::effect::PastePicture effect);

}  // namespace zl::environment::effects
