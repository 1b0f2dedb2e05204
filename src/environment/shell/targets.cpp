#include "environment/shell/targets.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <limits>
#include <variant>

#include "computer/computer.hpp"
#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/shell/interactions.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::shell {

namespace {

using environment::ActionEnvelope;
using environment::EnvironmentWorld;
using environment::MachineSession;

bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// The characters of a text, or none when it is not valid UTF-8.
std::optional<std::vector<UChar32>> characters(std::string_view text) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    if (c < 0) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

void append_utf8(std::string& out, UChar32 c) {
  uint8_t buffer[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buffer, n, 4, c, error);
  if (!error) out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

bool is_letter(UChar32 c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c > 0xa9 && u_isUAlphabetic(c));
}

// The upper case a shifted key types: a-z to A-Z; other characters up to
// U+00B4 stay; beyond that the full upper-case mapping (up to three
// characters).
std::string shifted(UChar32 c) {
  std::string out;
  if (c >= 'a' && c <= 'z') {
    out.push_back(static_cast<char>(c - 'a' + 'A'));
    return out;
  }
  if (c <= 0xb4) {
    append_utf8(out, c);
    return out;
  }
  std::string utf8;
  append_utf8(utf8, c);
  const icu::UnicodeString upper =
      icu::UnicodeString::fromUTF8(utf8).toUpper(icu::Locale::getRoot());
  upper.toUTF8String(out);
  return out;
}

Result<Json> run_nested(const ActionContext& ctx, std::string family, std::string op,
                        Json payload) {
  const ActionEnvelope envelope{std::move(family), std::move(op), ctx.machine, std::move(payload)};
  return run_nested_action(ctx, envelope);
}

Result<Json> run_browser(const ActionContext& ctx, std::string op, Json payload) {
  const ActionEnvelope envelope{"browser.v1", std::move(op), ctx.machine, std::move(payload)};
  return desktop::browser_action(ctx, envelope);
}

Result<Json> type_text(const ActionContext& ctx, std::string text) {
  return run_nested(ctx, "keyboard.v1", "type", Json{{"text", std::move(text)}});
}

Result<Json> insert_text(const ActionContext& ctx, std::string_view text) {
  const auto chars = characters(text);
  bool valid = chars && !text.empty() && text.size() <= 256;
  if (valid)
    for (const UChar32 c : *chars) valid = valid && !is_control(c);
  if (!valid) return fail(ErrorCode::invalid, "insertable text must be one short line");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->desktop.close_app_menu();
  return type_text(ctx, std::string(text));
}

Result<Json> type_key(const ActionContext& ctx, std::string_view rest) {
  const auto chars = characters(rest);
  if (!chars || chars->size() != 1 || is_control(chars->front()))
    return fail(ErrorCode::invalid, "a key types exactly one character");
  const UChar32 c = chars->front();
  std::string text(rest);
  if (is_letter(c)) {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    applications::KeyboardState& keyboard = ms->desktop.keyboard;
    if (keyboard.shift != applications::Shift::off) text = shifted(c);
    if (keyboard.shift == applications::Shift::once) keyboard.shift = applications::Shift::off;
  }
  return type_text(ctx, std::move(text));
}

Result<Json> shift_key(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::Shift& shift = ms->desktop.keyboard.shift;
  using applications::Shift;
  shift = shift == Shift::off ? Shift::once : shift == Shift::once ? Shift::lock : Shift::off;
  return Json{{"shift", std::string(applications::to_string(shift))}};
}

Result<Json> keyboard_plane(const ActionContext& ctx, std::string_view name) {
  using applications::KeyPlane;
  std::optional<KeyPlane> plane;
  if (name == "letters")
    plane = KeyPlane::letters;
  else if (name == "numbers")
    plane = KeyPlane::numbers;
  else if (name == "symbols")
    plane = KeyPlane::symbols;
  if (!plane) return fail(ErrorCode::invalid, "unknown keyboard plane");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::KeyboardState& keyboard = ms->desktop.keyboard;
  keyboard.plane = *plane;
  if (*plane != KeyPlane::letters) keyboard.shift = applications::Shift::off;
  return Json{{"plane", std::string(name)}};
}

Result<Json> browser_tab(const ActionContext& ctx, std::string_view rest) {
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view verb = rest.substr(0, colon);
    if (verb == "close" || verb == "select") {
      const auto tab = parse_decimal(rest.substr(colon + 1), std::numeric_limits<uint64_t>::max());
      if (!tab) return fail(ErrorCode::invalid, "invalid tab");
      return run_browser(ctx, verb == "close" ? "close_tab" : "switch_tab", Json{{"tab", *tab}});
    }
  } else if (rest == "new") {
    return run_browser(ctx, "new_tab", Json::object());
  }
  return fail(ErrorCode::invalid, "unknown tab interaction");
}

