#pragma once
// What the copy-like commands (cp, mv, ln, install) share: turning their
// operands into sources and one destination, and the path pieces they build
// each source's destination from.

#include <expected>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

struct DestinationPlan {
  std::vector<std::string> sources;  // as typed, in command-line order
  std::string target;                // absolute and normalised
  bool target_is_dir = false;        // each source goes inside under its own name
  bool operator==(const DestinationPlan&) const = default;
};

// Reads only the -t DIR and -T entries of the options. The failure is the
// whole command result (operand errors, status 2 or 1); nothing is changed.
std::expected<DestinationPlan, shell::ToolOutput> plan_destination(
    const computer::Computer& machine, std::string_view command,
    const shell::ParsedOptions& options, std::span<const std::string> operands);

// The text before the last "/" once trailing ones are gone; "/" when that
// leaves nothing. Inner slashes stay as written: "/a//b" gives "/a/".
std::string parent_path(std::string_view path);

// The last non-empty piece between "/" characters; "/" when there is none.
std::string_view last_component(std::string_view path);

// The text without its trailing "/" characters ("/" gives the empty text),
// so that "/" and a name can be appended to any directory path.
std::string_view without_trailing_slashes(std::string_view path);

// Where one source goes: the plan's target itself, or inside it under the
// source's last component.
std::string destination_for(const DestinationPlan& plan, std::string_view source_path);

// A file-system result with its failure as the command's: the error's
// display text, status 1. For ZL_TRY inside the commands.
template <class T>
std::expected<T, shell::ToolOutput> as_command(computer::VfsResult<T> result) {
  if (!result) return std::unexpected(shell::vfs_error_result(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// The verbose lines of one command. Output is cut off at the last whole line
// that keeps it within the command output limit; the work goes on.
class OutputLines {
 public:
  // The pieces joined, then a line feed.
  void add(std::initializer_list<std::string_view> pieces);
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool full_ = false;
};

}  // namespace zl::files
