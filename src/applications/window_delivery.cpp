#include "applications/window_delivery.hpp"

#include <algorithm>

namespace zl::applications {
namespace {

constexpr size_t k_max_transcript = 200;

TextResult<Window*> find_window(DesktopState& desktop, uint64_t id) {
  const auto it = desktop.windows.find(id);
  if (it == desktop.windows.end()) return refuse("window not found");
  return &it->second;
}

TextResult<NativeApp*> native_window(DesktopState& desktop, uint64_t id) {
  Window* window = ZL_TRY(find_window(desktop, id));
  auto* native = std::get_if<NativeApp>(&window->state);
  if (native == nullptr) return refuse("window is not a native application");
  return native;
}

}  // namespace

TextResult<> terminal_command_done(DesktopState& desktop, uint64_t window,
                                   const std::optional<TerminalEntry>& entry) {
  Window* target = ZL_TRY(find_window(desktop, window));
  if (!std::holds_alternative<Terminal>(target->state)) return refuse("window is not a terminal");
  const std::string prompt = desktop.prompt.empty() ? "$" : desktop.prompt;
  for (auto& [id, w] : desktop.windows) {
    if (auto* term = std::get_if<Terminal>(&w.state)) {
      term->prompt = prompt;
      term->input.clear();
      term->cursor = 0;
    }
  }
  auto& term = std::get<Terminal>(target->state);
  if (entry) {
    term.transcript.push_back(*entry);
    if (term.transcript.size() > k_max_transcript)
      term.transcript.erase(term.transcript.begin(),
                            term.transcript.end() - static_cast<ptrdiff_t>(k_max_transcript));
  } else {
    term.transcript.clear();
  }
  term.scroll = 0;
  return {};
}

TextResult<AppEffects> file_saved(DesktopState& desktop, uint64_t window, std::string_view path,
                                  const std::vector<uint8_t>& bytes) {
  Window* target = ZL_TRY(find_window(desktop, window));
  if (auto* editor = std::get_if<Editor>(&target->state)) {
    // Only the text that was written counts as saved.
    if (editor->path == path &&
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == editor->text)
      editor->dirty = false;
  } else if (auto* native = std::get_if<NativeApp>(&target->state)) {
    native->state["dirty"] = false;
  }
  return AppEffects{};
}

TextResult<> show_folder_listing(DesktopState& desktop, uint64_t window, uint64_t tab,
                                 std::vector<FileRow> rows) {
  Window* target = ZL_TRY(find_window(desktop, window));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const FileRow& a, const FileRow& b) { return a.entry < b.entry; });
  if (auto* files = std::get_if<Files>(&target->state)) {
    if (tab >= files->tabs.size()) return refuse("tab not found");
    files->tabs[tab].entries = std::move(rows);
    return {};
  }
  // No native application keeps a folder view yet.
  if (std::holds_alternative<NativeApp>(target->state)) return {};
  return refuse("window is not a file manager");
}

TextResult<AppEffects> deliver_service_reply(DesktopState& desktop, uint64_t window,
                                             std::string_view /*request*/, uint16_t /*status*/,
                                             std::string_view /*body*/) {
  ZL_TRY(native_window(desktop, window));
  return AppEffects{};
}

TextResult<> deliver_request_failure(DesktopState& desktop, uint64_t window,
                                     std::string_view request, std::string_view message) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  native->request_failed(request, message);
  return {};
}

TextResult<AppEffects> deliver_text_files(DesktopState& desktop, uint64_t window,
                                          std::string_view /*request*/,
                                          const std::vector<TextFileResult>& files) {
  Window* target = ZL_TRY(find_window(desktop, window));
  if (auto* editor = std::get_if<Editor>(&target->state)) {
    // The built-in editor's first load: the text of its file.
    for (const TextFileResult& file : files) {
      if (file.path == editor->path && file.text) {
        editor->text = *file.text;
        editor->cursor = 0;
        editor->dirty = false;
      }
    }
    return AppEffects{};
  }
  if (!std::holds_alternative<NativeApp>(target->state))
    return refuse("window is not a native application");
  return AppEffects{};
}

TextResult<AppEffects> deliver_folder_walk(DesktopState& desktop, uint64_t window,
                                           std::string_view /*path*/, uint32_t /*depth*/,
                                           const TextResult<std::vector<std::string>>& result) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  if (!result) native->request_failed("walk", result.error());
  return AppEffects{};
}

TextResult<AppEffects> import_into_window(DesktopState& desktop, uint64_t window,
                                          std::string_view path,
                                          const TextResult<std::vector<uint8_t>>& bytes) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  if (bytes) {
    native->state["document"] = std::string(path);
  } else {
    native->request_failed("import", bytes.error());
  }
  return AppEffects{};
}

TextResult<AppEffects> export_from_window(DesktopState& desktop, uint64_t window,
                                          std::string_view /*path*/,
                                          const std::optional<std::string>& error) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  if (error) native->request_failed("export", *error);
  return AppEffects{};
}

TextResult<AppEffects> image_saved(DesktopState& desktop, uint64_t window, std::string_view path,
                                   const std::optional<std::string>& error) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  if (error) {
    native->request_failed("save_image", *error);
  } else {
    native->state["document"] = std::string(path);
    native->state["dirty"] = false;
  }
  return AppEffects{};
}

TextResult<AppEffects> deliver_debug_result(DesktopState& desktop, uint64_t window,
                                            std::string_view request,
                                            const TextResult<debugger::DebugAnswer>& answer) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  if (!answer) native->request_failed(request, answer.error());
  return AppEffects{};
}

TextResult<> deliver_image(DesktopState& desktop, uint64_t window, std::string_view path,
                           uint32_t /*width*/, uint32_t /*height*/,
                           const std::vector<uint8_t>& /*rgba*/) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  native->state["document"] = std::string(path);
  return {};
}

TextResult<> deliver_failure(DesktopState& desktop, uint64_t window, std::string_view key,
                             std::string_view message) {
  NativeApp* native = ZL_TRY(native_window(desktop, window));
  native->request_failed(key, message);
  return {};
}

TextResult<> deliver_text_mask(DesktopState& desktop, uint64_t window, uint32_t /*width*/,
                               uint32_t /*height*/, const std::vector<uint8_t>& /*mask*/) {
  ZL_TRY(native_window(desktop, window));
  return {};
}

}  // namespace zl::applications
