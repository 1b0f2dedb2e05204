#include "applications/file_tabs.hpp"

#include "applications/app_catalog.hpp"

namespace zl::applications {
namespace {

std::string_view strip_trailing(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

bool same_folder(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  return strip_trailing(a) == strip_trailing(b);
}

// Special places by family (macos, windows, ubuntu, ios, android).
std::string place_title(std::string_view scope, OsFamily family) {
  if (scope == "recents") return family == OsFamily::ubuntu ? "Recent" : "Recents";
  if (scope == "starred")
    return (family == OsFamily::macos || family == OsFamily::ios) ? "Favorites" : "Starred";
  if (scope == "quick_access") return "Quick access";
  if (scope == "gallery") return "Gallery";
  return std::string(scope);
}

}  // namespace

std::string file_manager_dir(const DesktopState& desktop) {
  return desktop.home.empty() ? "/" : desktop.home;
}

std::string trash_dir(const DesktopState& desktop) {
  return std::string(strip_trailing(file_manager_dir(desktop))) + "/.local/share/Trash/files";
}

std::string files_window_path(const Window& window) {
  const auto* files = std::get_if<Files>(&window.state);
  if (files == nullptr) return "";
  const FileTab* tab = active_tab(*files);
  return tab == nullptr ? "" : tab->path;
}

std::string file_tab_title(const FileTab& tab, OsFamily family, std::string_view home,
                           std::string_view trash) {
  if (tab.scope != "folder") return place_title(tab.scope, family);
  if (same_folder(tab.path, trash)) {
    if (family == OsFamily::windows) return "Recycle Bin";
    if (family == OsFamily::android) return "Bin";
    return "Trash";
  }
  if (same_folder(tab.path, home)) return "Home";
  const std::string_view folder = strip_trailing(tab.path);
  if (folder.empty()) return "/";
  const size_t slash = folder.rfind('/');
  return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

bool file_tab_shows(const FileTab& tab, std::string_view folder) {
  if (tab.scope != "folder") return true;
  return same_folder(tab.path, folder);
}

bool file_tab_is_current_dir(const FileTab& tab, std::string_view path) {
  return same_folder(tab.path, path);
}

std::optional<std::string> file_tab_selected_path(const FileTab& tab) {
  if (!tab.selected || tab.selected->empty()) return std::nullopt;
  std::string name(strip_trailing(*tab.selected));
  std::string folder(strip_trailing(tab.path));
  std::string path = folder + "/" + name;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace zl::applications
