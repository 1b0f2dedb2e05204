#include "environment/effects/file_effects.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "applications/window_delivery.hpp"
#include "applications/window_input.hpp"
#include "common/utf8.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/payload.hpp"
#include "environment/core/world.hpp"
#include "kernel/files.hpp"

namespace zl::environment::effects {

Result<void> carry_out(EffectRun& run, applications::effect::OpenInEditor effect) {
  const std::vector<uint8_t> bytes =
      ZL_TRY(kernel::read_file(run.world.kernel, run.machine, effect.path));
  const std::string text = utf8_lossy(bytes);
  MachineSession* ms = ZL_TRY(run.machine_session());
  return window_answer(applications::set_editor_text(ms->desktop, effect.window, text));
}

Result<void> carry_out(EffectRun& run, applications::effect::SaveFile effect) {
  ZL_TRY(kernel::write_file(run.world.kernel, run.machine, run.actor, effect.path, effect.bytes));
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::file_saved(ms->desktop, effect.window, effect.path, effect.bytes));
}

Result<void> carry_out(EffectRun& run, applications::effect::ExportFile effect) {
  std::optional<std::string> error;
  if (auto written =
          kernel::write_file(run.world.kernel, run.machine, run.actor, effect.path, effect.bytes);
      !written)
    error = environment::file_error_text(std::move(written.error()));
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::export_from_window(ms->desktop, effect.window, effect.path, error));
}

Result<void> carry_out(EffectRun& run, applications::effect::ImportFile effect) {
  applications::TextResult<std::vector<uint8_t>> bytes;
  if (auto read = kernel::read_file(run.world.kernel, run.machine, effect.path); read)
    bytes = std::move(*read);
  else
    bytes = applications::refuse(environment::file_error_text(std::move(read.error())));
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::import_into_window(ms->desktop, effect.window, effect.path, bytes));
}

std::vector<applications::TextFileResult> read_text_files(const EnvironmentWorld& world,
                                                          std::string_view machine,
                                                          const std::vector<std::string>& paths) {
  uint64_t allowance = k_text_file_allowance;
  std::vector<applications::TextFileResult> results;
  const size_t count = std::min(paths.size(), k_text_file_paths);
  results.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    applications::TextFileResult result{paths[i], std::nullopt, std::nullopt};
    auto read = kernel::read_file(world.kernel, machine, result.path);
    if (!read) {
      result.error = environment::action_error(std::move(read.error())).message;
    } else if (read->size() > allowance) {
      result.error = "the file is too large to open";
    } else {
      allowance -= read->size();
      if (std::ranges::find(*read, uint8_t{0}) != read->end())
        result.error = "the file is binary";
      else if (!is_utf8(*read))
        result.error = "the file is not UTF-8 text";
      else
        result.text = std::string(read->begin(), read->end());
    }
    results.push_back(std::move(result));
  }
  return results;
}

Result<void> carry_out(EffectRun& run, applications::effect::ReadTextFiles effect) {
  const std::vector<applications::TextFileResult> results =
      read_text_files(run.world, run.machine, effect.paths);
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::deliver_text_files(ms->desktop, effect.window, effect.request, results));
}

Result<void> carry_out(EffectRun& run, applications::effect::CreateFolder effect) {
  return kernel::make_dir(run.world.kernel, run.machine, run.actor, effect.path);
}

Result<void> carry_out(EffectRun& run, applications::effect::CreateFile effect) {
  return kernel::create_file(run.world.kernel, run.machine, run.actor, effect.path);
}

Result<void> carry_out(EffectRun& run, applications::effect::CopyPath effect) {
  return kernel::copy_path(run.world.kernel, run.machine, run.actor, effect.from, effect.to);
}

Result<void> carry_out(EffectRun& run, applications::effect::MovePath effect) {
  return kernel::move_path(run.world.kernel, run.machine, run.actor, effect.from, effect.to);
}

Result<void> carry_out(EffectRun& run, applications::effect::TrashPath effect) {
  ZL_TRY(kernel::trash_path(run.world.kernel, run.machine, run.actor, effect.path, effect.trash));
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::RestoreFromTrash effect) {
  ZL_TRY(kernel::restore_from_trash(run.world.kernel, run.machine, run.actor, effect.name));
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::EmptyTrash) {
  ZL_TRY(kernel::empty_trash(run.world.kernel, run.machine, run.actor));
  return {};
}

}  // namespace zl::environment::effects
