#include "computer/path.hpp"

namespace zl::computer {

std::string normalize_path(std::string_view cwd, std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const bool absolute = (!text.empty() && text[0] == '/') || (text.size() >= 2 && text[1] == ':');
  if (!absolute) text = std::string(cwd) + "/" + text;

  std::vector<std::string_view> parts;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string out;
  for (const std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

std::vector<std::string> split_path(std::string_view normalized) {
  std::vector<std::string> names;
  size_t start = 1;
  while (start < normalized.size()) {
    size_t end = normalized.find('/', start);
    if (end == std::string_view::npos) end = normalized.size();
    if (end > start) names.emplace_back(normalized.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string parent_path(std::string_view path) {
  const std::string normalized = normalize_path("/", path);
  const size_t slash = normalized.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : normalized.substr(0, slash);
}

}  // namespace zl::computer
