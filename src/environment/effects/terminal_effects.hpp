#pragma once
// Effects that run programs on the machine for a window: a command line
// typed into a terminal window, a command the code editor runs in a folder,
// and a debugger request of the code editor.

#include <string_view>

#include "applications/app_effect.hpp"
#include "common/error.hpp"
#include "environment/effects/effect_runner.hpp"

namespace zl::environment::effects {

// Whether the text is empty once Unicode white space is trimmed from it.
bool is_blank(std::string_view text);

Result<void> carry_out(EffectRun& run, applications::effect::RunInTerminal effect);
Result<void> carry_out(EffectRun& run, applications::effect::RunForApp effect);
Result<void> carry_out(EffectRun& run, applications::effect::DebugRequest effect);

}  // namespace zl::environment::effects
