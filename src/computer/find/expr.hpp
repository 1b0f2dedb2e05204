#pragma once
// The parsed form of a find command: the expression as a flat list of
// nodes (children by index), its tests, actions and -printf pieces, and the
// state of one walk.

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/exec.hpp"
#include "computer/textutils/numeric.hpp"

namespace re2 {
class RE2;
}

namespace zl::find {

template <typename T>
using Parsed = std::expected<T, shell::ToolOutput>;

// Kind 0 holds for n == N, kind 1 (+N) for n > N, kind 2 (-N) for n < N.
using FindCompare = NumericTest;
bool compare_holds(const FindCompare& compare, uint64_t n);

enum class PermMatch : uint8_t { Exact, All, Any };
enum class TimeField : uint8_t { Modified, Accessed, Changed };

struct FindTest {
  enum class Kind : uint8_t {
    Name,
    Path,
    Regex,
    Type,
    Size,
    Perm,
    Time,
    Newer,
    Empty,
    User,
    Group,
    NoUser,
    NoGroup,
  };
  Kind kind = Kind::Name;
  std::string text;  // pattern, user or group name
  bool ignore_case = false;
  std::shared_ptr<const re2::RE2> regex;
  char type = 'f';
  uint64_t unit = 1;  // bytes for -size, microseconds for the time tests
  FindCompare compare;
  PermMatch perm_match = PermMatch::Exact;
  uint16_t perm = 0;
  TimeField time = TimeField::Modified;
  __int128 reference = 0;  // microseconds since 1970
};

struct PrintfItem {
  bool literal = true;
  std::string text;    // a literal piece
  char directive = 0;  // p f h P d s n i m M u g y l, or A C T with `field`
  char field = 0;
};

struct FindAction {
  enum class Kind : uint8_t { Exec, ExecBatch, Print, Printf, Ls, Delete, Quit, Prune };
  Kind kind = Kind::Print;
  std::vector<std::string> words;
  bool execdir = false;
  size_t batch = 0;
  char terminator = '\n';
  std::vector<PrintfItem> format;
};

struct FindExpr {
  enum class Kind : uint8_t { True, Not, And, Or, Test, Action };
  Kind kind = Kind::True;
  size_t left = 0;
  size_t right = 0;
  FindTest test;
  FindAction action;
};

// Appends a node and answers its index.
size_t push_node(std::vector<FindExpr>& nodes, FindExpr node);

struct FindExecBatch {
  std::vector<std::string> words;
  std::vector<std::string> paths;
  std::optional<std::string> directory;
  bool execdir = false;
};

inline constexpr uint32_t k_max_walk_depth = 512;
inline constexpr uint32_t k_max_exec_nesting = 32;
// World time zero as microseconds since 1970.
inline constexpr int64_t k_epoch_offset_us = 1789635600000000;

struct FindWalk {
  std::string output;
  std::vector<std::string> errors;
  std::vector<FindExecBatch> batches;
  std::string start;
  std::set<std::string> users;
  std::set<std::string> groups;
  uint64_t mindepth = 0;
  uint64_t maxdepth = std::numeric_limits<uint64_t>::max();
  uint64_t now = 0;
  bool error = false;
  bool quit = false;
  bool prune = false;
  bool depth_first = false;
};

struct FindEntry {
  std::string display;
  std::string absolute;
  computer::Metadata meta;
  uint64_t depth = 0;
};

// Everything one walk needs besides its state.
struct WalkEnv {
  computer::Computer& machine;
  shell::KernelHost& host;
  uint32_t nesting = 0;
  const std::vector<FindExpr>& nodes;
  size_t root = 0;
};

// ---- tests (tests.cpp) ----
Parsed<FindCompare> parse_compare(std::string_view text, std::string_view predicate);
Parsed<uint16_t> parse_perm(std::string_view mode);
Parsed<__int128> parse_newermt(std::string_view text);
Parsed<FindTest> parse_size(std::string_view argument);
Parsed<FindTest> parse_type(std::string_view argument);
Parsed<FindTest> parse_regex(std::string_view pattern, std::string_view predicate,
                             bool ignore_case);
bool test_holds(const FindTest& test, const FindEntry& entry, const FindWalk& walk);
// 4096 for a directory, the stored size otherwise.
uint64_t entry_size(const computer::Metadata& meta);

// ---- -printf (printf.cpp) ----
Parsed<std::vector<PrintfItem>> parse_printf(std::string_view format);
std::string render_printf(const std::vector<PrintfItem>& items, const FindEntry& entry,
                          const FindWalk& walk);
struct Civil {
  int64_t year, month, day, hour, minute, second;
};
// A world time in microseconds as a calendar time in UTC.
Civil civil_of(uint64_t world_us);

// ---- the walk (walk.cpp) ----
void walk(FindWalk& state, const WalkEnv& env, const std::string& display, uint64_t depth);
bool evaluate(FindWalk& state, const WalkEnv& env, size_t node, const FindEntry& entry);
void flush_batch(FindWalk& state, const WalkEnv& env, size_t index);

}  // namespace zl::find
