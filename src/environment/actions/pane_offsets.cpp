#include "environment/actions/pane_offsets.hpp"

#include <string>
#include <utility>
#include <variant>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::actions {

Result<bool> set_pane_offset(const ActionContext& ctx, uint64_t window, std::string_view pane,
                             int32_t offset) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  const auto found = ms->desktop.windows.find(window);
  if (found == ms->desktop.windows.end()) return fail(ErrorCode::invalid, "window not found");
  bool changed = false;
  const bool browser_pane = pane == "page" || pane.starts_with("row:");
  if (browser_pane && std::holds_alternative<applications::Browser>(found->second.state)) {
    auto* browser = &ms->browser;
    if (ms->active_browser_window != window) {
      const auto parked = ms->browser_windows.find(window);
      if (parked != ms->browser_windows.end()) browser = &parked->second;
    }
    if (auto* tab = browser->active_tab()) {
      if (pane == "page") {
        changed = tab->scroll_y != offset;
        tab->scroll_y = offset;
      } else {
        const std::string key(pane.substr(4));
        const auto row = tab->scroll_x.find(key);
        changed = row == tab->scroll_x.end() || row->second != offset;
        tab->scroll_x.insert_or_assign(key, offset);
      }
    }
  } else {
    changed = found->second.scroll.set_offset(pane, offset);
  }
  if (changed) ms->scrolled = true;
  return changed;
}

void set_pane_stretch(const ActionContext& ctx, uint64_t window, std::string_view pane,
                      int32_t amount) {
  const Result<environment::MachineSession*> ms = ctx.machine_session();
  if (!ms) return;
  const auto found = (*ms)->desktop.windows.find(window);
  if (found == (*ms)->desktop.windows.end()) return;
  if (amount != 0) {
    found->second.scroll.stretch = std::pair<std::string, int32_t>{std::string(pane), amount};
  } else {
    found->second.scroll.stretch.reset();
  }
}

}  // namespace zl::environment::actions
