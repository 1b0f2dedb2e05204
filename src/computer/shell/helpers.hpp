#pragma once
// Small tests, searches, orders and text makers that the command runner and
// several tools share, so that each question has one answer everywhere. All
// of them only read what they are handed and cannot fail: a search that
// finds nothing answers nothing, and the caller decides what follows.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.hpp"
#include "computer/computer.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

// --- argument and option tests ------------------------------------------------

// Whether some word is exactly "-f" or "--fail". Clusters ("-sf") and valued
// forms ("--fail=1") do not count; a word counts wherever it stands, even as
// the value of another option.
bool has_fail_option(std::span<const std::string> words);
// Whether some word is exactly "-V" or "--version" ("-v" does not count).
bool has_version_option(std::span<const std::string> words);
// Whether some character of `letters` is the letter of a parsed option; false
// for empty letters or no options.
bool any_option_of(std::string_view letters, const ParsedOptions& parsed);
// Whether some character is not an ASCII capital letter (not a digit); false
// for the empty text. Any non-ASCII character counts as one that is not.
bool has_non_capital_letter(std::string_view text);
bool has_non_digit(std::string_view text);

// --- searches -----------------------------------------------------------------

// The first candidate, in order, that resolves with symbolic links followed;
// nothing when none does. Whether it is a file that may run is the caller's
// next question.
std::optional<std::string> first_existing_path(const computer::Vfs& vfs,
                                               std::vector<std::string> candidates);
// The first record whose command is exactly `command` and which is live
// (running, sleeping or stopped); nullptr when none is. The pointer is into
// `records`.
const computer::Process* find_live_process(std::span<const computer::Process> records,
                                           std::string_view command);

// --- text makers ---------------------------------------------------------------

// One line per record: its pid, or with the option "l" its pid, a space and
// its program name.
std::string pgrep_lines(std::span<const computer::Process> records, const ParsedOptions& parsed);
// "NAME=VALUE" lines in name order, written as they are.
std::string env_lines(const std::map<std::string, std::string>& env);
// "NAME VERSION" lines in name order.
std::string package_lines(const std::map<std::string, std::string>& installed);

// --- process order -------------------------------------------------------------

// Whether process a stands before process b under the sort keys (first key
// first): by each key's value, ascending or descending, and when every key
// ties, by the lower pid. Since pids are unique this is a strict total order.
bool process_sort_less(std::span<const ProcessSortKey> keys, const computer::Computer& machine,
                       uint64_t now, const computer::Process& a, const computer::Process& b);
// The same order on key values computed beforehand (one per key, in key
// order), for sorts that should not compute them once per comparison.
bool process_sort_values_less(std::span<const ProcessSortKey> keys,
                              std::span<const ProcessOrderKey> a, uint64_t a_pid,
                              std::span<const ProcessOrderKey> b, uint64_t b_pid);

}  // namespace zl::shell

namespace zl::textutils {

// tr's delete mode: keeps exactly the characters whose membership in the set
// (`contains`, true or false) equals `complement`, unchanged and in order.
// Without the complement the set's characters go; with it all others go. An
// ill-formed byte reads as U+FFFD and is kept or dropped as that character.
// The set is asked one character at a time, so a set of huge ranges never
// has to be listed.
template <class Contains>
std::string tr_delete(std::string_view text, const Contains& contains, bool complement) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    if (static_cast<bool>(contains(c.code)) == complement) out.append(text.substr(i, c.length));
    i += c.length;
  }
  return out;
}

}  // namespace zl::textutils
