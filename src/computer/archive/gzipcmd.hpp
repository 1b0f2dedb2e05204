#pragma once
// The gzip, gunzip and zcat command: whole files of the machine's file
// system in and out, never standard input, never compressed bytes on
// standard output (the shell's output is text).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "computer/computer.hpp"
#include "computer/shell/exec.hpp"

namespace zl::gzipcmd {

// `args` is the whole vector, command word first; `now` is world time in
// microseconds. Every message ends with a line feed and starts with the
// program name.
shell::ExecResult run_gzip(computer::Computer& machine, std::span<const std::string> args,
                           uint64_t now);

// The name a compressed file decompresses to (".tgz" -> ".tar", ".gz" -> "",
// ...), or none when the text has no known suffix with something before it.
std::optional<std::string> decompressed_name(std::string_view text);

// Gives the output the source's permission bits and access and modification
// times; every failure is ignored.
void copy_metadata(computer::Computer& machine, std::string_view source, std::string_view output,
                   uint64_t now);

// "{program}: {message}\n" on standard error, status 2.
shell::ExecResult usage_error(std::string_view program, std::string_view message);

}  // namespace zl::gzipcmd
