// Permission mode expressions: octal numbers and the symbolic clause
// language ("u+x", "go=r", "a-w,+t"), parsed once and applied to a file's
// permission bits.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "computer/shell/tables.hpp"

namespace zl::shell {

namespace {

std::unexpected<ToolOutput> mode_error(std::string message) {
  ToolOutput out;
  out.stderr = std::move(message);
  out.exit_code = 2;
  return std::unexpected(std::move(out));
}
std::unexpected<ToolOutput> invalid_octal(std::string_view text) {
  return mode_error("chmod: invalid octal mode `" + std::string(text) + "`");
}
std::unexpected<ToolOutput> invalid_mode(std::string_view text) {
  return mode_error("chmod: invalid mode `" + std::string(text) + "`");
}

bool is_op(char c) { return c == '+' || c == '-' || c == '='; }
bool is_perm(char c) {
  return c == 'r' || c == 'w' || c == 'x' || c == 'X' || c == 's' || c == 't';
}

}  // namespace

std::expected<ParsedMode, ToolOutput> parse_mode(std::string_view text) {
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    uint16_t value = 0;
    for (const char c : text) {
      // Checked: any value past 0o7777 is refused before it could overflow.
      if (c < '0' || c > '7') return invalid_octal(text);
      value = static_cast<uint16_t>(value * 8 + (c - '0'));
      if (value > 07777) return invalid_octal(text);
    }
    return ParsedMode{value};
  }
  std::vector<ModeClause> clauses;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t i = 0;
    bool user = false, group = false, others = false, all = false;
    for (; i < piece.size(); ++i) {
      const char c = piece[i];
      if (c == 'u') {
        user = true;
      } else if (c == 'g') {
        group = true;
      } else if (c == 'o') {
        others = true;
      } else if (c == 'a') {
        all = true;
      } else {
        break;
      }
    }
    if (i == 0 || all) user = group = others = true;
    if (i >= piece.size() || !is_op(piece[i])) return invalid_mode(text);
    while (i < piece.size()) {
      if (!is_op(piece[i])) return invalid_mode(text);
      ModeClause clause{user, group, others, piece[i], {}};
      ++i;
      const size_t perms_start = i;
      while (i < piece.size() && is_perm(piece[i])) ++i;
      clause.perms = piece.substr(perms_start, i - perms_start);
      if (i < piece.size() && (piece[i] == 'u' || piece[i] == 'g' || piece[i] == 'o')) {
        // Copying another class's bits ("u=g") is a form this shell refuses.
        return mode_error("chmod: copying permissions (`" + std::string(text) +
                          "`) is not implemented");
      }
      clauses.push_back(std::move(clause));
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return ParsedMode{std::move(clauses)};
}

uint32_t apply_mode(const ParsedMode& mode, uint32_t current, bool is_dir) {
  if (const auto* octal = std::get_if<uint16_t>(&mode.value)) return *octal;
  uint32_t value = current & 07777;
  for (const ModeClause& clause : std::get<std::vector<ModeClause>>(mode.value)) {
    const auto has = [&](char c) { return clause.perms.find(c) != std::string::npos; };
    const bool execute = has('x') || (has('X') && (is_dir || (value & 0111) != 0));
    uint32_t bits = 0, affected = 0;
    const auto add_class = [&](bool selected, unsigned shift, uint32_t special) {
      if (!selected) return;
      if (has('r')) bits |= 4u << shift;
      if (has('w')) bits |= 2u << shift;
      if (execute) bits |= 1u << shift;
      // setuid/setgid belong to user and group, the sticky bit to others.
      if (has('s') && special != 01000) bits |= special;
      if (has('t') && special == 01000) bits |= special;
      affected |= (7u << shift) | special;
    };
    add_class(clause.user, 6, 04000);
    add_class(clause.group, 3, 02000);
    add_class(clause.others, 0, 01000);
    if (clause.op == '+') {
      value |= bits;
    } else if (clause.op == '-') {
      value &= ~bits;
    } else {
      value = (value & ~affected) | bits;
    }
  }
  return value;
}

}  // namespace zl::shell
