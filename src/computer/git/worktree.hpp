#pragma once
// The working tree: everything under a repository root except the top-level
// ".git" directory, snapshotted fresh whenever a command needs it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "computer/git/repository.hpp"

namespace zl::git {

// Path -> 'A' (only in the other tree), 'M' (contents differ), 'D' (only in
// the base tree).
using ChangeMap = std::map<std::string, char>;

// Every regular file below the root that the current user may read, reached
// without following symbolic links, by relative path. Cannot fail.
Tree scan_worktree(const computer::Computer& machine, std::string_view root);

ChangeMap tree_changes(const Tree& base, const Tree& other);

// Moves the working tree from `old_tree` to `new_tree`: removes the files the
// new tree lacks (failures ignored, directories kept), then writes every file
// of the new tree, creating missing directories. The first write failure ends
// it with the file-system error's text; nothing is rolled back.
GitResult<void> write_worktree(computer::Computer& machine, std::string_view root,
                               const Tree& old_tree, const Tree& new_tree, uint64_t time);

// "Unstaged changes after reset:\n" and "<letter>\t<path>\n" per change; empty
// when the trees are equal.
std::string reset_report(const Tree& base, const Tree& other);

// False for an empty or absolute path, one holding NUL, ":" or "\", or one
// with an empty, ".", ".." or ".git" (any case) component.
bool is_safe_tree_path(std::string_view path);

}  // namespace zl::git
