#pragma once
// What find asks of the file commands: the account names its -user and
// -group tests accept, the name and directory parts of a found path, and the
// runner of an -exec style action's command.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "computer/computer.hpp"
#include "computer/shell/exec.hpp"

namespace zl::files {

// The defaults plus the first field of every line of the account file at
// `path`; the defaults alone when the file cannot be read. Never fails.
std::set<std::string> account_names(const computer::Computer& machine, std::string_view path,
                                    std::span<const std::string> defaults);

// "/a/b" -> "b"; a text without "/" or ending in "/" is returned whole.
std::string_view path_name_part(std::string_view path);
// "/a/b" -> "/a"; "/" when the only "/" leads or there is none.
std::string_view path_dir_part(std::string_view path);

// Runs the words as one command line, each quoted so that it reads back as
// the same word, in `cwd` (or the machine's own working directory), one
// nesting level below `depth`; the machine's working directory is put back
// afterwards. An open interpreter session gets the line instead.
shell::ExecResult run_quoted_words(computer::Computer& machine, shell::KernelHost& host,
                                   std::span<const std::string> words,
                                   const std::optional<std::string>& cwd, uint64_t now,
                                   uint32_t depth);

// As run_quoted_words; the run's standard error, then its standard output,
// are appended to `output`; the result is its exit status.
uint32_t run_exec_command(computer::Computer& machine, std::string& output, shell::KernelHost& host,
                          std::span<const std::string> words, const std::optional<std::string>& cwd,
                          uint64_t now, uint32_t depth);

}  // namespace zl::files
