#pragma once
// Answers of carried-out effects handed back to the window that asked.
// Each routine refuses a missing window with "window not found" and a window
// of the wrong kind with its own text; follow-up effects come back in the
// order they are to run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "applications/app_effect.hpp"
#include "applications/app_state.hpp"
#include "applications/desktop.hpp"
#include "applications/terminal.hpp"
#include "applications/text_result.hpp"
#include "computer/debugger.hpp"

namespace zl::applications {

// Gives every terminal window the desktop's prompt and an empty input line,
// then appends the entry to this window's transcript, or clears the
// transcript when given none; "window is not a terminal".
TextResult<> terminal_command_done(DesktopState& desktop, uint64_t window,
                                   const std::optional<TerminalEntry>& entry);

// A file was written for the window.
TextResult<AppEffects> file_saved(DesktopState& desktop, uint64_t window, std::string_view path,
                                  const std::vector<uint8_t>& bytes);

// Sorts the rows by `entry` (byte order, stable) and puts them into a files
// window's tab ("tab not found") or a native application's folder view;
// other windows "window is not a file manager".
TextResult<> show_folder_listing(DesktopState& desktop, uint64_t window, uint64_t tab,
                                 std::vector<FileRow> rows);

TextResult<AppEffects> deliver_service_reply(DesktopState& desktop, uint64_t window,
                                             std::string_view request, uint16_t status,
                                             std::string_view body);
// Native application windows only ("window is not a native application").
TextResult<> deliver_request_failure(DesktopState& desktop, uint64_t window,
                                     std::string_view request, std::string_view message);

// A text file read for the window: its text or the read error.
struct TextFileResult {
  std::string path;
  std::optional<std::string> text;   // the file's text when it was read
  std::optional<std::string> error;  // the error text otherwise
};
TextResult<AppEffects> deliver_text_files(DesktopState& desktop, uint64_t window,
                                          std::string_view request,
                                          const std::vector<TextFileResult>& files);
// A folder walk: the relative paths or the error text.
TextResult<AppEffects> deliver_folder_walk(DesktopState& desktop, uint64_t window,
                                           std::string_view path, uint32_t depth,
                                           const TextResult<std::vector<std::string>>& result);
// An imported file's bytes or the read error.
TextResult<AppEffects> import_into_window(DesktopState& desktop, uint64_t window,
                                          std::string_view path,
                                          const TextResult<std::vector<uint8_t>>& bytes);
// The outcome of an export: nothing or the write error.
TextResult<AppEffects> export_from_window(DesktopState& desktop, uint64_t window,
                                          std::string_view path,
                                          const std::optional<std::string>& error);
TextResult<AppEffects> image_saved(DesktopState& desktop, uint64_t window, std::string_view path,
                                   const std::optional<std::string>& error);
TextResult<AppEffects> deliver_debug_result(DesktopState& desktop, uint64_t window,
                                            std::string_view request,
                                            const TextResult<debugger::DebugAnswer>& answer);

// Native application windows only.
TextResult<> deliver_image(DesktopState& desktop, uint64_t window, std::string_view path,
                           uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
TextResult<> deliver_failure(DesktopState& desktop, uint64_t window, std::string_view key,
                             std::string_view message);
TextResult<> deliver_text_mask(DesktopState& desktop, uint64_t window, uint32_t width,
                               uint32_t height, const std::vector<uint8_t>& mask);

}  // namespace zl::applications
