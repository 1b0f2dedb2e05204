// getopts: one option letter per call. The place between calls is OPTIND
// (which scripts see and may reset) plus the offset inside an option group,
// kept in the running line's context.

#include "computer/shell/builtins.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/syntax.hpp"

namespace zl::shell {

namespace {

// OPTIND as an unsigned decimal with an optional "+"; anything unreadable,
// unset or 0 means the first argument.
uint64_t read_optind(const computer::Computer& machine) {
  const auto it = machine.env.find("OPTIND");
  if (it == machine.env.end()) return 1;
  std::string_view text = it->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 1;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 1;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 1;
    value = value * 10 + digit;
  }
  return value == 0 ? 1 : value;
}

// The characters of a text, each as its UTF-8 bytes.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = detail::utf8_at(text, i).length;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

struct Getopts {
  computer::Computer& machine;
  ShellContext& context;
  const std::string& name;

  void set(std::string_view value, uint64_t index, uint64_t offset) {
    machine.env[name] = std::string(value);
    set_optind(machine, context, index, offset);
  }
  void set_optarg(std::string_view value) { machine.env["OPTARG"] = std::string(value); }
  void clear_optarg() { machine.env.erase("OPTARG"); }
  ExecResult finish(uint64_t index) {
    set("?", index, 0);
    return builtin_error({}, 1);
  }
};

}  // namespace

ExecResult run_getopts(const RunEnv& env, std::span<const std::string> args) {
  if (args.size() < 3)
    return builtin_error("getopts: usage: getopts OPTSTRING NAME [ARG\u2026]\n", 2);
  const std::string& name = args[2];
  if (!is_name(name)) return builtin_error("getopts: `" + name + "` is not a valid name\n", 2);

  std::string_view list = args[1];
  const bool silent = list.starts_with(':');
  while (list.starts_with(':')) list.remove_prefix(1);
  const std::vector<std::string_view> letters = characters(list);

  std::vector<std::string> positionals;
  std::span<const std::string> arguments = args.subspan(3);
  if (args.size() == 3) {
    positionals = positional_values(env.machine, 1, positional_count(env.machine));
    arguments = positionals;
  }

  Getopts g{env.machine, env.context, name};
  uint64_t i = read_optind(env.machine);
  if (i != env.context.getopts_index) env.context.getopts_offset = 0;
  for (;;) {
    if (i - 1 >= arguments.size()) return g.finish(i);
    const std::string& a = arguments[i - 1];
    if (a == "--") return g.finish(i + 1);
    if (!a.starts_with('-')) return g.finish(i);
    const std::vector<std::string_view> chars = characters(a);
    if (chars.size() < 2) return g.finish(i);

    const uint64_t p = env.context.getopts_offset == 0 ? 1 : env.context.getopts_offset;
    if (p >= chars.size()) {
      env.context.getopts_offset = 0;
      ++i;
      continue;
    }
    const std::string_view c = chars[p];
    const bool at_end = p + 1 >= chars.size();
    const uint64_t next_offset = at_end ? 0 : p + 1;
    const uint64_t next_index = at_end ? i + 1 : i;

    size_t found = letters.size();
    if (c != ":") {
      for (size_t k = 0; k < letters.size(); ++k) {
        if (letters[k] == c) {
          found = k;
          break;
        }
      }
    }
    if (found == letters.size()) {
      g.set("?", next_index, next_offset);
      if (silent) {
        g.set_optarg(c);
        return {};
      }
      g.clear_optarg();
      return builtin_error("getopts: illegal option -- " + std::string(c) + "\n", 0);
    }
    const bool takes_argument = found + 1 < letters.size() && letters[found + 1] == ":";
    if (!takes_argument) {
      g.set(c, next_index, next_offset);
      g.clear_optarg();
      return {};
    }
    if (!at_end) {
      // The rest of the group is the argument: "-cval".
      const size_t rest = static_cast<size_t>(c.data() + c.size() - a.data());
      g.set_optarg(std::string_view(a).substr(rest));
      g.set(c, i + 1, 0);
      return {};
    }
    if (i < arguments.size()) {
      g.set_optarg(arguments[i]);
      g.set(c, i + 2, 0);
      return {};
    }
    if (silent) {
      g.set(":", i + 1, 0);
      g.set_optarg(c);
      return {};
    }
    g.set("?", i + 1, 0);
    g.clear_optarg();
    return builtin_error("getopts: option requires an argument -- " + std::string(c) + "\n", 0);
  }
}

}  // namespace zl::shell
