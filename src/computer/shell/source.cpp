// The positional parameters, which live in the machine's environment under
// "0", "1", ... and "#", and the source builtin that runs a script file
// inside the current line with its own parameters.

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/syntax.hpp"

namespace zl::shell {

namespace {

// "#" or a non-empty run of ASCII digits.
bool is_positional_key(std::string_view key) {
  if (key == "#") return true;
  if (key.empty()) return false;
  for (const char c : key) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An unsigned decimal with an optional "+"; anything else, or overflow, is 0.
uint64_t read_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Removes every positional key. They all sort together: "#" alone, and the
// digit names between "0" and ":" (the byte after "9").
SavedPositionals take_positionals(std::map<std::string, std::string>& env) {
  SavedPositionals removed;
  if (const auto hash = env.find("#"); hash != env.end()) {
    removed.emplace_back(hash->first, std::move(hash->second));
    env.erase(hash);
  }
  auto it = env.lower_bound("0");
  while (it != env.end() && it->first < ":") {
    if (is_positional_key(it->first)) {
      removed.emplace_back(it->first, std::move(it->second));
      it = env.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace

uint64_t positional_count(const computer::Computer& machine) {
  const auto hash = machine.env.find("#");
  return hash == machine.env.end() ? 0 : read_count(hash->second);
}

std::pair<uint64_t, std::string> positional_params(const computer::Computer& machine) {
  const uint64_t count = positional_count(machine);
  std::string joined;
  if (count == 0) return {0, std::move(joined)};
  bool first = true;
  for (const std::string& value : positional_values(machine, 1, count)) {
    if (!first) joined += ' ';
    joined += value;
    first = false;
  }
  return {count, std::move(joined)};
}

SavedPositionals set_positional_params(computer::Computer& machine,
                                       std::span<const std::string> texts) {
  SavedPositionals saved = take_positionals(machine.env);
  for (size_t i = 0; i < texts.size(); ++i) machine.env[std::to_string(i)] = texts[i];
  machine.env["#"] = std::to_string(texts.empty() ? 0 : texts.size() - 1);
  return saved;
}

void restore_positional_params(computer::Computer& machine, const SavedPositionals& saved) {
  take_positionals(machine.env);
  for (const auto& [key, value] : saved) machine.env[key] = value;
}

ExecResult run_source(const RunEnv& env, std::span<const std::string> args) {
  const std::string& name = args[0];
  if (args.size() < 2) return builtin_error(name + ": missing file\n", 2);
  if (env.depth >= k_max_nesting) {
    return builtin_error("shell: execution nesting exceeds 32\n", 2);
  }
  computer::Computer& machine = env.machine;
  const std::string path = computer::normalize_path(machine.cwd, args[1]);
  auto access = machine.vfs.check_access(path, machine.user, true, false, false);
  if (!access) return builtin_error(name + ": " + access.error().display() + "\n", 1);
  const auto bytes = machine.vfs.read_file(path);
  if (!bytes) return builtin_error(name + ": " + bytes.error().display() + "\n", 1);
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!is_utf8(text)) return builtin_error(name + ": file is not UTF-8\n", 2);

  auto tokens = tokenize(text, is_winshell(machine));
  if (!tokens) return builtin_error(name + ": " + tokens.error() + "\n", 2);
  auto nodes = parse_owned(std::move(*tokens));
  if (!nodes) return builtin_error(name + ": " + nodes.error() + "\n", 2);

  const SavedPositionals saved = set_positional_params(machine, args.subspan(1));
  ShellContext& context = env.context;
  ExecResult out;
  ++context.call_depth;
  const RunEnv inner{machine, context, env.now, env.host, env.depth + 1};
  uint32_t status = execute_list(inner, *nodes, out, 0);
  --context.call_depth;
  if (const auto* returned = std::get_if<ControlFlow::Return>(&context.control.value)) {
    status = returned->status;
    context.control.value = ControlFlow::None{};
  }
  restore_positional_params(machine, saved);
  out.exit_code = static_cast<int32_t>(status);
  return out;
}

}  // namespace zl::shell