// A window already showing the application: its `app_id`, or a built-in
// surface of that kind.
std::optional<uint64_t> window_showing(const applications::DesktopState& desktop,
                                       std::string_view id) {
  for (const auto& [window_id, window] : desktop.windows) {
    if (window.app_id == id) return window_id;
    if (!window.app_id.empty()) continue;
    const bool builtin =
        (id == "files" && std::holds_alternative<applications::Files>(window.state)) ||
        (id == "editor" && std::holds_alternative<applications::Editor>(window.state)) ||
        (id == "browser" && std::holds_alternative<applications::Browser>(window.state)) ||
        (id == "terminal" && std::holds_alternative<applications::Terminal>(window.state));
    if (builtin) return window_id;
  }
  return std::nullopt;
}

Result<void> require_installed(EnvironmentWorld& world, std::string_view machine,
                               std::string_view id) {
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(world.kernel, machine));
  if (!computer->has_app(id))
    return std::unexpected(SimError::with_reason(
        ErrorCode::not_found, "application is not installed", "application_not_installed"));
  return {};
}

Result<Json> launch(const ActionContext& ctx, std::string_view rest) {
  if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
    const std::string_view id = rest.substr(0, slash);
    ZL_TRY(require_installed(ctx.world, ctx.machine, id));
    return run_nested(
        ctx, "application.v1", "launch",
        Json{{"kind", std::string(id)}, {"argument", std::string(rest.substr(slash + 1))}});
  }
  const auto web = ZL_TRY(desktop::resolve_app_alias(ctx, rest));
  if (!web) ZL_TRY(require_installed(ctx.world, ctx.machine, rest));
  const auto found = [&]() -> std::optional<uint64_t> {
    const auto ms = ctx.machine_session();
    return ms ? window_showing((*ms)->desktop, rest) : std::nullopt;
  }();
  if (!found) return run_nested(ctx, "application.v1", "launch", Json{{"kind", std::string(rest)}});
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (auto focused = ms->desktop.focus_window(*found); !focused)
    return fail(ErrorCode::invalid, focused.error());
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json{{"window", *found}};
}

Result<Json> manage_window(const ActionContext& ctx, std::string_view target) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  applications::TextResult<> done;
  bool sync = false;
  if (target == "shell:home") {
    desktop.show_desktop();
    sync = true;
  } else if (target == "shell:close") {
    if (desktop.focused) done = desktop.close_window(*desktop.focused);
    sync = true;
  } else if (target == "shell:address") {
    if (ms->browser_visible) {
      ms->address_focused = true;
      if (desktop.focused) {
        const auto it = desktop.windows.find(*desktop.focused);
        if (it != desktop.windows.end())
          if (auto* shown = std::get_if<applications::Browser>(&it->second.state))
            shown->address.clear();
      }
    }
  } else if (target == "shell:launcher") {
    desktop.launcher_open = !desktop.launcher_open;
  } else if (target == "shell:maximize") {
    if (desktop.focused)
      done = desktop.move_window(*desktop.focused, applications::Rect{0, 28, 1024, 660});
  } else if (target == "shell:minimize") {
    if (desktop.focused) done = desktop.minimize_window(*desktop.focused);
    sync = true;
  } else if (target == "shell:switcher") {
    done = desktop.switch_to_previous_window();
    sync = true;
  } else {
    return std::unexpected(SimError::with_reason(ErrorCode::invalid, "unknown shell interaction",
                                                 "unknown_shell_target"));
  }
  if (!done) return fail(ErrorCode::invalid, done.error());
  if (sync) ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json(nullptr);
}

}  // namespace

Result<Json> activate_shell_target(const ActionContext& ctx, std::string_view target) {
  const environment::ActorSession* found =
      ZL_TRY(environment::find_session(ctx.world, ctx.session));
  if (!desktop::has_family(*found, "application.v1"))
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "application interaction is not permitted",
                                                 "application_family_required"));
  if (ShellOutcome outcome = shell_interaction(ctx, target)) return std::move(*outcome);

  const auto rest = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!target.starts_with(prefix)) return std::nullopt;
    return target.substr(prefix.size());
  };
  if (auto text = rest("shell:insert:")) return insert_text(ctx, *text);
  if (auto name = rest("shell:open:")) {
    const std::string next =
        *name == "trash" ? std::string("shell:trash") : "shell:launch:" + std::string(*name);
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    ms->desktop.desktop_selection.reset();
    return activate_shell_target(ctx, next);
  }
  if (auto app = rest("shell:launch:")) return launch(ctx, *app);
  if (target == "shell:key:Shift") return shift_key(ctx);
  if (auto plane = rest("shell:plane:")) return keyboard_plane(ctx, *plane);
  if (auto key = rest("shell:type:")) return type_key(ctx, *key);
  if (auto key = rest("shell:key:"))
    return run_nested(ctx, "keyboard.v1", "key", Json{{"key", std::string(*key)}});
  if (auto tab = rest("shell:tab:")) return browser_tab(ctx, *tab);
  if (target == "shell:back" || target == "shell:reload" || target == "shell:forward") {
    const environment::ActorSession* again =
        ZL_TRY(environment::find_session(ctx.world, ctx.session));
    if (!desktop::has_family(*again, "browser.v1"))
      return fail(ErrorCode::denied, "browser action is not permitted");
    return run_browser(ctx, std::string(target.substr(6)), Json::object());
  }
  return manage_window(ctx, target);
}

}  // namespace zl::environment::shell
