#include "computer/shell.hpp"

#include <utility>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "computer/path.hpp"

namespace zl::shell {

namespace {

ExecResult refusal(std::string stderr_text) {
  ExecResult r;
  r.stderr = std::move(stderr_text);
  r.exit_code = 2;
  return r;
}

// Words with the quoting a user types most: '...' literal, "..." in which a
// backslash escapes one of the four characters " \ $ `, and a backslash
// outside quotes. An empty quoted word still counts.
std::expected<std::vector<std::string>, std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) words.push_back(std::exchange(word, {}));
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::unexpected("unterminated single quote");
      word.append(line.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '"') {
      size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '\\' && j + 1 < line.size() &&
            std::string_view("\"\\$`").find(line[j + 1]) != std::string_view::npos) {
          ++j;
        }
        word.push_back(line[j]);
      }
      if (j >= line.size()) return std::unexpected("unterminated double quote");
      i = j;
    } else if (c == '\\' && i + 1 < line.size()) {
      word.push_back(line[++i]);
    } else {
      word.push_back(c);
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

struct Outcome {
  std::string out;
  std::string err;
  int32_t status = 0;
};

Outcome failed(std::string_view tool, std::string_view message) {
  return Outcome{"", std::string(tool) + ": " + std::string(message) + "\n", 1};
}

struct Command {
  computer::Computer& machine;
  const std::vector<std::string>& args;  // without the command name
  uint64_t now;
  const std::optional<std::string>& stdin;

  std::string absolute(std::string_view path) const {
    return computer::normalize_path(machine.cwd, path);
  }
  computer::Vfs& vfs() const { return machine.vfs; }
  const std::string& user() const { return machine.user; }
};

Outcome run_echo(const Command& c) {
  std::string out;
  for (size_t i = 0; i < c.args.size(); ++i) {
    if (i > 0) out += ' ';
    out += c.args[i];
  }
  return Outcome{out + "\n", "", 0};
}

Outcome run_cd(const Command& c) {
  std::string target;
  if (c.args.empty()) {
    const auto home = c.machine.env.find("HOME");
    target = home != c.machine.env.end() ? home->second : "/home/" + c.user();
  } else {
    target = c.args[0];
  }
  const std::string path = c.absolute(target);
  const auto meta = c.vfs().metadata(path, true);
  if (!meta) return failed("cd", meta.error().display());
  if (!meta->is_dir) return failed("cd", "not a directory: " + target);
  if (auto ok = c.vfs().check_access(path, c.user(), false, false, true); !ok) {
    return failed("cd", ok.error().display());
  }
  c.machine.cwd = path;
  return {};
}

Outcome run_cat(const Command& c) {
  Outcome result;
  if (c.args.empty()) {
    result.out = c.stdin.value_or("");
    return result;
  }
  for (const std::string& arg : c.args) {
    const std::string path = c.absolute(arg);
    const auto bytes = c.vfs().read_file_checked(path, c.user());
    if (!bytes) {
      result.err += "cat: " + bytes.error().display() + "\n";
      result.status = 1;
      continue;
    }
    // Tools show file bytes as text: ill-formed UTF-8 becomes U+FFFD, so
    // binary content never reaches journals and results as broken text.
    result.out += utf8_lossy(std::span<const uint8_t>(bytes->data(), bytes->size()));
  }
  return result;
}

Outcome run_ls(const Command& c) {
  Outcome result;
  const std::vector<std::string> operands = c.args.empty() ? std::vector<std::string>{"."} : c.args;
  for (const std::string& arg : operands) {
    const std::string path = c.absolute(arg);
    const auto meta = c.vfs().metadata(path, true);
    if (!meta) {
      result.err += "ls: " + meta.error().display() + "\n";
      result.status = 1;
      continue;
    }
    if (!meta->is_dir) {
      result.out += arg + "\n";
      continue;
    }
    const auto names = c.vfs().read_dir_checked(path, c.user());
    if (!names) {
      result.err += "ls: " + names.error().display() + "\n";
      result.status = 1;
      continue;
    }
    if (operands.size() > 1) result.out += arg + ":\n";
    for (const std::string& name : *names) {
      if (!name.starts_with('.')) result.out += name + "\n";
    }
  }
  return result;
}

Outcome run_mkdir(const Command& c) {
  Outcome result;
  bool parents = false;
  std::vector<std::string> operands;
  for (const std::string& arg : c.args) {
    if (arg == "-p") {
      parents = true;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) return Outcome{"", "mkdir: missing operand\n", 1};
  for (const std::string& arg : operands) {
    const std::string path = c.absolute(arg);
    if (!parents) {
      if (c.vfs().metadata(path, false)) {
        result.err += "mkdir: already exists: " + arg + "\n";
        result.status = 1;
        continue;
      }
      const std::string parent = path.substr(0, path.rfind('/'));
      const auto up = c.vfs().metadata(parent.empty() ? "/" : parent, true);
      if (!up || !up->is_dir) {
        result.err += "mkdir: not found: " + arg + "\n";
        result.status = 1;
        continue;
      }
    }
    if (auto made = c.vfs().create_dir_all(path, c.user(), c.now); !made) {
      result.err += "mkdir: " + made.error().display() + "\n";
      result.status = 1;
    }
  }
  return result;
}

Outcome run_touch(const Command& c) {
  Outcome result;
  if (c.args.empty()) return Outcome{"", "touch: missing operand\n", 1};
  for (const std::string& arg : c.args) {
    const std::string path = c.absolute(arg);
    if (c.vfs().exists(path)) continue;  // time stamps stay as they are in this shell
    if (auto made = c.vfs().write_file(path, {}, c.user(), c.now); !made) {
      result.err += "touch: " + made.error().display() + "\n";
      result.status = 1;
    }
  }
  return result;
}

constexpr std::string_view k_builtins[] = {"cat",   "cd",  "echo",  "false", "ls",
                                           "mkdir", "pwd", "touch", "true"};

Outcome run_words(computer::Computer& machine, const std::vector<std::string>& words, uint64_t now,
                  const std::optional<std::string>& stdin) {
  if (words.empty()) return {};
  const std::string& name = words[0];
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const Command c{machine, args, now, stdin};
  if (name == "echo") return run_echo(c);
  if (name == "pwd") return Outcome{machine.cwd + "\n", "", 0};
  if (name == "cd") return run_cd(c);
  if (name == "cat") return run_cat(c);
  if (name == "ls") return run_ls(c);
  if (name == "true") return {};
  if (name == "false") return Outcome{"", "", 1};
  if (name == "mkdir") return run_mkdir(c);
  if (name == "touch") return run_touch(c);
  return Outcome{"", name + ": command not found\n", 127};
}

// The byte length of the UTF-8 sequence starting with `lead` (1 for a stray byte).
size_t char_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string_view next_char(std::string_view text, size_t at) {
  const size_t n = std::min(char_length(static_cast<unsigned char>(text[at])), text.size() - at);
  return text.substr(at, n);
}

// Matches a bracket expression starting after "[" against one character;
// answers the position after "]" or npos when the bracket is not closed.
size_t match_bracket(std::string_view pattern, size_t at, std::string_view ch, bool& matched) {
  bool negate = false;
  if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
    negate = true;
    ++at;
  }
  bool hit = false;
  bool first = true;
  while (at < pattern.size() && (first || pattern[at] != ']')) {
    first = false;
    if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
    const std::string_view lo = next_char(pattern, at);
    at += lo.size();
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      const std::string_view hi = next_char(pattern, at + 1);
      at += 1 + hi.size();
      if (lo <= ch && ch <= hi) hit = true;
    } else if (lo == ch) {
      hit = true;
    }
  }
  if (at >= pattern.size()) return std::string_view::npos;
  matched = hit != negate;
  return at + 1;
}

