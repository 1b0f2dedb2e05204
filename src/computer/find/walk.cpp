// The walk over the start points, the evaluation of the expression for
// each entry and the actions it fires.

#include <array>
#include <string>

#include "computer/files/find_support.hpp"
#include "computer/files/listing.hpp"
#include "computer/find/expr.hpp"
#include "computer/path.hpp"

namespace zl::find {

namespace {

std::string quoted_path(std::string_view path) { return "'" + std::string(path) + "'"; }

void record(FindWalk& state, std::string_view display, const computer::VfsError& error) {
  state.errors.push_back("find: " + quoted_path(display) + ": " +
                         std::string(error.posix_message()));
}

std::string aligned(std::string text, size_t width, bool right) {
  if (text.size() >= width) return text;
  if (right) return std::string(width - text.size(), ' ') + text;
  return text + std::string(width - text.size(), ' ');
}

std::string ls_line(const FindEntry& entry) {
  static constexpr std::array<std::string_view, 12> k_months = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const computer::Metadata& m = entry.meta;
  const uint64_t size = entry_size(m);
  const Civil c = civil_of(m.modified);
  const auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string line = aligned(std::to_string(m.inode), 9, true);
  line += ' ' + aligned(std::to_string(size / 1024 + (size % 1024 != 0 ? 1 : 0)), 6, true);
  line += ' ' + files::mode_string(m.mode, m.is_dir, m.is_symlink);
  line += ' ' + aligned(std::to_string(m.links), 3, true);
  line += ' ' + aligned(m.owner, 8, false);
  line += ' ' + aligned(m.group, 8, false);
  line += ' ' + aligned(std::to_string(size), 8, true);
  line += ' ' + std::string(k_months[static_cast<size_t>(c.month - 1)]);
  line += ' ' + aligned(std::to_string(c.day), 2, true);
  line += ' ' + two(c.hour) + ":" + two(c.minute);
  line += ' ' + entry.display;
  if (m.is_symlink) line += " -> " + m.target.value_or("");
  line += '\n';
  return line;
}

uint32_t run_command(FindWalk& state, const WalkEnv& env, std::span<const std::string> words,
                     const std::optional<std::string>& directory) {
  // find shows a command's output before its complaints, unlike the
  // shared runner's order.
  const shell::ExecResult result =
      files::run_quoted_words(env.machine, env.host, words, directory, state.now, env.nesting);
  state.output.append(result.stdout).append(result.stderr);
  return static_cast<uint32_t>(result.exit_code);
}

bool delete_entry(FindWalk& state, const WalkEnv& env, const FindEntry& entry) {
  if (entry.display == "." || entry.absolute == "/") {
    state.errors.push_back("find: refusing to delete " + quoted_path(entry.display));
    state.error = true;
    return false;
  }
  const auto removed = env.machine.vfs.remove(entry.absolute, false, env.machine.user);
  if (removed) return true;
  state.errors.push_back("find: cannot delete " + quoted_path(entry.display) + ": " +
                         std::string(removed.error().posix_message()));
  state.error = true;
  return false;
}

bool run_action(FindWalk& state, const WalkEnv& env, const FindAction& action,
                const FindEntry& entry) {
  using K = FindAction::Kind;
  switch (action.kind) {
    case K::Print:
      state.output += entry.display;
      state.output += action.terminator;
      return true;
    case K::Printf:
      state.output += render_printf(action.format, entry, state);
      return true;
    case K::Ls:
      state.output += ls_line(entry);
      return true;
    case K::Quit:
      state.quit = true;
      return true;
    case K::Prune:
      if (entry.meta.is_dir) state.prune = true;
      return true;
    case K::Delete:
      return delete_entry(state, env, entry);
    case K::Exec:
    case K::ExecBatch: {
      const bool execdir =
          action.kind == K::Exec ? action.execdir : state.batches[action.batch].execdir;
      const std::string argument =
          execdir ? "./" + std::string(files::path_name_part(entry.display)) : entry.display;
      std::optional<std::string> directory;
      if (execdir) directory = std::string(files::path_dir_part(entry.absolute));
      if (action.kind == K::ExecBatch) {
        if (execdir && state.batches[action.batch].directory != directory) {
          flush_batch(state, env, action.batch);
          state.batches[action.batch].directory = directory;
        }
        state.batches[action.batch].paths.push_back(argument);
        return true;
      }
      std::vector<std::string> words;
      words.reserve(action.words.size());
      for (const std::string& word : action.words) {
        std::string replaced;
        size_t from = 0;
        for (size_t at = word.find("{}"); at != std::string::npos; at = word.find("{}", from)) {
          replaced.append(word, from, at - from).append(argument);
          from = at + 2;
        }
        replaced.append(word, from);
        words.push_back(std::move(replaced));
      }
      return run_command(state, env, words, directory) == 0;
    }
  }
  return false;
}

}  // namespace

bool evaluate(FindWalk& state, const WalkEnv& env, size_t node, const FindEntry& entry) {
  const FindExpr& expr = env.nodes[node];
  switch (expr.kind) {
    case FindExpr::Kind::True:
      return true;
    case FindExpr::Kind::Not:
      return !evaluate(state, env, expr.left, entry);
    case FindExpr::Kind::And:
    case FindExpr::Kind::Or: {
      // A long chain nests to the left; its operands are taken from the
      // spine in a loop so that the chain's length costs no stack.
      std::vector<size_t> rights;
      size_t bottom = node;
      while (env.nodes[bottom].kind == expr.kind) {
        rights.push_back(env.nodes[bottom].right);
        bottom = env.nodes[bottom].left;
      }
      const bool is_and = expr.kind == FindExpr::Kind::And;
      bool value = evaluate(state, env, bottom, entry);
      for (auto it = rights.rbegin(); it != rights.rend() && value == is_and; ++it) {
        value = evaluate(state, env, *it, entry);
      }
      return value;
    }
    case FindExpr::Kind::Test:
      return test_holds(expr.test, entry, state);
    case FindExpr::Kind::Action:
      return run_action(state, env, expr.action, entry);
  }
  return false;
}

void flush_batch(FindWalk& state, const WalkEnv& env, size_t index) {
  FindExecBatch& batch = state.batches[index];
  if (batch.paths.empty()) return;
  std::vector<std::string> words = batch.words;
  for (std::string& path : batch.paths) words.push_back(std::move(path));
  batch.paths.clear();
  const std::optional<std::string> directory = std::exchange(batch.directory, std::nullopt);
  if (run_command(state, env, words, directory) != 0) state.error = true;
}

void walk(FindWalk& state, const WalkEnv& env, const std::string& display, uint64_t depth) {
  if (state.quit) return;
  if (depth > k_max_walk_depth) {
    state.errors.push_back("find: " + quoted_path(display) + ": directory nesting exceeds " +
                           std::to_string(k_max_walk_depth));
    state.error = true;
    return;
  }
  FindEntry entry;
  entry.display = display;
  entry.absolute = computer::normalize_path(env.machine.cwd, display);
  entry.depth = depth;
  auto meta = env.machine.vfs.metadata(entry.absolute, false);
  if (!meta) {
    record(state, display, meta.error());
    return;
  }
  entry.meta = std::move(*meta);
  const bool in_range = state.mindepth <= depth && depth <= state.maxdepth;
  if (in_range && !state.depth_first) {
    state.prune = false;
    evaluate(state, env, env.root, entry);
  }
  if (entry.meta.is_dir && !state.quit && depth < state.maxdepth &&
      (state.depth_first || !in_range || !state.prune)) {
    auto allowed =
        env.machine.vfs.check_access(entry.absolute, env.machine.user, true, false, true);
    auto names =
        allowed
            ? env.machine.vfs.read_dir(entry.absolute)
            : decltype(env.machine.vfs.read_dir(entry.absolute))(std::unexpected(allowed.error()));
    if (!names) {
      record(state, display, names.error());
    } else {
      std::string base = display;
      while (base.ends_with('/')) base.pop_back();
      base += '/';
      for (const std::string& name : *names) {
        walk(state, env, base + name, depth + 1);
        if (state.quit) break;
      }
    }
  }
  if (in_range && state.depth_first && !state.quit) {
    state.prune = false;
    evaluate(state, env, env.root, entry);
  }
}

}  // namespace zl::find
