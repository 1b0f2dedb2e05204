#pragma once
// The code editor as far as the desktop and the environment reach into it:
// its settings and the answers of commands run for it. The editor is the
// native application "code"; its fields live in the application's state.

#include <cstdint>
#include <optional>
#include <string>

#include "applications/app_effect.hpp"
#include "applications/native_app.hpp"
#include "applications/terminal.hpp"

namespace zl::applications {

struct EditorSettings {
  bool dark = false;
};
// The editor's settings (its state's "settings" object).
EditorSettings editor_settings(const applications::NativeApp& editor);

// A command's outcome handed to the editor's source-control view.
struct CommandRecord {
  std::string folder;
  std::string prompt;
  std::optional<TerminalEntry> entry;  // none when the line was blank
  bool clear = false;
};

// Takes in a command's outcome: the editor keeps the folder and prompt and
// appends the entry to its command output (clears it when asked); no
// follow-up effects.
applications::AppEffects on_git_result(applications::NativeApp& editor, uint64_t window,
                                       const std::string& request, const CommandRecord& record);

}  // namespace zl::applications
