#include "environment/effects/terminal_effects.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "applications/code_editor.hpp"
#include "applications/terminal.hpp"
#include "applications/window_delivery.hpp"
#include "applications/window_input.hpp"
#include "computer/computer.hpp"
#include "computer/path.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/terminal_open.hpp"
#include "kernel/debug.hpp"
#include "kernel/terminal.hpp"

namespace zl::environment::effects {
namespace {

bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point starting at `i` and its length; none for a byte that does
// not start a sequence the white-space table could hold.
std::optional<std::pair<uint32_t, size_t>> code_point_at(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) return std::pair<uint32_t, size_t>{b, 1};
  size_t length = 0;
  uint32_t c = 0;
  if ((b & 0xE0) == 0xC0) {
    length = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    c = b & 0x0F;
  } else {
    return std::nullopt;  // four-byte characters are never white space
  }
  if (i + length > text.size()) return std::nullopt;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return std::pair<uint32_t, size_t>{c, length};
}

// The shell label of the interactive prompt: macOS machines with a POSIX
// shell show the zsh form.
std::string shell_label(const computer::Computer& computer) {
  if (computer.os_family == "macos" && computer.dialect == "posix") return "zsh";
  return computer.dialect;
}

std::string interactive_prompt(const computer::Computer& computer) {
  if (computer.session) return computer.session->prompt;
  const auto home = computer.env.find("HOME");
  return applications::prompt_for(computer.user, computer.id, computer.cwd,
                                  home == computer.env.end() ? std::string() : home->second,
                                  shell_label(computer));
}

Result<void> hand_to_editor(EffectRun& run, uint64_t window, const std::string& request,
                            const applications::CommandRecord& record) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  applications::TextResult<applications::NativeApp*> editor =
      applications::code_editor_window(ms->desktop, window);
  if (!editor) return std::unexpected(window_refusal(std::move(editor.error())));
  append_effects(run.queue, applications::on_git_result(**editor, window, request, record));
  return {};
}

}  // namespace

bool is_blank(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto point = code_point_at(text, i);
    if (!point || !is_white_space(point->first)) return false;
    i += point->second;
  }
  return true;
}

Result<void> carry_out(EffectRun& run, applications::effect::RunInTerminal effect) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  const std::string shown_prompt = ms->desktop.prompt;
  zl::shell::ExecResult result = ZL_TRY(
      kernel::run_terminal_interactive(run.world.kernel, run.machine, run.actor, effect.command));
  ZL_TRY(desktop::launch_application(run, result));
  applications::TerminalEntry entry = applications::transcript_entry(
      shown_prompt, effect.command, result.stdout, result.stderr, result.exit_code);

  const computer::Computer* computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
  std::string next_prompt = interactive_prompt(*computer);
  ms = ZL_TRY(run.machine_session());
  ms->desktop.prompt = std::move(next_prompt);
  std::optional<applications::TerminalEntry> shown;
  if (!result.clear) shown = std::move(entry);
  ZL_TRY(window_answer(applications::terminal_command_done(ms->desktop, effect.window, shown)));

  Json value = kernel::exec_result_to_value(result);
  ms = ZL_TRY(run.machine_session());
  ms->terminal = std::move(value);
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::RunForApp effect) {
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
  const std::string folder = computer::normalize_path(computer->cwd, effect.folder);
  computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
  const std::string prompt =
      applications::plain_prompt(computer->user, computer->id, folder, computer->dialect);

  applications::CommandRecord record{folder, prompt, std::nullopt, false};
  if (!is_blank(effect.command)) {
    auto ran =
        kernel::run_terminal_in(run.world.kernel, run.machine, run.actor, folder, effect.command);
    if (!ran) {
      const std::string message = environment::action_error(std::move(ran.error())).message;
      record.entry =
          applications::transcript_entry(prompt, effect.command, "", "shell: " + message + "\n", 1);
    } else {
      zl::shell::ExecResult& result = ran->result;
      ZL_TRY(desktop::launch_application(run, result));
      record.entry = applications::transcript_entry(prompt, effect.command, result.stdout,
                                                    result.stderr, result.exit_code);
      Json value = kernel::exec_result_to_value(result);
      MachineSession* ms = ZL_TRY(run.machine_session());
      ms->terminal = std::move(value);
      computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
      record.folder = ran->cwd;
      record.prompt =
          applications::plain_prompt(computer->user, computer->id, ran->cwd, computer->dialect);
      record.clear = result.clear;
    }
  }
  return hand_to_editor(run, effect.window, effect.request, record);
}

Result<void> carry_out(EffectRun& run, applications::effect::DebugRequest effect) {
  auto asked = kernel::debug_request(run.world.kernel, run.machine, run.actor, effect.debug);
  const applications::TextResult<debugger::DebugAnswer> answer =
      asked ? applications::TextResult<debugger::DebugAnswer>(std::move(*asked))
            : applications::refuse(std::move(asked.error().message));
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(
      applications::deliver_debug_result(ms->desktop, effect.window, effect.request, answer));
}

}  // namespace zl::environment::effects