bool glob_from(std::string_view pattern, size_t p, std::string_view text, size_t t) {
  while (p < pattern.size()) {
    const char c = pattern[p];
    if (c == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (size_t at = t; at <= text.size();
           at += at < text.size() ? next_char(text, at).size() : 1) {
        if (glob_from(pattern, p, text, at)) return true;
      }
      return false;
    }
    if (t >= text.size()) return false;
    const std::string_view ch = next_char(text, t);
    if (c == '?') {
      ++p;
    } else if (c == '[') {
      bool matched = false;
      const size_t after = match_bracket(pattern, p + 1, ch, matched);
      if (after == std::string_view::npos) {
        // An unclosed "[" is an ordinary character.
        if (ch != "[") return false;
        ++p;
      } else {
        if (!matched) return false;
        p = after;
      }
    } else {
      if (c == '\\' && p + 1 < pattern.size()) ++p;
      const std::string_view want = next_char(pattern, p);
      if (want != ch) return false;
      p += want.size();
    }
    t += ch.size();
  }
  return t == text.size();
}

}  // namespace

ExecResult run_command_line(computer::Computer& machine, std::string_view line, uint64_t now,
                            KernelHost& host, uint32_t depth, std::optional<std::string> stdin) {
  if (depth > k_max_depth) return refusal("shell: execution nesting exceeds 32\n");
  if (line.size() > k_max_line_bytes) return refusal("shell: command exceeds 64 KiB limit\n");
  auto words = split_words(line);
  if (!words) return refusal("shell: " + words.error() + "\n");

  const uint64_t pid = machine.processes.spawn(1, machine.user, line, now, "pts/0");
  const Outcome outcome = run_words(machine, *words, now, stdin);
  // The line's process ends with its status; a refusal of the table leaves nothing to undo.
  (void)machine.processes.terminate(pid, outcome.status, now);
  host.process_exited(pid);

  ExecResult result;
  result.stdout = is_utf8(outcome.out) ? outcome.out : utf8_lossy(outcome.out);
  result.stderr = is_utf8(outcome.err) ? outcome.err : utf8_lossy(outcome.err);
  result.pid = pid;
  result.exit_code = outcome.status;
  return result;
}

bool find_in_path(const computer::Computer& machine, std::string_view program) {
  if (program.find('/') != std::string_view::npos) {
    return machine.vfs.exists(computer::normalize_path(machine.cwd, program));
  }
  const std::string lower = ascii_lower(program);
  for (std::string_view builtin : k_builtins) {
    if (lower == builtin) return true;
  }
  const auto path = machine.env.find("PATH");
  const std::string dirs = path != machine.env.end() ? path->second : "/bin:/usr/bin";
  const char separator = machine.dialect == "winshell" ? ';' : ':';
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(separator, start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = computer::normalize_path(
        machine.cwd, dirs.substr(start, end - start) + "/" + std::string(program));
    if (machine.vfs.exists(candidate)) return true;
    start = end + 1;
  }
  return false;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  return glob_from(pattern, 0, text, 0);
}

}  // namespace zl::shell
