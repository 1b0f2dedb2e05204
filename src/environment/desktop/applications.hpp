#pragma once
// Which desktop family a session sees on a machine, what applications are
// called there, which of them the session can see and launch, the web
// applications of the world's registry, and the screen size of a session.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "applications/app_catalog.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::desktop {

using applications::OsFamily;

// The four built-in applications: id, second id that also installs it,
// label when no shell names it.
struct BuiltinApp {
  std::string_view id;
  std::string_view also_installed_by;
  std::string_view fallback_label;
};
extern const std::vector<BuiltinApp> k_builtin_app_table;
// The native applications, in catalogue order.
extern const std::vector<std::string_view> k_native_app_ids;

// One catalogue entry; `launchable` is true exactly when nothing blocks it.
struct DesktopAppEntry {
  std::string id;
  std::string label;
  std::string_view kind;                       // "builtin", "native" or "web"
  std::optional<std::string_view> blocked_by;  // a denial reason
  bool installed = false;
  bool launchable = false;
  bool operator==(const DesktopAppEntry&) const = default;
};
// {"id", "label", "kind", "installed", "launchable", "blocked_by" (or null)}.
Json to_json(const DesktopAppEntry& entry);

// A web application of the registry that an alias resolved to.
struct WebApp {
  std::string id;  // the alias as given
  std::string label;
  std::string url;  // never empty
  bool operator==(const WebApp&) const = default;
};

// A screen size in pixels.
struct Viewport {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Viewport&) const = default;
};

// Whether the session was granted the action family (exact text).
bool has_family(const environment::ActorSession& session, std::string_view family);

// The desktop family of the session's machine; none for an unknown session,
// a session without "application.v1", or a machine outside the world.
std::optional<OsFamily> desktop_theme(MachineView view);
std::optional<OsFamily> desktop_theme(const environment::EnvironmentWorld& world,
                                      const environment::ActorSession& session,
                                      std::string_view machine);

// The family's name for a native application; "Application" for other ids.
std::string_view app_display_name(std::optional<OsFamily> family, std::string_view id);
// The family shell's own title, else the display name of a native
// application, else the fallback.
std::string app_label(std::optional<OsFamily> family, std::string_view id,
                      std::string_view fallback);

// Built-ins, natives, then registry web applications. Empty when the
// session or the computer is unknown.
std::vector<DesktopAppEntry> builtin_apps(MachineView view);

std::optional<std::string_view> web_app_block_reason(bool granted,
                                                     const environment::ActorSession& session,
                                                     bool installed);

// None when the alias names no registry entry or a native one.
Result<std::optional<WebApp>> resolve_app_alias(MachineView view, std::string_view alias);

// The registry URL of the application for the machine's family; may be empty.
std::string os_app_aliases(MachineView view, std::string_view id);

// The stored viewport of the session's machine, else the family's default.
Result<Viewport> machine_viewport(MachineView view);
// The machine viewport with the payload's `width` and `height` in place,
// each capped at 8192.
Result<Viewport> viewport_argument(MachineView view, const Json& payload);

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
std::vector<LauncherEntry> launcher_entries(MachineView view);

// Records each machine's desktop family and creates the family's standard
// home folders and the trash folder that the machine lacks.
// The folders are made in the name of the context's actor.
Result<void> create_home_folders(const SessionContext& ctx);

}  // namespace zl::environment::desktop
