#include "computer/shell/system_commands.hpp"

#include <array>

namespace zl::shell {

namespace {

constexpr std::array<CommandEntry, 11> k_system = {{
    {"apps", apps_command},
    {"date", date_command},
    {"df", df_command},
    {"du", du_command},
    {"free", free_command},
    {"get-process", ps_command},
    {"ip", ip_command},
    {"lsof", lsof_command},
    {"ps", ps_command},
    {"top", top_command},
    {"which", which_command},
}};

}  // namespace

std::span<const CommandEntry> system_commands() { return k_system; }

}  // namespace zl::shell
