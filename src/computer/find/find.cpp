// The find command: leading options, start points, the expression parser
// and the final result.

#include "computer/find/find.hpp"

#include <array>
#include <utility>

#include "computer/files/find_support.hpp"
#include "computer/find/expr.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::find {

shell::ToolOutput operand_error(std::string_view operand, std::string_view text) {
  return shell::error_output("find: `" + std::string(operand) + "': " + std::string(text), 2);
}

shell::ToolOutput vfs_error(std::string_view path, const computer::VfsError& error) {
  return shell::error_output(
      "find: '" + std::string(path) + "': " + std::string(error.posix_message()), 1);
}

shell::ToolOutput newermt_error(std::string_view argument) {
  return shell::error_output("find: `-newermt " + std::string(argument) +
                                 "': expected YYYY-MM-DD[ |T]HH:MM[:SS] or @SECONDS; relative "
                                 "times need a host clock this world does not have",
                             2);
}

shell::ToolOutput printf_field_error(std::string_view directive) {
  return shell::error_output(
      "find: `-printf' `%" + std::string(directive) + "' needs a field letter", 2);
}

size_t push_node(std::vector<FindExpr>& nodes, FindExpr node) {
  nodes.push_back(std::move(node));
  return nodes.size() - 1;
}

namespace {

shell::ToolOutput usage(std::string message) { return shell::error_output(std::move(message), 2); }

shell::ToolOutput unsupported_option(std::string_view word) {
  return usage("find: unsupported option `" + std::string(word) +
               "`: only `-P' (never follow symbolic links) is implemented");
}

shell::ToolOutput unknown_predicate(std::string_view word) {
  return usage("find: unknown predicate `" + std::string(word) + "`");
}

shell::ToolOutput missing_operand(std::string_view op) {
  return usage("find: missing operand after `" + std::string(op) + "'");
}

struct FindParser {
  std::span<const std::string> words;
  size_t next = 0;
  computer::Computer& machine;
  std::vector<FindExpr> nodes;
  std::vector<FindExecBatch> batches;
  uint32_t nesting = 0;
  uint64_t mindepth = 0;
  uint64_t maxdepth = std::numeric_limits<uint64_t>::max();
  bool has_action = false;
  bool depth_first = false;
  size_t groups_open = 0;

