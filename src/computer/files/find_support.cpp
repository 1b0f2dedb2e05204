// Support routines of find.

#include "computer/files/find_support.hpp"

#include <utility>

#include "common/utf8.hpp"
#include "computer/runtimes.hpp"
#include "computer/shell/runner.hpp"

namespace zl::files {

std::set<std::string> account_names(const computer::Computer& machine, std::string_view path,
                                    std::span<const std::string> defaults) {
  std::set<std::string> names(defaults.begin(), defaults.end());
  const auto bytes = machine.vfs.read_file(path);
  if (!bytes) return names;
  const std::string text = utf8_lossy(std::span<const uint8_t>(*bytes));
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view name = line.substr(0, line.find(':'));
    if (!name.empty()) names.emplace(name);
  }
  return names;
}

std::string_view path_name_part(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

std::string_view path_dir_part(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

shell::ExecResult run_quoted_words(computer::Computer& machine, shell::KernelHost& host,
                                   std::span<const std::string> words,
                                   const std::optional<std::string>& cwd, uint64_t now,
                                   uint32_t depth) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (const char c : word) {
      if (c == '\'') {
        line += "'\\''";
      } else {
        line += c;
      }
    }
    line += '\'';
  }
  std::string saved = std::exchange(machine.cwd, cwd.value_or(machine.cwd));
  shell::ExecResult result =
      machine.session ? runtimes::run_session(machine, line, now, host)
                      : shell::run_command_line(machine, line, now, host, depth + 1, std::nullopt);
  machine.cwd = std::move(saved);
  return result;
}

uint32_t run_exec_command(computer::Computer& machine, std::string& output, shell::KernelHost& host,
                          std::span<const std::string> words, const std::optional<std::string>& cwd,
                          uint64_t now, uint32_t depth) {
  const shell::ExecResult result = run_quoted_words(machine, host, words, cwd, now, depth);
  output.append(result.stderr).append(result.stdout);
  return static_cast<uint32_t>(result.exit_code);
}

}  // namespace zl::files
