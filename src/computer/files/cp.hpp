#pragma once
// The copy step of cp: one source path (a file, a link or a whole tree)
// onto one destination path.

#include <cstdint>
#include <expected>
#include <string_view>

#include "computer/computer.hpp"
#include "computer/files/plan.hpp"
#include "computer/shell/context.hpp"

namespace zl::files {

struct CopyOptions {
  bool recursive = false;
  bool preserve = false;        // mode and times (owner and group for root) onto each copy
  bool no_dereference = false;  // a symbolic link is copied as a link
  bool interactive = false;     // never asks: an existing destination is kept
  bool no_clobber = false;
  bool force = false;  // an existing non-directory destination is removed first
  bool verbose = false;
};

// `source` is absolute and normalised, `destination` absolute, `display` the
// source as messages show it. Verbose lines go to `out`, entries of a
// directory before the directory itself. The first failure ends the copy;
// what was copied before it stays.
std::expected<void, shell::ToolOutput> copy_entry(
    computer::Computer& machine, std::string_view source, std::string_view destination,
    std::string_view display, const CopyOptions& options, uint64_t now, OutputLines& out);

}  // namespace zl::files
