#pragma once
// Effects that read and change the machine's files for applications and the
// desktop: editor open and save, export and import, batches of text files,
// and the file-manager operations. All go through the kernel as the
// machine's own user; the session's granted families are not consulted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "applications/app_effect.hpp"
#include "applications/window_delivery.hpp"
#include "common/error.hpp"
#include "environment/effects/effect_runner.hpp"

namespace zl::environment::effects {

// A text-file batch reads at most this many paths and this many bytes in all.
inline constexpr size_t k_text_file_paths = 512;
inline constexpr uint64_t k_text_file_allowance = 8388608;

// The texts of the first 512 paths, in order, from one shared allowance of
// 8 MiB; unreadable, too large, binary and non-UTF-8 files get why not.
std::vector<applications::TextFileResult> read_text_files(const EnvironmentWorld& world,
                                                          std::string_view machine,
                                                          const std::vector<std::string>& paths);

Result<void> carry_out(EffectRun& run, applications::effect::OpenInEditor effect);
Result<void> carry_out(EffectRun& run, applications::effect::SaveFile effect);
Result<void> carry_out(EffectRun& run, applications::effect::ExportFile effect);
Result<void> carry_out(EffectRun& run, applications::effect::ImportFile effect);
Result<void> carry_out(EffectRun& run, applications::effect::ReadTextFiles effect);
Result<void> carry_out(EffectRun& run, applications::effect::CreateFolder effect);
Result<void> carry_out(EffectRun& run, applications::effect::CreateFile effect);
Result<void> carry_out(EffectRun& run, applications::effect::CopyPath effect);
Result<void> carry_out(EffectRun& run, applications::effect::MovePath effect);
Result<void> carry_out(EffectRun& run, applications::effect::TrashPath effect);
Result<void> carry_out(EffectRun& run, applications::effect::RestoreFromTrash effect);
Result<void> carry_out(EffectRun& run, applications::effect::EmptyTrash effect);

}  // namespace zl::environment::effects
