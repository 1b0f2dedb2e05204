// The process-listing columns: one fixed table of keys, headers, alignment
// and widths shared by every machine, and the other names a key may be
// written under.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "computer/shell/tables.hpp"

namespace zl::shell {

namespace {

constexpr std::array<PsColumn, 19> k_columns{{
    {"pid", "PID", true, 7},
    {"ppid", "PPID", true, 7},
    {"pgid", "PGID", true, 7},
    {"user", "USER", false, 8},
    {"uid", "UID", false, 8},
    {"comm", "COMMAND", false, 0},  // the command columns have no fixed width
    {"args", "COMMAND", false, 0},
    {"stat", "STAT", false, 4},
    {"state", "S", false, 1},
    {"tty", "TTY", false, 8},
    {"time", "TIME", true, 8},
    {"etime", "ELAPSED", true, 11},
    {"etimes", "ELAPSED", true, 7},
    {"rss", "RSS", true, 6},
    {"vsz", "VSZ", true, 7},
    {"pmem", "%MEM", true, 4},
    {"pcpu", "%CPU", true, 4},
    {"c", "C", true, 2},
    {"start", "START", true, 5},
}};

// Other names of the keys, exact and case-sensitive.
constexpr std::pair<std::string_view, std::string_view> k_aliases[] = {
    {"s", "state"},      {"tt", "tty"},      {"tname", "tty"},    {"cmd", "args"},
    {"command", "args"}, {"rsz", "rss"},     {"rssize", "rss"},   {"pgrp", "pgid"},
    {"%mem", "pmem"},    {"%cpu", "pcpu"},   {"ucomm", "comm"},   {"ruser", "user"},
    {"vsize", "vsz"},    {"stime", "start"}, {"lstart", "start"}, {"bsdstart", "start"},
    {"cputime", "time"},
};

}  // namespace

std::span<const PsColumn> ps_columns() { return k_columns; }

const PsColumn* find_ps_column(std::string_view key) {
  for (const PsColumn& column : k_columns) {
    if (column.key == key) return &column;
  }
  return nullptr;
}

std::optional<std::string_view> ps_column_header(std::string_view key) {
  const PsColumn* column = find_ps_column(key);
  if (column == nullptr) return std::nullopt;
  return column->header;
}

bool ps_column_right_aligned(std::string_view key) {
  const PsColumn* column = find_ps_column(key);
  return column != nullptr && column->right_aligned;
}

std::string_view ps_column(std::string_view key) {
  for (const auto& [alias, canonical] : k_aliases) {
    if (alias == key) return canonical;
  }
  return key;
}

std::string ps_column_list() {
  std::string list;
  for (const PsColumn& column : k_columns) {
    if (!list.empty()) list.append(", ");
    list.append(column.key);
  }
  return list;
}

}  // namespace zl::shell
