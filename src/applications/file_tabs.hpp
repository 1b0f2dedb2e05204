#pragma once
// Folder and tab routines of the file manager that the shell and the scene
// read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applications/desktop.hpp"

namespace zl::applications {

enum class OsFamily : uint8_t;

// The desktop's home, or "/" when it is empty. Looks at no window.
std::string file_manager_dir(const DesktopState& desktop);
// The home without trailing "/" followed by "/.local/share/Trash/files".
std::string trash_dir(const DesktopState& desktop);
// The folder of a files window's active tab; "" for other windows or no tabs.
std::string files_window_path(const Window& window);
// A tab's title on a family: special places and the trash by name, other
// folders by their last component ("/" for the root).
std::string file_tab_title(const FileTab& tab, OsFamily family, std::string_view home,
                           std::string_view trash);
// True for special places; else whether the tab's folder is `folder`
// (trailing "/" ignored; an empty folder never matches).
bool file_tab_shows(const FileTab& tab, std::string_view folder);
// Whether `path` is the tab's folder, whatever its scope (trailing "/" ignored).
bool file_tab_is_current_dir(const FileTab& tab, std::string_view path);
// The selected entry joined to the tab's folder, trailing slashes removed.
std::optional<std::string> file_tab_selected_path(const FileTab& tab);

}  // namespace zl::applications
