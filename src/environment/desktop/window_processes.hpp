#pragma once
// Every desktop window of a session's machine is backed by one simulated
// process there, so the machine's process list, memory use and kill commands
// see the applications the agent opened.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "computer/computer.hpp"
#include "environment/core/context.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::desktop {

// The process to start for one window.
struct WindowProcessPlan {
  std::string name;  // the application id, then a space and the document when there is one
  uint64_t window = 0;
  uint64_t memory_bytes = 0;
  bool operator==(const WindowProcessPlan&) const = default;
};

// The resident size modelled for an application before its document.
uint64_t application_base_memory(std::string_view app_id);

// The first window, in ascending id, that has no process yet.
std::optional<WindowProcessPlan> next_window_process(const MachineSession& session,
                                                     const computer::Computer& computer);

// Brings windows and processes of one machine session back in line: windows
// whose process ended are closed, processes whose window is gone are ended,
// windows without a process get one. A missing session or machine session
// skips the whole pass.
Result<void> reconcile_window_processes(const ActionContext& ctx);

}  // namespace zl::environment::desktop
