#pragma once
// Terminal prompts and transcript entries of the desktop's terminal windows.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/codec_fwd.hpp"

namespace zl::applications {

// One transcript line of a terminal window.
struct TerminalEntry {
  std::string prompt;
  std::string command;
  std::string stdout_text;
  std::string stderr_text;
  int32_t exit_code = 0;
  bool operator==(const TerminalEntry&) const = default;
};
ZL_JSON_DECLARE(TerminalEntry);

// The prompt of an interactive terminal: "user@host:dir$ " with the home
// shown as "~"; the "zsh" label gives "user@host dir % " and the Windows
// shells "PS dir> ".
std::string prompt_for(std::string_view user, std::string_view host, std::string_view cwd,
                       std::string_view home, std::string_view shell);

// The prompt of commands run for applications: "user@host:folder$ " for the
// POSIX dialects, "PS folder> " for the Windows ones.
std::string plain_prompt(std::string_view user, std::string_view host, std::string_view folder,
                         std::string_view dialect);

// A transcript entry: an empty prompt becomes "$"; stdout and stderr keep at
// most 4096 bytes, cut on a character boundary and followed by a line break
// and "[… N bytes truncated]".
TerminalEntry transcript_entry(std::string_view prompt, std::string_view command,
                               std::string_view stdout_text, std::string_view stderr_text,
                               int32_t exit_code);

}  // namespace zl::applications
