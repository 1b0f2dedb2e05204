#pragma once
// Line differences: whether two texts count as equal under diff's
// normalising options, the shortest edit script between their lines, and
// the normal, context and unified renderings of it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"

namespace zl::datautils {

struct DiffOptions {
  std::optional<uint64_t> unified;  // unified format with this many context lines
  std::optional<uint64_t> context;  // context format (always 3)
  bool brief = false;
  bool report_identical = false;
  bool ignore_case = false;
  bool ignore_space_change = false;
  bool ignore_all_space = false;
  bool ignore_blank_lines = false;
  bool recursive = false;
  bool new_file = false;
};

enum class EditKind : uint8_t { Equal, Delete, Insert };

// One step of an edit script. For a Delete `b_index` is the number of lines
// of B before the step, for an Insert `a_index` the number of lines of A.
struct DiffEdit {
  EditKind kind = EditKind::Equal;
  uint64_t a_index = 0;
  uint64_t b_index = 0;
  bool operator==(const DiffEdit&) const = default;
};

struct DiffResult {
  std::string output;
  bool differs = false;
};

// The comparison key of one line under the normalising options.
std::string diff_line_key(std::string_view line, const DiffOptions& options);

// The shortest edit script from lines `a` to lines `b`, with the forward
// pass's tie-breaks (a step right wins a tie; the change comes before the
// equal run that follows it). nullopt when finding it would take more
// memory or time than one command may spend.
std::optional<std::vector<DiffEdit>> edit_script(const std::vector<std::string_view>& a,
                                                 const std::vector<std::string_view>& b);

// Compares two texts and renders the differences; the labels name them in
// headers and report lines. Fails only when the edit script is out of reach
// or the rendering passes the shell's output bound.
std::expected<DiffResult, shell::ToolOutput> diff_texts(std::string_view label_a,
                                                        std::string_view label_b,
                                                        std::string_view text_a,
                                                        std::string_view text_b,
                                                        const DiffOptions& options);

// One pair of files of the diff command: both paths as given, made absolute
// against the working directory; "-" reads standard input when a file of
// that name exists. Reads only.
std::expected<DiffResult, shell::ToolOutput> compare_paths(const computer::Computer& machine,
                                                           std::string_view path_a,
                                                           std::string_view path_b,
                                                           const DiffOptions& options,
                                                           std::string_view stdin);

}  // namespace zl::datautils
