// The dollar forms inside one quoted or bare piece of a word: parameters,
// command substitution and arithmetic, plus the backslash escapes that
// survive inside double quotes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/shell/runner.hpp"

namespace zl::shell {
namespace {

const std::string* env_value(const computer::Computer& machine, std::string_view name) {
  const auto it = machine.env.find(std::string(name));
  return it == machine.env.end() ? nullptr : &it->second;
}

void append_value(std::string& out, const std::string* value) {
  if (value) out += *value;
}

// Length of a parameter name at byte `i`: letters, numbers, "_" and ":",
// except that a ":" right before "-", "+", "=" or "?" ends the name (it
// starts a modifier such as ":-").
size_t name_length(std::string_view text, size_t i) {
  const size_t start = i;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ':') {
      if (i + 1 < text.size() &&
          std::string_view("-+=?").find(text[i + 1]) != std::string_view::npos) {
        break;
      }
      ++i;
      continue;
    }
    const size_t run = detail::word_run(text, i);
    if (run == 0) break;
    i += run;
  }
  return i - start;
}

// Expands the "$" form at byte `dollar` onto `out`; answers where the text
// continues.
size_t expand_one(std::string_view text, size_t dollar, const computer::Computer& machine,
                  uint32_t last_status, std::string& out) {
  const size_t n = text.size();
  size_t j = dollar + 1;
  const bool braced = j < n && text[j] == '{';
  if (braced) {
    ++j;
    if (j >= n) {
      out += '$';
      return n;
    }
    if (text[j] == '}') {
      out += '$';
      return j + 1;
    }
  }
  if (j >= n) {
    out += '$';
    return n;
  }
  // One "}" right after the name or special character closes a braced form.
  const auto close = [&](size_t k) { return braced && k < n && text[k] == '}' ? k + 1 : k; };
  const char c = text[j];
  if (braced && c == '#') {
    const size_t length = detail::word_run(text, j + 1);
    if (length > 0) {
      const std::string* value = env_value(machine, text.substr(j + 1, length));
      out += std::to_string(value ? detail::count_chars(*value) : 0);
      return close(j + 1 + length);
    }
  }
  switch (c) {
    case '?':
      out += std::to_string(last_status);
      return close(j + 1);
    case '#':
      out += std::to_string(positional_params(machine).first);
      return close(j + 1);
    case '*':
    case '@':
      out += positional_params(machine).second;
      return close(j + 1);
    default:
      break;
  }
  const size_t length = name_length(text, j);
  if (length == 0) {
    out += '$';
    return j;
  }
  std::string_view name = text.substr(j, length);
  if (name.size() > 3 && name.starts_with("env:")) name.remove_prefix(4);
  const std::string* value = env_value(machine, name);
  size_t k = j + length;
  if (braced && text.substr(k).starts_with(":-")) {
    const size_t end = text.find('}', k + 2);
    const std::string_view fallback =
        text.substr(k + 2, end == std::string_view::npos ? std::string_view::npos : end - k - 2);
    if (value && !value->empty()) {
      out += *value;
    } else {
      out += fallback;
    }
    return end == std::string_view::npos ? n : end + 1;
  }
  append_value(out, value);
  return close(k);
}

void append_parameters(std::string& out, std::string_view text, const computer::Computer& machine,
                       uint32_t last_status) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t dollar = text.find('$', i);
    if (dollar == std::string_view::npos) {
      out += text.substr(i);
      return;
    }
    out += text.substr(i, dollar - i);
    i = expand_one(text, dollar, machine, last_status, out);
  }
}

// Byte index just past the ")" that closes the "(" at byte `open`.
std::expected<size_t, std::string> substitution_end(std::string_view text, size_t open) {
  std::vector<char32_t> chars;
  std::vector<size_t> offsets;  // byte offset of each character, and the end
  for (size_t i = open; i < text.size();) {
    const detail::Utf8Char ch = detail::utf8_at(text, i);
    chars.push_back(ch.code);
    offsets.push_back(i);
    i += ch.length;
  }
  offsets.push_back(text.size());
  const size_t end = ZL_TRY(scan_substitution(chars, 1));
  return offsets[end];
}

void substitute_command(std::string_view command, const ExpandEnv& env, std::string& out) {
  computer::Computer& machine = env.machine;
  // Whatever the command does to variables and the working directory stays
  // inside it; its file-system changes remain.
  std::map<std::string, std::string> saved_env = machine.env;
  std::string saved_cwd = machine.cwd;
  ExecResult result =
      run_command_line(machine, command, env.now, env.host, env.depth + 1, std::nullopt);
  machine.env = std::move(saved_env);
  machine.cwd = std::move(saved_cwd);
  std::string_view text = result.stdout;
  while (text.ends_with('\n')) text.remove_suffix(1);
  out += text;
}

}  // namespace

std::string expand_parameters(std::string_view text, const computer::Computer& machine,
                              uint32_t last_status) {
  std::string out;
  out.reserve(text.size());
  append_parameters(out, text, machine, last_status);
  return out;
}

std::expected<void, std::string> detail::append_dollars(std::string& out, std::string_view text,
                                                        const ExpandEnv& env) {
  const size_t n = text.size();
  size_t run = 0;  // start of the pending plain run
  // A word may repeat a large variable many times (or double one in a loop):
  // stop as soon as the text passes what one command may hold.
  const auto flush = [&](size_t end) -> std::expected<void, std::string> {
    if (end > run)
      append_parameters(out, text.substr(run, end - run), env.machine, env.last_status);
    if (out.size() > k_max_command_output) return std::unexpected(std::string(k_expansion_too_large));
    return {};
  };
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '$' && i + 1 < n && text[i + 1] == '(') {
      ZL_TRY(flush(i));
      const size_t end = ZL_TRY(substitution_end(text, i + 1));
      const std::string_view inner = text.substr(i + 2, end - 1 - (i + 2));
      if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')') {
        const int64_t value =
            ZL_TRY(eval_arithmetic(inner.substr(1, inner.size() - 2), env.machine));
        out += std::to_string(value);
      } else {
        substitute_command(inner, env, out);
      }
      i = run = end;
      if (out.size() > k_max_command_output) return std::unexpected(std::string(k_expansion_too_large));
      continue;
    }
    if (c == '\\' && i + 1 < n &&
        (text[i + 1] == '"' || text[i + 1] == '$' || text[i + 1] == '\\')) {
      ZL_TRY(flush(i));
      out += text[i + 1];
      i = run = i + 2;
      continue;
    }
    ++i;
  }
  return flush(n);
}

std::expected<std::string, std::string> expand_dollars(std::string_view text,
                                                       const ExpandEnv& env) {
  std::string out;
  out.reserve(text.size());
  ZL_TRY(detail::append_dollars(out, text, env));
  return out;
}

}  // namespace zl::shell
