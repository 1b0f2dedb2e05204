#include "computer/git/ignore.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.hpp"
#include "computer/shell/expand.hpp"
#include "computer/white_space.hpp"

namespace zl::git {

namespace {

struct Rule {
  std::string pattern;  // without the "!" and the "/" at both ends; may be empty
  bool negated = false;
  bool directory_only = false;
  bool has_slash = false;
};

struct IgnoreFile {
  std::string prefix;  // "" for the root file, "docs/" for docs/.gitignore
  std::vector<Rule> rules;
};

std::vector<Rule> parse_rules(const std::vector<uint8_t>& content) {
  const std::string text = utf8_lossy(std::span<const uint8_t>(content));
  std::vector<Rule> rules;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = computer::trim_white_space(line);
    if (line.empty() || line.starts_with('#')) continue;
    Rule rule;
    if (line.starts_with('!')) {
      rule.negated = true;
      line.remove_prefix(1);
    }
    rule.directory_only = line.ends_with('/');
    while (!line.empty() && line.front() == '/') line.remove_prefix(1);
    while (!line.empty() && line.back() == '/') line.remove_suffix(1);
    rule.pattern = std::string(line);
    rule.has_slash = rule.pattern.find('/') != std::string::npos;
    rules.push_back(std::move(rule));
  }
  return rules;
}

bool matches(const Rule& rule, std::string_view relative) {
  if (rule.pattern.empty()) return false;
  if (rule.has_slash) {
    if (shell::glob_match(rule.pattern, relative)) return true;
    return rule.directory_only && relative.size() > rule.pattern.size() &&
           relative.starts_with(rule.pattern) && relative[rule.pattern.size()] == '/';
  }
  // A pattern without "/" may name any directory on the way or the file.
  size_t start = 0;
  for (;;) {
    const size_t end = relative.find('/', start);
    if (shell::glob_match(rule.pattern, relative.substr(start, end - start))) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

bool is_ignore_file(std::string_view path) {
  return path == ".gitignore" || path.ends_with("/.gitignore");
}

}  // namespace

Tree ignore_filter(Tree snapshot, const Tree& index, const Tree& head_tree) {
  // Read every ignore file before anything is removed, so that an ignore
  // file which ignores itself still applies.
  std::vector<IgnoreFile> files;
  for (const auto& [path, content] : snapshot) {
    if (!is_ignore_file(path)) continue;
    files.push_back({path.substr(0, path.size() - std::string_view(".gitignore").size()),
                     parse_rules(content)});
  }
  if (files.empty()) return snapshot;

  for (auto it = snapshot.begin(); it != snapshot.end();) {
    const std::string& path = it->first;
    bool ignored = false;
    if (!index.contains(path) && !head_tree.contains(path)) {
      // The last matching rule decides, so search from the end.
      bool decided = false;
      for (auto file = files.rbegin(); file != files.rend() && !decided; ++file) {
        if (!path.starts_with(file->prefix)) continue;
        const std::string_view relative = std::string_view(path).substr(file->prefix.size());
        for (auto rule = file->rules.rbegin(); rule != file->rules.rend(); ++rule) {
          if (matches(*rule, relative)) {
            ignored = !rule->negated;
            decided = true;
            break;
          }
        }
      }
    }
    it = ignored ? snapshot.erase(it) : std::next(it);
  }
  return snapshot;
}

}  // namespace zl::git