  bool done() const { return next >= words.size(); }
  const std::string* peek() const { return done() ? nullptr : &words[next]; }
  bool peek_is(std::initializer_list<std::string_view> options) const {
    if (done()) return false;
    for (const std::string_view o : options) {
      if (words[next] == o) return true;
    }
    return false;
  }
  size_t push(FindExpr node) { return push_node(nodes, std::move(node)); }
  size_t push_true() { return push(FindExpr{}); }
  size_t push_pair(FindExpr::Kind kind, size_t left, size_t right) {
    FindExpr node;
    node.kind = kind;
    node.left = left;
    node.right = right;
    return push(std::move(node));
  }
  size_t push_test(FindTest test) {
    FindExpr node;
    node.kind = FindExpr::Kind::Test;
    node.test = std::move(test);
    return push(std::move(node));
  }
  size_t push_action(FindAction action) {
    FindExpr node;
    node.kind = FindExpr::Kind::Action;
    node.action = std::move(action);
    return push(std::move(node));
  }
};

Parsed<std::string> next_argument(FindParser& p, std::string_view predicate) {
  if (p.done())
    return std::unexpected(usage("find: missing argument to `" + std::string(predicate) + "'"));
  return p.words[p.next++];
}

Parsed<uint64_t> count_argument(FindParser& p, std::string_view predicate) {
  auto argument = next_argument(p, predicate);
  if (!argument) return std::unexpected(std::move(argument.error()));
  const std::string& word = *argument;
  std::string_view digits(word);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  uint64_t value = 0;
  bool ok = !digits.empty();
  for (const char c : digits) {
    if (c < '0' || c > '9' || value > (std::numeric_limits<uint64_t>::max() - (c - '0')) / 10) {
      ok = false;
      break;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!ok) {
    return std::unexpected(
        usage("find: `" + std::string(predicate) + "' expects a number, got `" + word + "'"));
  }
  return value;
}

Parsed<size_t> parse_or(FindParser& p);

Parsed<size_t> parse_exec(FindParser& p, const std::string& name) {
  if (p.nesting >= k_max_exec_nesting) {
    return std::unexpected(usage("find: `" + name + "': execution nesting exceeds " +
                                 std::to_string(k_max_exec_nesting)));
  }
  std::vector<std::string> command;
  bool batch = false;
  while (true) {
    auto next = next_argument(p, name);
    if (!next) return std::unexpected(std::move(next.error()));
    std::string& word = *next;
    if (word == ";") break;
    if (word == "+" && !command.empty() && command.back() == "{}") {
      command.pop_back();
      batch = true;
      break;
    }
    command.push_back(std::move(word));
  }
  if (command.empty() && !batch) {
    return std::unexpected(usage("find: `" + name + "' needs a command"));
  }
  FindAction action;
  action.execdir = name == "-execdir";
  if (batch) {
    p.batches.push_back(FindExecBatch{std::move(command), {}, std::nullopt, action.execdir});
    action.kind = FindAction::Kind::ExecBatch;
    action.batch = p.batches.size() - 1;
  } else {
    action.kind = FindAction::Kind::Exec;
    action.words = std::move(command);
  }
  p.has_action = true;
  return p.push_action(std::move(action));
}

Parsed<size_t> parse_primary(FindParser& p) {
  if (p.done()) return std::unexpected(usage("find: missing expression"));
  const std::string word = p.words[p.next++];
  if (word == "(") {
    if (p.peek_is({")"})) return std::unexpected(usage("find: empty `( )' group"));
    const size_t inner = ZL_TRY(parse_or(p));
    if (!p.peek_is({")"})) return std::unexpected(usage("find: expected `)'"));
    ++p.next;
    return inner;
  }
  using TK = FindTest::Kind;
  const auto simple_test = [&](TK kind) {
    FindTest t;
    t.kind = kind;
    return p.push_test(std::move(t));
  };
  const auto text_test = [&](TK kind, bool ignore_case) -> Parsed<size_t> {
    FindTest t;
    t.kind = kind;
    t.text = ZL_TRY(next_argument(p, word));
    t.ignore_case = ignore_case;
    return p.push_test(std::move(t));
  };
  const auto action = [&](FindAction::Kind kind, bool sets_action) {
    FindAction a;
    a.kind = kind;
    if (sets_action) p.has_action = true;
    return p.push_action(std::move(a));
  };

  if (word == "-P") return p.push_true();
  if (word == "-L" || word == "-H" || word == "-follow") {
    return std::unexpected(unsupported_option(word));
  }
  if (word == "-d" || word == "-depth") {
    p.depth_first = true;
    return p.push_true();
  }
  if (word == "-maxdepth") {
    p.maxdepth = ZL_TRY(count_argument(p, word));
    return p.push_true();
  }
  if (word == "-mindepth") {
    p.mindepth = ZL_TRY(count_argument(p, word));
    return p.push_true();
  }
  if (word == "-name" || word == "-iname") return text_test(TK::Name, word == "-iname");
  if (word == "-path" || word == "-wholename" || word == "-ipath") {
    return text_test(TK::Path, word == "-ipath");
  }
  if (word == "-regex" || word == "-iregex") {
    const std::string pattern = ZL_TRY(next_argument(p, word));
    return p.push_test(ZL_TRY(parse_regex(pattern, word, word == "-iregex")));
  }
  if (word == "-type") return p.push_test(ZL_TRY(parse_type(ZL_TRY(next_argument(p, word)))));
  if (word == "-xtype") {
    return std::unexpected(
        usage("find: unknown predicate `-xtype` (this world never follows symbolic links)"));
  }
  if (word == "-size") return p.push_test(ZL_TRY(parse_size(ZL_TRY(next_argument(p, word)))));
  if (word == "-perm") {
    std::string mode = ZL_TRY(next_argument(p, word));
    FindTest t;
    t.kind = TK::Perm;
    if (mode.starts_with('+')) {
      return std::unexpected(
          usage("find: `-perm +MODE' was withdrawn by find; write `-perm /MODE'"));
    }
    if (mode.starts_with('/') || mode.starts_with('-')) {
      t.perm_match = mode[0] == '/' ? PermMatch::Any : PermMatch::All;
      mode.erase(0, 1);
    }
    t.perm = ZL_TRY(parse_perm(mode));
    return p.push_test(std::move(t));
  }
  static constexpr std::array<std::pair<std::string_view, std::pair<TimeField, uint64_t>>, 6>
      k_times = {{{"-mmin", {TimeField::Modified, 60000000}},
                  {"-amin", {TimeField::Accessed, 60000000}},
                  {"-cmin", {TimeField::Changed, 60000000}},
                  {"-mtime", {TimeField::Modified, 86400000000}},
                  {"-atime", {TimeField::Accessed, 86400000000}},
                  {"-ctime", {TimeField::Changed, 86400000000}}}};
  for (const auto& [name, timing] : k_times) {
    if (word != name) continue;
    FindTest t;
    t.kind = TK::Time;
    t.time = timing.first;
    t.unit = timing.second;
    t.compare = ZL_TRY(parse_compare(ZL_TRY(next_argument(p, word)), word));
    return p.push_test(std::move(t));
  }
  if (word == "-newer") {
    const std::string file = ZL_TRY(next_argument(p, word));
    const auto meta = p.machine.vfs.metadata(computer::normalize_path(p.machine.cwd, file), false);
    if (!meta) return std::unexpected(vfs_error(file, meta.error()));
    FindTest t;
    t.kind = TK::Newer;
    t.reference = static_cast<__int128>(meta->modified) + k_epoch_offset_us;
    return p.push_test(std::move(t));
  }
  if (word == "-newermt") {
    FindTest t;
    t.kind = TK::Newer;
    t.reference = ZL_TRY(parse_newermt(ZL_TRY(next_argument(p, word))));
    return p.push_test(std::move(t));
  }
  if (word == "-empty") return simple_test(TK::Empty);
  if (word == "-user") return text_test(TK::User, false);
  if (word == "-group") return text_test(TK::Group, false);
  if (word == "-nouser") return simple_test(TK::NoUser);
  if (word == "-nogroup") return simple_test(TK::NoGroup);
  if (word == "-print" || word == "-print0") {
    FindAction a;
    a.kind = FindAction::Kind::Print;
    a.terminator = word == "-print0" ? '\0' : '\n';
    p.has_action = true;
    return p.push_action(std::move(a));
  }
  if (word == "-printf") {
    FindAction a;
    a.kind = FindAction::Kind::Printf;
    a.format = ZL_TRY(parse_printf(ZL_TRY(next_argument(p, word))));
    p.has_action = true;
    return p.push_action(std::move(a));
  }
  if (word == "-ls") return action(FindAction::Kind::Ls, true);
  if (word == "-delete") {
    p.depth_first = true;
    return action(FindAction::Kind::Delete, true);
  }
  if (word == "-quit") return action(FindAction::Kind::Quit, true);
  if (word == "-prune") return action(FindAction::Kind::Prune, false);
  if (word == "-exec" || word == "-execdir") return parse_exec(p, word);
  if (word == "-ok" || word == "-okdir") {
    return std::unexpected(
        usage("find: unknown predicate `" + word + "` (this world has no interactive terminal)"));
  }
  return std::unexpected(unknown_predicate(word));
}

Parsed<size_t> parse_not(FindParser& p) {
  // Negations are counted rather than recursed into, so a long run of "!"
  // cannot exhaust the stack.
  bool negate = false;
  while (p.peek_is({"!", "-not"})) {
    const std::string op = p.words[p.next++];
    if (p.done() || p.peek_is({")", "-o", "-or", "-a", "-and"})) {
      return std::unexpected(missing_operand(op));
    }
    negate = !negate;
  }
  const size_t primary = ZL_TRY(parse_primary(p));
  if (!negate) return primary;
  FindExpr node;
  node.kind = FindExpr::Kind::Not;
  node.left = primary;
  return p.push(std::move(node));
}

Parsed<size_t> parse_and(FindParser& p) {
  size_t left = ZL_TRY(parse_not(p));
  while (!p.done() && !p.peek_is({")", "-o", "-or"})) {
    if (p.peek_is({"-a", "-and"})) {
      const std::string op = p.words[p.next++];
      if (p.done() || p.peek_is({")", "-o", "-or"})) return std::unexpected(missing_operand(op));
    }
    const size_t right = ZL_TRY(parse_not(p));
    left = p.push_pair(FindExpr::Kind::And, left, right);
  }
  return left;
}

// Parenthesised groups are the one recursion of the parser; this many
// levels fit any stack the host gives us.
constexpr size_t k_max_group_nesting = 1000;

Parsed<size_t> parse_or(FindParser& p) {
  if (p.groups_open >= k_max_group_nesting) {
    return std::unexpected(
        usage("find: expression nesting exceeds " + std::to_string(k_max_group_nesting)));
  }
  ++p.groups_open;
  struct Leave {
    size_t& open;
    ~Leave() { --open; }
  } leave{p.groups_open};
  size_t left = ZL_TRY(parse_and(p));
  while (p.peek_is({"-o", "-or"})) {
    const std::string op = p.words[p.next++];
    if (p.done() || p.peek_is({")"})) return std::unexpected(missing_operand(op));
    const size_t right = ZL_TRY(parse_and(p));
    left = p.push_pair(FindExpr::Kind::Or, left, right);
  }
  return left;
}

bool is_expression_start(std::string_view word) {
  return word.starts_with('-') || word == "!" || word == "(" || word == ")" || word == ",";
}

}  // namespace

shell::CommandOutcome run(computer::Computer& machine, std::span<const std::string> words,
                          uint64_t now, shell::KernelHost& host, uint32_t depth) {
  size_t i = 0;
  while (i < words.size() && words[i].starts_with('-')) {
    if (words[i] == "-P") {
      ++i;
      continue;
    }
    if (words[i] == "-L" || words[i] == "-H" || words[i] == "-follow") {
      return shell::CommandOutcome::finished(unsupported_option(words[i]));
    }
    break;
  }
  std::vector<std::string> starts;
  while (i < words.size() && !is_expression_start(words[i])) starts.push_back(words[i++]);
  if (starts.empty()) starts.emplace_back(".");

  FindParser p{words.subspan(i), 0, machine, {}, {}, depth};
  size_t root = 0;
  if (p.done()) {
    const size_t truth = p.push_true();
    FindAction print;
    root = p.push_pair(FindExpr::Kind::And, truth, p.push_action(std::move(print)));
    p.has_action = true;
  } else {
    auto parsed = parse_or(p);
    if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));
    if (!p.done()) {
      const std::string& word = *p.peek();
      return shell::CommandOutcome::finished(word == ")" ? usage("find: unmatched `)'")
                                                         : unknown_predicate(word));
    }
    root = *parsed;
  }
  if (!p.has_action) root = p.push_pair(FindExpr::Kind::And, root, p.push_action(FindAction{}));

  FindWalk state;
  state.batches = std::move(p.batches);
  state.mindepth = p.mindepth;
  state.maxdepth = p.maxdepth;
  state.depth_first = p.depth_first;
  state.now = now;
  const std::array<std::string, 2> user_defaults{"root", machine.user};
  const std::array<std::string, 3> group_defaults{"root", "users", machine.user};
  state.users = files::account_names(machine, "/etc/passwd", user_defaults);
  state.groups = files::account_names(machine, "/etc/group", group_defaults);

  const WalkEnv env{machine, host, depth, p.nodes, root};
  for (std::string start : starts) {
    if (state.quit) break;
    if (start.size() > 1) {
      while (start.ends_with('/')) start.pop_back();
    }
    state.start = start;
    walk(state, env, start, 0);
  }
  for (size_t b = 0; b < state.batches.size(); ++b) flush_batch(state, env, b);

  if (state.error || !state.errors.empty()) {
    shell::ToolOutput out;
    out.stdout = std::move(state.output);
    for (size_t e = 0; e < state.errors.size(); ++e) {
      if (e > 0) out.stderr += '\n';
      out.stderr += state.errors[e];
    }
    out.exit_code = 1;
    return shell::CommandOutcome::finished(std::move(out));
  }
  return shell::CommandOutcome::output(std::move(state.output));
}

namespace {

shell::CommandOutcome find_command(const shell::CommandCall& call) {
  return run(call.machine, call.operands, call.now, call.host, call.depth);
}

constexpr std::array<shell::CommandEntry, 1> k_rows = {{{"find", find_command}}};

}  // namespace

std::span<const shell::CommandEntry> find_commands() { return k_rows; }

}  // namespace zl::find
