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
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/desktop/applications.hpp"

namespace zl::environment::shell {

// Longest launcher search query, in bytes.
inline constexpr size_t k_search_limit = 1024;

// Appends typed text to the query: control characters are skipped, and the
// first character that would take the query past the limit ends the typing.
void append_search_text(std::string& query, std::string_view text);
// Removes the query's last UTF-8 character, if any.
void erase_last_character(std::string& query);
// The first entry whose label, id or a keyword contains the query, all
// lower-cased; the empty query matches the first entry.
std::optional<size_t> launcher_match(const std::vector<desktop::LauncherEntry>& entries,
                                     std::string_view query);

// Typed text: whether the shell consumed it.
Result<bool> shell_text_input(const ActionContext& ctx, std::string_view text);
// A key chord: whether the shell consumed it.
Result<bool> shell_key_input(const ActionContext& ctx, std::string_view key);

}  // namespace zl::environment::shell
