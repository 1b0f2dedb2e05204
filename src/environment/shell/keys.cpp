#include "environment/shell/keys.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <variant>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/shell/targets.hpp"

namespace zl::environment::shell {

namespace {

// Length of the UTF-8 character that starts at `at`; a stray byte counts alone.
size_t character_length(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, two bytes C2 80..C2 9F).
bool is_control(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  if (character.size() == 2 && lead == 0xC2) {
    const auto next = static_cast<unsigned char>(character[1]);
    return next >= 0x80 && next <= 0x9F;
  }
  return false;
}

std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool search_active(const applications::DesktopState& desktop) {
  return desktop.launcher_open || (desktop.panel && *desktop.panel == "search");
}

bool phone_desktop(const ActionContext& ctx) {
  const auto family = desktop::desktop_theme(ctx);
  return family && applications::is_mobile(*family);
}

void close_search(applications::DesktopState& desktop) {
  desktop.panel.reset();
  desktop.launcher_open = false;
  desktop.search.clear();
}

}  // namespace

void append_search_text(std::string& query, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = character_length(text, at);
    const std::string_view character = text.substr(at, length);
    at += length;
    if (is_control(character)) continue;
    if (query.size() + character.size() > k_search_limit) return;
    query += character;
  }
}

void erase_last_character(std::string& query) {
  if (query.empty()) return;
  size_t at = query.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(query[at]) & 0xC0) == 0x80) --at;
  // A run of continuation bytes with no lead byte before it goes one byte at a time.
  if (character_length(query, at) != query.size() - at) at = query.size() - 1;
  query.erase(at);
}

std::optional<size_t> launcher_match(const std::vector<desktop::LauncherEntry>& entries,
                                     std::string_view query) {
  const std::string needle = lower(query);
  for (size_t i = 0; i < entries.size(); ++i) {
    const desktop::LauncherEntry& entry = entries[i];
    if (lower(entry.label).find(needle) != std::string::npos ||
        lower(entry.id).find(needle) != std::string::npos)
      return i;
    for (const std::string& keyword : entry.keywords) {
      if (lower(keyword).find(needle) != std::string::npos) return i;
    }
  }
  return std::nullopt;
}

Result<bool> shell_text_input(const ActionContext& ctx, std::string_view text) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (search_active(ms->desktop)) {
    append_search_text(ms->desktop.search, text);
    return true;
  }
  if (!phone_desktop(ctx)) return false;
  ZL_TRY(environment::find_session(ctx.world, ctx.session));
  const applications::DesktopState& desktop = ms->desktop;
  if (desktop.panel) return true;
  // A phone swallows text when nothing on screen takes typing: a native
  // application window in front with no text field focused.
  if (ms->active_app || ms->address_focused || ms->browser_visible || !desktop.focused)
    return false;
  const auto window = desktop.windows.find(*desktop.focused);
  if (window == desktop.windows.end()) return false;
  const auto* native = std::get_if<applications::NativeApp>(&window->second.state);
  return native != nullptr && !native->focused_field(true);
}

Result<bool> shell_key_input(const ActionContext& ctx, std::string_view key) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (key == "Escape" && (ms->desktop.panel || ms->desktop.launcher_open)) {
    close_search(ms->desktop);
    return true;
  }
  if (search_active(ms->desktop)) {
    if (key == "Enter") {
      const std::vector<desktop::LauncherEntry> entries = desktop::launcher_entries(ctx);
      const std::optional<size_t> match = launcher_match(entries, ms->desktop.search);
      if (!match) return true;
      ZL_TRY(activate_shell_target(ctx, "shell:launch:" + entries[*match].id));
      // The launch may have replaced the session table; look the machine up again.
      ms = ZL_TRY(ctx.machine_session());
      close_search(ms->desktop);
      return true;
    }
    if (key == "Backspace") erase_last_character(ms->desktop.search);
    return true;
  }
  if (!phone_desktop(ctx)) return false;
  ZL_TRY(environment::find_session(ctx.world, ctx.session));
  return ms->desktop.panel.has_value();
}

}  // namespace zl::environment::shell
