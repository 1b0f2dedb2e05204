#include "environment/desktop/window_processes.hpp"

#include <limits>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "environment/core/session_digest.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "kernel/processes.hpp"

namespace zl::environment::desktop {

namespace {

constexpr uint64_t k_mib = 1048576;

// The machine session was found at the start of this pass and nothing in
// between removes it.
const MachineSession& still_there(const ActionContext& ctx) {
  const MachineSession* ms = ctx.find_machine_session();
  if (ms == nullptr) panic("machine session vanished during window bookkeeping");
  return *ms;
}

WindowProcessPlan process_for(const applications::Window& window,
                              const computer::Computer& computer) {
  const std::string document = environment::window_document(window.state);
  WindowProcessPlan wanted;
  wanted.window = window.id;
  wanted.name = document.empty() ? window.app_id : window.app_id + " " + document;
  uint64_t file_bytes = 0;
  if (!document.empty()) {
    // A web address or a missing file has no metadata and adds nothing.
    if (auto metadata = computer.vfs.metadata(document, true)) file_bytes = metadata->size;
  }
  const uint64_t base = application_base_memory(window.app_id);
  wanted.memory_bytes = file_bytes > std::numeric_limits<uint64_t>::max() - base
                            ? std::numeric_limits<uint64_t>::max()
                            : file_bytes + base;
  return wanted;
}

}  // namespace

uint64_t application_base_memory(std::string_view app_id) {
  struct Row {
    uint64_t mib;
    std::initializer_list<std::string_view> ids;
  };
  static const Row k_table[] = {
      {320, {"browser"}},
      {240, {"edakit", "cadkit"}},
      {210, {"videostory", "videolab", "videotrim", "videoeditor"}},
      {180, {"code"}},
      {140, {"imagelab", "imagelite", "paint", "imagepro", "imagesketch"}},
      {120, {"docs", "cellpro", "database", "spreadsheet"}},
      {90, {"maps", "music", "photos", "preview"}},
      {45, {"files"}},
      {30, {"editor"}},
      {24, {"clock", "notes", "weather", "contacts", "calculator"}},
      {12, {"terminal"}},
  };
  for (const Row& row : k_table)
    for (std::string_view id : row.ids)
      if (id == app_id) return row.mib * k_mib;
  return 60 * k_mib;
}

std::optional<WindowProcessPlan> next_window_process(const MachineSession& session,
                                                     const computer::Computer& computer) {
  for (const auto& [id, window] : session.desktop.windows)
    if (!session.window_processes.contains(id)) return process_for(window, computer);
  return std::nullopt;
}

Result<void> reconcile_window_processes(const ActionContext& ctx) {
  const MachineSession* ms = ctx.find_machine_session();
  if (ms == nullptr) return {};

  // Windows whose process has ended are closed.
  if (!ms->window_processes.empty()) {
    std::vector<uint64_t> ended;
    for (const auto& [window, pid] : ms->window_processes)
      if (ms->desktop.windows.contains(window) &&
          !kernel::process_running(ctx.world.kernel, ctx.machine, pid))
        ended.push_back(window);
    for (const uint64_t window : ended) {
      MachineSession* writable = ZL_TRY(ctx.machine_session());
      if (auto closed = writable->desktop.close_window(window); !closed)
        return fail(ErrorCode::invalid, closed.error());
      writable->window_processes.erase(window);
      writable->browser_windows.erase(window);
    }
    ZL_TRY(desktop::sync_focused_browser(ctx));
  }

  // Processes whose window is gone are ended.
  std::vector<std::pair<uint64_t, uint64_t>> orphaned;
  {
    const MachineSession& current = still_there(ctx);
    for (const auto& [window, pid] : current.window_processes)
      if (!current.desktop.windows.contains(window)) orphaned.emplace_back(window, pid);
  }
  for (const auto& [window, pid] : orphaned) {
    ZL_TRY(kernel::terminate_process(ctx.world.kernel, ctx.machine, pid));
    MachineSession* writable = ZL_TRY(ctx.machine_session());
    writable->window_processes.erase(window);
  }

  // Windows without a process get one, in ascending window id.
  std::vector<WindowProcessPlan> plans;
  {
    const MachineSession& current = still_there(ctx);
    const computer::Computer* computer =
        ZL_TRY(kernel::find_computer(ctx.world.kernel, ctx.machine));
    for (const auto& [id, window] : current.desktop.windows)
      if (!current.window_processes.contains(id)) plans.push_back(process_for(window, *computer));
  }
  for (const WindowProcessPlan& wanted : plans) {
    const uint64_t pid = ZL_TRY(
        kernel::spawn_process(ctx.world.kernel, ctx.machine, wanted.name, wanted.memory_bytes));
    MachineSession* writable = ZL_TRY(ctx.machine_session());
    writable->window_processes.insert_or_assign(wanted.window, pid);
  }
  return {};
}

}  // namespace zl::environment::desktop
