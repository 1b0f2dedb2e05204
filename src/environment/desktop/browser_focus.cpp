#include "environment/desktop/browser_focus.hpp"

#include <variant>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::desktop {

Result<void> sync_focused_browser(const ActionContext& ctx) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;

  const applications::Window* focused = nullptr;
  if (desktop.focused) {
    const auto it = desktop.windows.find(*desktop.focused);
    if (it != desktop.windows.end()) focused = &it->second;
  }
  const bool shows_browser =
      focused != nullptr && std::holds_alternative<applications::Browser>(focused->state);
  ms->browser_visible = shows_browser;
  if (shows_browser && ms->active_browser_window != focused->id) {
    if (ms->active_browser_window)
      ms->browser_windows.insert_or_assign(*ms->active_browser_window, std::move(ms->browser));
    const auto parked = ms->browser_windows.find(focused->id);
    if (parked != ms->browser_windows.end()) {
      ms->browser = std::move(parked->second);
      ms->browser_windows.erase(parked);
    } else {
      ms->browser = browser::BrowserState::make();
    }
    ms->active_browser_window = focused->id;
  }

  std::erase_if(ms->browser_windows,
                [&](const auto& entry) { return !desktop.windows.contains(entry.first); });
  if (ms->active_browser_window && !desktop.windows.contains(*ms->active_browser_window)) {
    ms->active_browser_window.reset();
    ms->browser = browser::BrowserState::make();
  }

  ms->address_focused = false;
  ms->active_app.reset();
  ms->custom_page.reset();
  return {};
}

Result<void> viewport_from_payload(const ActionContext& ctx, const Json& payload, uint32_t width,
                                   uint32_t height) {
  if (!payload.is_object() || !payload.contains("width") || !payload.contains("height") ||
      width == 0 || height == 0)
    return {};
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->viewport = std::pair<uint32_t, uint32_t>(width, height);
  return {};
}

}  // namespace zl::environment::desktop
