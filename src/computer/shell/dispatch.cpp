// The dispatcher: from a command name to what runs it, in a fixed order:
// the WinShell guard, the language runtimes, the text utilities, the data
// utilities, the command table, and last the executable files of the
// machine's file system.

#include "computer/shell/dispatch.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "computer/datautils/datautils.hpp"
#include "computer/path.hpp"
#include "computer/runtimes.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::shell {

namespace {

// Verb-noun names that exist only on WinShell machines; sorted.
constexpr std::array<std::string_view, 15> k_winshell_names = {
    "add-content", "copy-item",         "get-childitem", "get-content", "get-location",
    "get-process", "invoke-webrequest", "move-item",     "remove-item", "select-string",
    "set-content", "set-location",      "stop-process",  "test-path",   "write-output",
};
static_assert(std::is_sorted(k_winshell_names.begin(), k_winshell_names.end()));

bool is_winshell_name(std::string_view lname) {
  return std::binary_search(k_winshell_names.begin(), k_winshell_names.end(), lname);
}

std::string lower_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr std::string_view k_package_marker = "#!qx-package\n";

// A package's launcher: "--version" reports the installed version; there is
// nothing else behind it to run.
CommandOutcome run_package_stub(const CommandCall& call, std::string_view text) {
  std::string_view rest = text.substr(k_package_marker.size());
  if (rest.empty()) return CommandOutcome::finished(failure_result("invalid package executable"));
  const size_t end = rest.find('\n');
  const std::string_view package =
      strip_line_terminator(end == std::string_view::npos ? rest : rest.substr(0, end + 1));
  if (!has_version_option(call.operands)) {
    return CommandOutcome::finished(error_output(
        std::string(package) + ": no synthetic program implementation registered", 126));
  }
  const auto& installed = call.machine.packages.installed;
  const auto it = installed.find(std::string(package));
  if (it == installed.end()) {
    return CommandOutcome::finished(failure_result("package is not installed"));
  }
  std::string out;
  out.reserve(package.size() + it->second.size() + 2);
  out.append(package).append(" ").append(it->second).append("\n");
  return CommandOutcome::output(std::move(out));
}

bool is_shell_script(std::string_view text) {
  return text.starts_with("#!/bin/sh") || text.starts_with("#!/bin/bash") ||
         text.starts_with("#!/usr/bin/env sh");
}

// A name that no row claims: a file of the machine, found by path or
// through PATH, that the user may read and execute.
CommandOutcome run_executable_file(const CommandCall& call) {
  computer::Computer& machine = call.machine;
  const std::string_view name = call.name;
  std::vector<std::string> candidates;
  if (name.find_first_of("/\\") != std::string_view::npos) {
    candidates.push_back(computer::normalize_path(machine.cwd, name));
  } else {
    candidates = path_candidates(search_path(machine), name, machine.cwd);
  }
  std::optional<std::string> found = first_existing_path(machine.vfs, std::move(candidates));
  if (!found) return CommandOutcome::finished(command_not_found(name));
  const std::string program = std::move(*found);

  if (auto access = machine.vfs.check_access(program, machine.user, true, false, true); !access) {
    return CommandOutcome::finished(cannot_execute_vfs(access.error()));
  }
  auto bytes = machine.vfs.read_file_checked(program, machine.user);
  if (!bytes) return CommandOutcome::finished(vfs_error_result(bytes.error()));
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!is_utf8(text)) return CommandOutcome::finished(unsupported_binary());

  if (const auto kind = runtimes::shebang_runtime(text)) {
    std::vector<std::string> args;
    args.reserve(call.operands.size() + 1);
    args.push_back(name.find('/') != std::string_view::npos ? std::string(name) : program);
    args.insert(args.end(), call.operands.begin(), call.operands.end());
    computer::Bytes input(call.stdin.begin(), call.stdin.end());
    return to_command_outcome(runtimes::start_runtime(*kind, machine, call.host, std::move(args),
                                                      std::move(input), call.now, call.depth));
  }
  if (text.starts_with(k_package_marker)) return run_package_stub(call, text);
  if (!is_shell_script(text)) {
    return CommandOutcome::finished(error_output("unsupported executable interpreter", 126));
  }
  return run_script_text(call, text, call.args);
}

}  // namespace

CommandOutcome to_command_outcome(ExecResult result) {
  if (result.exit_code == 0 && result.stderr.empty() && result.open.empty()) {
    return CommandOutcome::output(std::move(result.stdout));
  }
  ToolOutput out;
  out.stderr = std::move(result.stderr);
  out.stdout = std::move(result.stdout);
  out.open = std::move(result.open);
  out.exit_code = static_cast<uint32_t>(result.exit_code);
  out.stderr_final = true;
  return CommandOutcome::finished(std::move(out));
}

std::vector<std::string> map_winshell_switches(std::span<const std::string> operands) {
  std::vector<std::string> out;
  out.reserve(operands.size());
  for (const std::string& op : operands) {
    if (op == "-Force") {
      out.emplace_back("-f");
    } else if (op == "-Recurse") {
      out.emplace_back("-r");
    } else {
      out.push_back(op);
    }
  }
  return out;
}

CommandOutcome dispatch_command(computer::Computer& machine, std::span<const std::string> args,
                                std::string_view stdin, uint64_t now, KernelHost& host,
                                uint32_t depth) {
  if (args.empty()) return CommandOutcome::output({});
  const std::string_view name = args[0];
  const std::string lname = lower_name(name);
  const CommandCall call{machine, name, lname, args, args.subspan(1), stdin, now, host, depth};

  if (machine.dialect != "winshell" && is_winshell_name(lname)) {
    return CommandOutcome::finished(command_not_found(name));
  }
  // The runtime test keeps the name's case: Python3 is no runtime.
  if (const auto kind = runtimes::runtime_kind(name)) {
    std::vector<std::string> operands(call.operands.begin(), call.operands.end());
    computer::Bytes input(stdin.begin(), stdin.end());
    return to_command_outcome(runtimes::start_runtime(*kind, machine, host, std::move(operands),
                                                      std::move(input), now, depth));
  }
  // The text and data utility hubs take their names here; a hub that
  // declines leaves the name to the table and the files.
  if (auto out = textutils::dispatch(call)) return CommandOutcome::finished(std::move(*out));
  if (auto out = datautils::dispatch(call)) return CommandOutcome::finished(std::move(*out));
  if (const CommandEntry* row = find_command(lname)) return row->run(call);
  return run_executable_file(call);
}

}  // namespace zl::shell
