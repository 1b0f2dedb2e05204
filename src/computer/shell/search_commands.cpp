#include "computer/shell/search_commands.hpp"

#include <array>

namespace zl::shell {

namespace {

constexpr std::array<CommandEntry, 9> k_search = {{
    {"chmod", chmod_command},
    {"gio", trash_command},
    {"grep", grep_command},
    {"select-string", grep_command},
    {"trash", trash_command},
    {"trash-empty", trash_command},
    {"trash-list", trash_command},
    {"trash-put", trash_command},
    {"trash-restore", trash_command},
}};

}  // namespace

std::span<const CommandEntry> search_commands() { return k_search; }

}  // namespace zl::shell
