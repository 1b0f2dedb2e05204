#pragma once
// The zip and unzip commands: pack files into a new ZIP archive, list an
// archive, or extract it as the machine's current user.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"

namespace zl::archive {

// `name` "zip" packs; any other name runs unzip. `args` are the words after
// the name; `now` is world time in microseconds.
shell::CommandOutcome run_zip(computer::Computer& machine, std::string_view name,
                              std::span<const std::string> args, uint64_t now);

}  // namespace zl::archive
