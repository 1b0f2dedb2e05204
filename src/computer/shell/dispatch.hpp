#pragma once
// The command dispatcher: the one place that knows which names the shell
// understands. A command is one row of the table: its name and the function
// that runs it with a CommandCall.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/exec.hpp"

namespace zl::shell {

// One command's inputs. `name` is element 0 as typed, `lname` its ASCII lower
// case; `operands` exclude the name.
struct CommandCall {
  computer::Computer& machine;
  std::string_view name;
  std::string_view lname;
  std::span<const std::string> args;      // the whole vector, name first
  std::span<const std::string> operands;  // args without element 0
  std::string_view stdin;
  uint64_t now = 0;
  KernelHost& host;
  uint32_t depth = 0;
};

using CommandFn = CommandOutcome (*)(const CommandCall& call);
struct CommandEntry {
  std::string_view name;  // lower case
  CommandFn run;
};

CommandOutcome dispatch_command(computer::Computer& machine, std::span<const std::string> args,
                                std::string_view stdin, uint64_t now, KernelHost& host,
                                uint32_t depth);

// The 130 names that count as installed commands without a file.
std::span<const std::string_view> known_commands();
bool is_known_command(std::string_view lower_name);

// Every row of the families below, sorted by name (each name once), and
// the row of one lower-case name (nullptr when there is none).
std::span<const CommandEntry> command_table();
const CommandEntry* find_command(std::string_view lower_name);

// Whether a program name can be run on the machine (a path that resolves, a
// known command, or a file found through PATH). Reads only.
bool find_in_path(const computer::Computer& machine, std::string_view program);

// The families of inline commands, each a table of rows.
std::span<const CommandEntry> environment_commands();  // :, true, cd, pwd, env, export, test ...
std::span<const CommandEntry> output_commands();       // echo, cat, clear, dirname ...
std::span<const CommandEntry> process_commands();      // kill, pgrep, sleep, refused job control
std::span<const CommandEntry> service_commands();      // service, systemctl
std::span<const CommandEntry> http_commands();         // curl, wget
std::span<const CommandEntry> script_commands();       // sudo, bash, sh
std::span<const CommandEntry> package_commands();      // apt, pip, npm ...

// Runs a shell script's text one nesting level deeper as a subshell: word k
// of `words` becomes positional parameter k ("0" = the script's name) and "#"
// their count after "0" (no words: "#" alone, 0); the environment and the
// working directory are put back afterwards.
CommandOutcome run_script_text(const CommandCall& call, std::string_view text,
                               std::span<const std::string> words);
// A runtime's or nested script's ExecResult as a command outcome: plain
// output when it succeeded quietly, else all of it with stderr_final set.
CommandOutcome to_command_outcome(ExecResult result);

// The rows of the script family, defined in their own files.
CommandOutcome sudo_command(const CommandCall& call);
CommandOutcome shell_command(const CommandCall& call);  // bash, sh

// "-Force" -> "-f", "-Recurse" -> "-r"; everything else unchanged.
std::vector<std::string> map_winshell_switches(std::span<const std::string> operands);

}  // namespace zl::shell
