#pragma once
// The desktop shell's own keyboard handling, offered every key and typed
// text before the focused window: the launcher search (typing, Backspace,
// Enter launches the first match, Escape closes), and on phone desktops the
// input that has nowhere else to go.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace zl::environment {
struct EnvironmentWorld;
}

namespace zl::desktop_extensions {

// Longest launcher search query, in bytes.
inline constexpr size_t k_search_limit = 1024;

// One application the launcher shows and searches.
struct LauncherEntry {
  std::string id;
  std::string label;
  std::vector<std::string> keywords;
  bool operator==(const LauncherEntry&) const = default;
};

// Extra search words of the built-in applications; empty for other ids.
std::vector<std::string> launcher_keywords(std::string_view id);

// The launchable applications of the machine's catalogue, in catalogue order.
std::vector<LauncherEntry> launcher_entries(const environment::EnvironmentWorld& world,
                                            std::string_view session, std::string_view machine);

// Appends typed text to the query: control characters are skipped, and the
// first character that would take the query past the limit ends the typing.
void append_search_text(std::string& query, std::string_view text);
// Removes the query's last UTF-8 character, if any.
void erase_last_character(std::string& query);
// The first entry whose label, id or a keyword contains the query, all
// lower-cased; the empty query matches the first entry.
std::optional<size_t> launcher_match(const std::vector<LauncherEntry>& entries,
                                     std::string_view query);

// Typed text: whether the shell consumed it.
Result<bool> shell_text_input(environment::EnvironmentWorld& world, std::string_view session,
                              std::string_view machine, std::string_view text);
// A key chord: whether the shell consumed it.
Result<bool> shell_key_input(environment::EnvironmentWorld& world, std::string_view session,
                             std::string_view machine, std::string_view actor,
                             std::string_view key);

}  // namespace zl::desktop_extensions
