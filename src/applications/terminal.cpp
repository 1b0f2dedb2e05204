#include "applications/terminal.hpp"

namespace zl::applications {
namespace {

std::string_view trim_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

// The prompt for a folder without home abbreviation.
std::string format_prompt(std::string_view user, std::string_view host, std::string_view folder,
                          std::string_view shell) {
  if (shell == "winshell") {
    while (!folder.empty() && folder.front() == '/') folder.remove_prefix(1);
    std::string path(folder);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    if (path.size() >= 2 && path[1] == ':') return "PS " + path + ">";
    return "PS C:\\" + path + ">";
  }
  return std::string(user) + "@" + std::string(host) + ":" + std::string(folder) + "$";
}

// Keeps at most 4096 bytes, cut back to the start of a UTF-8 character, and
// says how much was left out.
std::string truncate_output(std::string_view text) {
  constexpr size_t k_limit = 4096;
  if (text.size() <= k_limit) return std::string(text);
  size_t keep = k_limit;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string out(text.substr(0, keep));
  out += "\n[\xE2\x80\xA6 ";
  out += std::to_string(text.size() - keep);
  out += " bytes truncated]";
  return out;
}

}  // namespace

std::string prompt_for(std::string_view user, std::string_view host, std::string_view cwd,
                       std::string_view home, std::string_view shell) {
  const std::string_view h = trim_trailing_slashes(home);
  const bool at_home = !h.empty() && cwd == h;
  const bool under_home =
      !h.empty() && cwd.size() > h.size() && cwd.substr(0, h.size()) == h && cwd[h.size()] == '/';
  if (shell == "zsh") {
    std::string shown;
    if (at_home) {
      shown = "~";
    } else {
      const std::string_view folder = trim_trailing_slashes(cwd);
      if (folder.empty()) {
        shown = "/";
      } else {
        const size_t slash = folder.rfind('/');
        shown = std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
      }
    }
    return std::string(user) + "@" + std::string(host) + " " + shown + " %";
  }
  if (shell == "winshell" || (!at_home && !under_home))
    return format_prompt(user, host, cwd, shell);
  return std::string(user) + "@" + std::string(host) + ":~" + std::string(cwd.substr(h.size())) +
         "$";
}

std::string plain_prompt(std::string_view user, std::string_view host, std::string_view folder,
                         std::string_view dialect) {
  return format_prompt(user, host, folder, dialect);
}

TerminalEntry transcript_entry(std::string_view prompt, std::string_view command,
                               std::string_view stdout_text, std::string_view stderr_text,
                               int32_t exit_code) {
  TerminalEntry entry;
  entry.prompt = prompt.empty() ? "$" : std::string(prompt);
  entry.command = std::string(command);
  entry.stdout_text = truncate_output(stdout_text);
  entry.stderr_text = truncate_output(stderr_text);
  entry.exit_code = exit_code;
  return entry;
}

}  // namespace zl::applications
