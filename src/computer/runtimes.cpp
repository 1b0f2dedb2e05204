#include "computer/runtimes.hpp"

#include <array>

#include "common/arith.hpp"
#include "common/ascii.hpp"
#include "computer/white_space.hpp"

namespace zl::runtimes {

namespace {

std::string_view after_last(std::string_view text, char c) {
  const size_t at = text.rfind(c);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

// Output up to and including the last line feed, and the unfinished rest.
std::pair<std::string, std::string> split_prompt(std::string_view out) {
  const size_t at = out.rfind('\n');
  if (at == std::string_view::npos) return {std::string(), std::string(out)};
  return {std::string(out.substr(0, at + 1)), std::string(out.substr(at + 1))};
}

std::string_view runtime_name(RuntimeKind kind) {
  return kind == RuntimeKind::Node ? "node" : "python3";
}

shell::ExecResult command_result(std::string out, std::string err, uint32_t status) {
  shell::ExecResult result;
  result.stdout = std::move(out);
  result.stderr = std::move(err);
  result.exit_code = static_cast<int32_t>(status);
  return result;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RuntimeTable& runtime_table() {
  static RuntimeTable table;
  return table;
}

std::optional<RuntimeKind> runtime_kind(std::string_view path) {
  std::string_view base = path;
  if (const size_t slash = path.rfind('/'); slash != std::string_view::npos) {
    const std::string_view dir = path.substr(0, slash + 1);
    if (dir != "/bin/" && dir != "/usr/bin/" && dir != "/usr/local/bin/") return std::nullopt;
    base = path.substr(slash + 1);
  }
  if (base == "python" || base == "python3" || base == "python3.12") return RuntimeKind::Python;
  if (base == "node" || base == "node24") return RuntimeKind::Node;
  return std::nullopt;
}

std::optional<RuntimeKind> shebang_runtime(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (text.find('\n') != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  if (!line.starts_with("#!")) return std::nullopt;
  const auto words = computer::split_white_space(line.substr(2));
  if (words.empty()) return std::nullopt;
  if (words[0].size() >= 4 && words[0].ends_with("/env")) {
    size_t next = 1;
    if (next < words.size() && words[next] == "-S") ++next;
    if (next >= words.size()) return std::nullopt;
    return runtime_kind(after_last(words[next], '/'));
  }
  return runtime_kind(words[0]);
}

std::vector<std::pair<std::string, std::string>> env_entries(const computer::Computer& machine) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : machine.env) {
    if (!name.empty() && (is_ascii_alpha(name[0]) || name[0] == '_')) out.emplace_back(name, value);
  }
  return out;
}

std::string journal_to_hex(const computer::Bytes& journal) {
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(journal.size() * 2);
  for (const uint8_t b : journal) {
    out += k_digits[b >> 4];
    out += k_digits[b & 15];
  }
  return out;
}

std::optional<computer::Bytes> journal_from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  computer::Bytes out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]);
    const int lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

RuntimeOutput launch(RuntimeKind kind, computer::Computer& machine, shell::KernelHost& kernel,
                     const RuntimeInvocation& invocation, uint64_t now, uint64_t level,
                     std::optional<computer::Bytes> recorded) {
  computer::ComputerHost host(machine, kernel, now);
  host.depth = level;
  const RuntimeTable& table = runtime_table();
  const RuntimeEntry entry = kind == RuntimeKind::Node ? table.node : table.python;

  RuntimeOutput output;
  if (entry == nullptr) {
    output.stderr = std::string(runtime_name(kind)) + ": command not found\n";
    output.status = 127;
  } else if (table.journal != nullptr) {
    std::unique_ptr<JournalLayer> journal =
        table.journal(host, recorded ? std::move(*recorded) : computer::Bytes{});
    output = entry(*journal, invocation, nullptr);
    output.journal = journal->finish();
  } else {
    output = entry(host, invocation, nullptr);
    output.journal.clear();
  }
  machine.script_time_us = saturating_add(machine.script_time_us, output.elapsed_us);
  return output;
}

shell::ExecResult start_runtime(RuntimeKind kind, computer::Computer& machine,
                                shell::KernelHost& kernel, std::vector<std::string> args,
                                computer::Bytes input, uint64_t now, uint64_t level) {
  RuntimeInvocation invocation;
  invocation.interactive = input.empty() && level == 0 && machine.interactive_terminal;
  invocation.args = args;
  invocation.env = env_entries(machine);
  invocation.input = std::move(input);
  invocation.eof = false;

  RuntimeOutput output = launch(kind, machine, kernel, invocation, now, level, std::nullopt);
  if (!output.waiting) {
    return command_result(std::move(output.stdout), std::move(output.stderr), output.status);
  }
  auto [shown_text, prompt] = split_prompt(output.stdout);
  computer::RuntimeSession session;
  session.runtime = std::string(runtime_name(kind));
  session.args = std::move(args);
  session.journal = journal_to_hex(output.journal);
  session.prompt = std::move(prompt);
  session.cwd = machine.cwd;
  session.shown = output.stdout.size();
  machine.session = std::move(session);
  return command_result(std::move(shown_text), std::move(output.stderr), 0);
}

shell::ExecResult run_session(computer::Computer& machine, std::string_view line, uint64_t now,
                              shell::KernelHost& kernel) {
  if (!machine.session) return shell::ExecResult{};
  const computer::RuntimeSession session = *machine.session;
  const RuntimeKind kind = session.runtime == "node" ? RuntimeKind::Node : RuntimeKind::Python;

  RuntimeInvocation invocation;
  invocation.args = session.args;
  invocation.env = env_entries(machine);
  invocation.interactive = true;
  std::string input = session.input;
  if (line == "\x04") {
    invocation.eof = true;
  } else {
    input += line;
    input += '\n';
  }
  invocation.input.assign(input.begin(), input.end());
  // A journal that does not decode is replayed as empty: the run goes live.
  computer::Bytes recorded = journal_from_hex(session.journal).value_or(computer::Bytes{});

  const std::string outer_cwd = machine.cwd;
  machine.cwd = session.cwd;
  RuntimeOutput output = launch(kind, machine, kernel, invocation, now, 0, std::move(recorded));
  const std::string run_cwd = machine.cwd;
  machine.cwd = outer_cwd;

  std::string fresh;
  const std::string& all = output.stdout;
  if (session.shown < all.size() &&
      (static_cast<uint8_t>(all[session.shown]) & 0xC0) != 0x80) {  // not inside a UTF-8 sequence
    fresh = all.substr(session.shown);
  }

  if (!output.waiting) {
    machine.session.reset();
    return command_result(std::move(fresh), std::move(output.stderr), output.status);
  }
  auto [shown_text, prompt] = split_prompt(fresh);
  computer::RuntimeSession next;
  next.runtime = session.runtime;
  next.args = session.args;
  next.input = std::move(input);
  next.journal = journal_to_hex(output.journal);
  next.shown = all.size();
  next.prompt = std::move(prompt);
  next.cwd = run_cwd;
  machine.session = std::move(next);
  return command_result(std::move(shown_text), std::move(output.stderr), 0);
}

}  // namespace zl::runtimes
