// Pathname expansion: a field with wildcards into the existing paths of the
// machine's file system that match it, component by component.

#include <algorithm>
#include <string>
#include <vector>

#include "computer/path.hpp"
#include "computer/shell/expand.hpp"

namespace zl::shell {
namespace {

bool has_pattern(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

// Matching entries of one directory, appended to `next` as candidate paths.
void match_directory(const computer::Computer& machine, const std::string& candidate,
                     std::string_view component, std::vector<std::string>& next) {
  const std::string_view dir = candidate.empty() ? std::string_view("/") : candidate;
  if (!machine.vfs.check_access(dir, machine.user, true, false, true)) return;
  auto names = machine.vfs.read_dir(dir);
  if (!names) return;
  std::sort(names->begin(), names->end());
  const bool dot_component = component.starts_with('.');
  for (const std::string& name : *names) {
    if (name.starts_with('.') && !dot_component) continue;
    if (!glob_match(component, name)) continue;
    std::string path = candidate;
    path += '/';
    path += name;
    next.push_back(std::move(path));
  }
}

}  // namespace

std::vector<std::string> expand_pathname(const computer::Computer& machine,
                                         std::string_view pattern) {
  const std::string absolute = computer::normalize_path(machine.cwd, pattern);
  std::vector<std::string> candidates{std::string()};
  std::vector<std::string> next;
  size_t i = 0;
  while (i < absolute.size() && !candidates.empty()) {
    const size_t slash = absolute.find('/', i);
    const size_t end = slash == std::string::npos ? absolute.size() : slash;
    const std::string_view component = std::string_view(absolute).substr(i, end - i);
    i = end + 1;
    if (component.empty()) continue;
    next.clear();
    if (has_pattern(component)) {
      for (const std::string& candidate : candidates) {
        match_directory(machine, candidate, component, next);
      }
    } else {
      for (std::string& candidate : candidates) {
        candidate += '/';
        candidate += component;
        next.push_back(std::move(candidate));
      }
    }
    candidates.swap(next);
  }
  // Named components were appended unchecked; keep what exists (a dangling
  // link counts, as the link itself is there).
  std::vector<std::string> paths;
  for (std::string& path : candidates) {
    if (path.empty()) path.push_back('/');
    if (machine.vfs.metadata(path, false)) paths.push_back(std::move(path));
  }
  if (pattern.starts_with('/')) return paths;
  std::string_view cwd = machine.cwd;
  while (cwd.ends_with('/')) cwd.remove_suffix(1);
  std::string prefix(cwd);
  prefix += '/';
  for (std::string& path : paths) {
    if (path.starts_with(prefix)) path.erase(0, prefix.size());
  }
  return paths;
}

}  // namespace zl::shell
