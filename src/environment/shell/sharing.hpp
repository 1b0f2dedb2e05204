#pragma once
// Shell interactions that act on content: sharing with mail or messages,
// notices, bookmarks, saving the page, screenshots, a new window of the
// focused application, the trash folder, saving the focused document and the
// page zoom.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::applications {
struct Window;
}

namespace zl::environment::shell {

// "shell:share" + rest.
Result<Json> share_content(const ActionContext& ctx, std::string_view rest);
// "shell:notifications:seen".
Result<Json> mark_notices_seen(const ActionContext& ctx);
// "shell:notice:" + number.
Result<Json> answer_notice(const ActionContext& ctx, std::string_view number);
// "shell:bookmark" + rest.
Result<Json> bookmark_interaction(const ActionContext& ctx, std::string_view rest);
// "shell:download" and "shell:screenshot".
Result<Json> download_page(const ActionContext& ctx);
Result<Json> take_screenshot(const ActionContext& ctx);
// "shell:new", "shell:trash", "shell:save", "shell:zoom:" + step.
Result<Json> new_app_window(const ActionContext& ctx);
Result<Json> open_trash(const ActionContext& ctx);
Result<Json> save_document(const ActionContext& ctx);
Result<Json> zoom_page(const ActionContext& ctx, std::string_view step);

// What a share of the focused window sends: the editor's file, the file
// manager's selection or folder, a native application's document, else the
// URL of the machine browser's current page.
std::string share_text(const environment::MachineSession& session,
                       const applications::Window& window);
// The window's application id; none when the window is not on the desktop.
std::optional<std::string> window_app_id(const ActionContext& ctx, uint64_t window);
// The application "shell:new" opens when no window is focused.
std::string_view default_new_app();

}  // namespace zl::environment::shell
