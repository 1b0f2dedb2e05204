#pragma once
// Fixed tables of the shell: permission mode expressions and process-listing
// columns.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "computer/shell/context.hpp"

namespace zl::shell {

struct ModeClause {
  bool user = false;
  bool group = false;
  bool others = false;
  char op = '+';      // '+', '-' or '='
  std::string perms;  // letters of "rwxXst"
  bool operator==(const ModeClause&) const = default;
};
struct ParsedMode {
  std::variant<uint16_t, std::vector<ModeClause>> value;  // octal, or symbolic clauses
  bool operator==(const ParsedMode&) const = default;
};
std::expected<ParsedMode, ToolOutput> parse_mode(std::string_view text);
uint32_t apply_mode(const ParsedMode& mode, uint32_t current, bool is_dir);

struct PsColumn {
  std::string_view key;
  std::string_view header;
  bool right_aligned;
  uint32_t width;
};
std::span<const PsColumn> ps_columns();
// The row of exactly that key (no aliases, case-sensitive), or nullptr.
const PsColumn* find_ps_column(std::string_view key);
// The header of a listed key; nothing for any other key.
std::optional<std::string_view> ps_column_header(std::string_view key);
bool ps_column_right_aligned(std::string_view key);
std::string_view ps_column(std::string_view key);  // canonical key of an alias
std::string ps_column_list();

}  // namespace zl::shell
