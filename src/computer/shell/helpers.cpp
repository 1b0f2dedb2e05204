#include "computer/shell/helpers.hpp"

#include <algorithm>

namespace zl::shell {

namespace {

bool any_word(std::span<const std::string> words, std::string_view one, std::string_view other) {
  return std::ranges::any_of(words, [&](const std::string& w) { return w == one || w == other; });
}

// Byte by byte is enough: every byte of a multi-byte UTF-8 character (and
// every ill-formed byte) lies outside ASCII, so it is outside the range too.
bool has_byte_outside(std::string_view text, char lo, char hi) {
  return std::ranges::any_of(text, [lo, hi](char c) { return c < lo || c > hi; });
}

// -1, 0 or 1 as a's value is smaller than, equal to or greater than b's: the
// numbers first, then the texts byte by byte.
int compare_values(const ProcessOrderKey& a, const ProcessOrderKey& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  const int text = a.text.compare(b.text);
  return text < 0 ? -1 : text > 0 ? 1 : 0;
}

std::string pair_lines(const std::map<std::string, std::string>& map, char separator) {
  std::string out;
  for (const auto& [key, value] : map) {
    out.append(key);
    out += separator;
    out.append(value);
    out += '\n';
  }
  return out;
}

}  // namespace

bool has_fail_option(std::span<const std::string> words) { return any_word(words, "-f", "--fail"); }

bool has_version_option(std::span<const std::string> words) {
  return any_word(words, "-V", "--version");
}

bool any_option_of(std::string_view letters, const ParsedOptions& parsed) {
  for (size_t i = 0; i < letters.size();) {
    const Utf8Char c = utf8_char_at(letters, i);
    if (parsed.has(c.code)) return true;
    i += c.length;
  }
  return false;
}

bool has_non_capital_letter(std::string_view text) { return has_byte_outside(text, 'A', 'Z'); }

bool has_non_digit(std::string_view text) { return has_byte_outside(text, '0', '9'); }

std::optional<std::string> first_existing_path(const computer::Vfs& vfs,
                                               std::vector<std::string> candidates) {
  for (std::string& candidate : candidates) {
    // Only whether it resolves matters; why it does not is no one's concern.
    if (vfs.resolve(candidate, true)) return std::move(candidate);
  }
  return std::nullopt;
}

const computer::Process* find_live_process(std::span<const computer::Process> records,
                                           std::string_view command) {
  for (const computer::Process& process : records) {
    if (process.command == command && process.state.alive()) return &process;
  }
  return nullptr;
}

std::string pgrep_lines(std::span<const computer::Process> records, const ParsedOptions& parsed) {
  const bool long_form = parsed.has(U'l');
  std::string out;
  for (const computer::Process& process : records) {
    out += decimal(process.pid);
    if (long_form) out.append(" ").append(program_name(process.command));
    out += '\n';
  }
  return out;
}

std::string env_lines(const std::map<std::string, std::string>& env) {
  return pair_lines(env, '=');
}

std::string package_lines(const std::map<std::string, std::string>& installed) {
  return pair_lines(installed, ' ');
}

bool process_sort_values_less(std::span<const ProcessSortKey> keys,
                              std::span<const ProcessOrderKey> a, uint64_t a_pid,
                              std::span<const ProcessOrderKey> b, uint64_t b_pid) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const int order = compare_values(a[i], b[i]);
    if (order != 0) return keys[i].descending ? order > 0 : order < 0;
  }
  return a_pid < b_pid;
}

bool process_sort_less(std::span<const ProcessSortKey> keys, const computer::Computer& machine,
                       uint64_t now, const computer::Process& a, const computer::Process& b) {
  const ProcessFacts facts = process_facts(machine, now);
  std::vector<ProcessOrderKey> va;
  std::vector<ProcessOrderKey> vb;
  va.reserve(keys.size());
  vb.reserve(keys.size());
  for (const ProcessSortKey& key : keys) {
    va.push_back(ps_sort_key(key.key, a, facts));
    vb.push_back(ps_sort_key(key.key, b, facts));
  }
  return process_sort_values_less(keys, va, a.pid, vb, b.pid);
}

}  // namespace zl::shell
