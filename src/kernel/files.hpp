#pragma once
// The kernel's file operations on one machine: write, create, make a folder,
// copy, move, trash, empty the trash, restore and read. They act as the
// machine's own user whoever the actor is, resolve relative paths against
// the machine's working directory, stamp changes with the clock's tick and
// journal each successful change under the machine and the actor, quoting
// the paths as the caller gave them. A file-system failure becomes code
// "computer" with the error's text, and nothing is journalled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

Result<void> write_file(Kernel& kernel, std::string_view machine, std::string_view actor,
                        std::string_view path, const std::vector<uint8_t>& bytes);
// Fails with "already exists: <path>" when anything is at the path.
Result<void> create_file(Kernel& kernel, std::string_view machine, std::string_view actor,
                         std::string_view path);
Result<void> make_dir(Kernel& kernel, std::string_view machine, std::string_view actor,
                      std::string_view path);
Result<void> copy_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                       std::string_view from, std::string_view to);
// Fails with "already exists: <to>" before moving anything onto an existing path.
Result<void> move_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                       std::string_view from, std::string_view to);
// Moves the path into the trash whose files folder the caller shows; answers
// the entry's path inside the trash.
Result<std::string> trash_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                               std::string_view path, std::string_view trash_folder);
// Empties the machine's own trash; answers how many entries it held.
Result<uint64_t> empty_trash(Kernel& kernel, std::string_view machine, std::string_view actor);
// Restores the one trash entry matching `item`; answers where it went back to.
Result<std::string> restore_from_trash(Kernel& kernel, std::string_view machine,
                                       std::string_view actor, std::string_view item);
// Reads as the machine's user; changes and journals nothing.
Result<std::vector<uint8_t>> read_file(const Kernel& kernel, std::string_view machine,
                                       std::string_view path);

}  // namespace zl::kernel
