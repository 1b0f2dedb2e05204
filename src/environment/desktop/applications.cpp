#include "environment/desktop/applications.hpp"

#include <algorithm>
#include <cmath>

#include "computer/computer.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/payload.hpp"
#include "environment/core/world.hpp"
#include "kernel/files.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::desktop {

const std::vector<BuiltinApp> k_builtin_app_table = {
    {"files", "file_manager", "Files"},
    {"browser", "browser", "Browser"},
    {"terminal", "terminal", "Terminal"},
    {"editor", "text_editor", "Text Editor"},
};

const std::vector<std::string_view> k_native_app_ids = {
    "calendar", "mail",       "messages",    "docs",        "notes",       "contacts",
    "settings", "calculator", "clock",       "photos",      "music",       "maps",
    "weather",  "code",       "cadkit",      "paint",       "preview",     "imagepro",
    "imagelab", "imagelite",  "imagesketch", "spreadsheet", "cellpro",     "database",
    "edakit",   "videotrim",  "videostory",  "videolab",    "videoeditor",
};

namespace {

const protocol::ComputerDefinition* find_definition(const environment::EnvironmentWorld& world,
                                                    std::string_view machine) {
  for (const auto& computer : world.kernel.definition->computers)
    if (computer.id == machine) return &computer;
  return nullptr;
}

const Json* metadata_member(const environment::EnvironmentWorld& world, const char* key) {
  const Json& metadata = world.kernel.definition->metadata;
  if (!metadata.is_object()) return nullptr;
  const auto it = metadata.find(key);
  return it == metadata.end() ? nullptr : &*it;
}

// The first registry entry that is an object with a string `id` equal to `id`.
const Json* registry_entry(const environment::EnvironmentWorld& world, std::string_view id) {
  const Json* apps = metadata_member(world, "desktop_apps");
  if (apps == nullptr || !apps->is_array()) return nullptr;
  for (const Json& entry : *apps) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("id");
    if (it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == id)
      return &entry;
  }
  return nullptr;
}

const std::string* string_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

struct NameRow {
  std::string_view id;
  std::string_view name;
  // Names on macos, windows, ubuntu, ios, android; empty keeps `name`.
  std::array<std::string_view, 5> other;
};

const std::vector<NameRow>& display_names() {
  static const std::vector<NameRow> rows = {
      {"calendar", "Calendar", {}},
      {"mail", "Mail", {"", "Squaremail", "Mailroom", "", "Roundmail"}},
      {"messages", "Messages", {"", "Phone Chat", "", "", ""}},
      {"docs", "Pages", {"", "Word", "Writer", "", "Docs"}},
      {"notes", "Notes", {"", "Sticky Notes", "", "", "Memo"}},
      {"contacts", "Contacts", {"", "People", "", "", ""}},
      {"settings", "Settings", {"System Settings", "", "", "", ""}},
      {"calculator", "Calculator", {}},
      {"clock", "Clock", {"", "", "Clocks", "", ""}},
      {"photos", "Photos", {"", "", "Image Viewer", "", "Photo Gallery"}},
      {"music", "Music", {"", "Media Player", "MusicDeck", "", "Jukebox"}},
      {"maps", "Maps", {}},
      {"weather", "Weather", {}},
      {"code", "CodeDesk", {}},
      {"cadkit", "CadKit", {}},
      {"paint", "Paint", {}},
      {"preview", "Preview", {}},
      {"imagepro", "ImagePro", {}},
      {"imagelab", "ImageLab Raster Editor", {}},
      {"imagelite", "ImageLite", {}},
      {"imagesketch", "ImageSketch", {}},
      {"spreadsheet", "Numbers", {"", "CellPro", "OfficeKit Calc", "", "Sheets"}},
      {"cellpro", "CellPro", {}},
      {"database", "Database Browser", {"TableDesk", "", "", "", ""}},
      {"edakit", "EdaKit", {"", "EdaKit 8.0", "", "", ""}},
      {"videotrim", "VideoTrim", {}},
      {"videostory", "VideoStory", {}},
      {"videolab", "VideoLab", {}},
      {"videoeditor", "Video Editor", {}},
  };
  return rows;
}

// A JSON number that is a non-negative integer, or a finite integral float
// in [0, 2^64).
std::optional<uint64_t> dimension(const Json& payload, const char* key) {
  if (!payload.is_object()) return std::nullopt;
  const auto it = payload.find(key);
  if (it == payload.end()) return std::nullopt;
  return unsigned_argument(*it);
}

}  // namespace

Json to_json(const DesktopAppEntry& entry) {
  Json out = Json::object();
  out["id"] = entry.id;
  out["label"] = entry.label;
  out["kind"] = std::string(entry.kind);
  out["installed"] = entry.installed;
  out["launchable"] = entry.launchable;
  out["blocked_by"] = entry.blocked_by ? Json(std::string(*entry.blocked_by)) : Json(nullptr);
  return out;
}

bool has_family(const environment::ActorSession& session, std::string_view family) {
  const auto& granted = session.config.actions;
  return std::find(granted.begin(), granted.end(), family) != granted.end();
}

std::optional<OsFamily> desktop_theme(MachineView view) {
  const auto found = environment::find_session(view.world, view.session);
  if (!found) return std::nullopt;
  return desktop::desktop_theme(view.world, **found, view.machine);
}

std::optional<OsFamily> desktop_theme(const environment::EnvironmentWorld& world,
                                      const environment::ActorSession& session,
                                      std::string_view machine) {
  if (!has_family(session, "application.v1")) return std::nullopt;
  const protocol::ComputerDefinition* computer = find_definition(world, machine);
  if (computer == nullptr) return std::nullopt;
  if (const Json* themes = metadata_member(world, "desktop_themes");
      themes != nullptr && themes->is_object()) {
    const auto it = themes->find(std::string(machine));
    if (it != themes->end() && it->is_string())
      return applications::os_family_from_name(it->get_ref<const std::string&>());
  }
  const std::string& profile = computer->profile;
  if (profile.size() >= 8 && profile.starts_with("virtual-"))
    return applications::os_family_from_name(profile);
  return std::nullopt;
}

std::string_view app_display_name(std::optional<OsFamily> family, std::string_view id) {
  for (const NameRow& row : display_names()) {
    if (row.id != id) continue;
    if (family) {
      const std::string_view other = row.other[static_cast<size_t>(*family)];
      if (!other.empty()) return other;
    }
    return row.name;
  }
  return "Application";
}

std::string app_label(std::optional<OsFamily> family, std::string_view id,
                      std::string_view fallback) {
  if (family) {
    if (auto title = applications::app_entry(*family, id)) return *title;
  }
  if (std::find(k_native_app_ids.begin(), k_native_app_ids.end(), id) != k_native_app_ids.end())
    return std::string(app_display_name(family, id));
  return std::string(fallback);
}

std::optional<std::string_view> web_app_block_reason(bool granted,
                                                     const environment::ActorSession& session,
                                                     bool installed) {
  if (!installed) return "application_not_installed";
  if (!granted) return "application_family_required";
  if (!has_family(session, "browser.v1")) return "browser_family_required";
  return std::nullopt;
}

std::vector<DesktopAppEntry> builtin_apps(MachineView view) {
  std::vector<DesktopAppEntry> list;
  const auto computer_found = kernel::find_computer(view.world.kernel, view.machine);
  const auto session_found = environment::find_session(view.world, view.session);
  if (!computer_found || !session_found) return list;
  const computer::Computer& computer = **computer_found;
  const environment::ActorSession& actor = **session_found;
  const bool granted = has_family(actor, "application.v1");
  const auto family = desktop_theme(view);
  const auto listed = [&](std::string_view id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
  };
  const auto push = [&](std::string id, std::string label, std::string_view kind,
                        std::optional<std::string_view> blocked, bool installed) {
    list.push_back(DesktopAppEntry{std::move(id), std::move(label), kind, blocked, installed,
                                   !blocked.has_value()});
  };

  for (const BuiltinApp& app : k_builtin_app_table) {
    const bool installed = computer.has_app(app.id) || computer.has_app(app.also_installed_by);
    std::optional<std::string_view> blocked;
    if (!installed)
      blocked = "application_not_installed";
    else if (!granted)
      blocked = "application_family_required";
    else if (app.id == "browser" && !has_family(actor, "browser.v1"))
      blocked = "browser_family_required";
    push(std::string(app.id), app_label(family, app.id, app.fallback_label), "builtin", blocked,
         installed);
  }
  for (std::string_view id : k_native_app_ids) {
    if (listed(id)) continue;
    const bool installed = computer.has_app(id);
    std::optional<std::string_view> blocked;
    if (!installed)
      blocked = "application_not_installed";
    else if (!granted)
      blocked = "application_family_required";
    push(std::string(id), app_label(family, id, app_display_name(family, id)), "native", blocked,
         installed);
  }
  if (const Json* apps = metadata_member(view.world, "desktop_apps"); apps && apps->is_array()) {
    for (const Json& entry : *apps) {
      if (!entry.is_object()) continue;
      const std::string* id = string_member(entry, "id");
      const std::string* kind = string_member(entry, "kind");
      if (id == nullptr || listed(*id) || kind == nullptr || *kind != "browser") continue;
      const bool installed = computer.has_app(*id) && computer.has_app("browser");
      const std::string* label = string_member(entry, "label");
      push(*id, app_label(family, *id, label != nullptr ? *label : *id), "web",
           web_app_block_reason(granted, actor, installed), installed);
    }
  }
  return list;
}

Result<std::optional<WebApp>> resolve_app_alias(MachineView view, std::string_view alias) {
  const Json* entry = registry_entry(view.world, alias);
  if (entry == nullptr) return std::optional<WebApp>();
  const std::string* kind = string_member(*entry, "kind");
  if (kind != nullptr && *kind == "native") return std::optional<WebApp>();
  if (kind == nullptr || *kind != "browser")
    return fail(ErrorCode::invalid, "unsupported desktop application alias");
  const computer::Computer* computer =
      ZL_TRY(kernel::find_computer(view.world.kernel, view.machine));
  if (!computer->has_app(alias) || !computer->has_app("browser"))
    return std::unexpected(SimError::with_reason(
        ErrorCode::not_found, "application is not installed", "application_not_installed"));
  const environment::ActorSession* actor =
      ZL_TRY(environment::find_session(view.world, view.session));
  if (!has_family(*actor, "application.v1") || !has_family(*actor, "browser.v1"))
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "browser application interaction is not permitted",
                                                 "browser_family_required"));
  const std::string* url = string_member(*entry, "url");
  if (url == nullptr || url->empty())
    return fail(ErrorCode::invalid, "desktop application URL required");
  const std::string* label = string_member(*entry, "label");
  return std::optional<WebApp>(
      WebApp{std::string(alias), label != nullptr ? *label : std::string(alias), *url});
}

std::string os_app_aliases(MachineView view, std::string_view id) {
  const Json* entry = registry_entry(view.world, id);
  if (entry == nullptr) return {};
  if (const auto family = desktop_theme(view)) {
    const auto urls = entry->find("urls");
    if (urls != entry->end() && urls->is_object()) {
      if (const std::string* url =
              string_member(*urls, std::string(applications::to_string(*family)).c_str()))
        return *url;
    }
  }
  const std::string* url = string_member(*entry, "url");
  return url != nullptr ? *url : std::string();
}

Result<Viewport> machine_viewport(MachineView view) {
  const environment::ActorSession* actor =
      ZL_TRY(environment::find_session(view.world, view.session));
  const auto it = actor->machines.find(std::string(view.machine));
  if (it != actor->machines.end() && it->second.viewport)
    return Viewport{it->second.viewport->first, it->second.viewport->second};
  const auto family = desktop_theme(view);
  if (family == OsFamily::android) return Viewport{412, 915};
  if (family == OsFamily::ios) return Viewport{390, 844};
  return Viewport{1280, 800};
}

Result<Viewport> viewport_argument(MachineView view, const Json& payload) {
  Viewport viewport = ZL_TRY(machine_viewport(view));
  constexpr uint64_t k_cap = 8192;
  uint64_t width = dimension(payload, "width").value_or(viewport.width);
  uint64_t height = dimension(payload, "height").value_or(viewport.height);
  return Viewport{static_cast<uint32_t>(std::min(width, k_cap)),
                  static_cast<uint32_t>(std::min(height, k_cap))};
}

std::vector<std::string> launcher_keywords(std::string_view id) {
  if (id == "files") return {"Files", "File Manager", "Explorer", "Filer"};
  if (id == "editor") return {"Text Editor", "Editor", "Scratchpad", "Notes", "TextDesk"};
  if (id == "browser") return {"Browser", "Web Browser"};
  if (id == "terminal") return {"Terminal", "Console", "Shell"};
  return {};
}

std::vector<LauncherEntry> launcher_entries(MachineView view) {
  std::vector<LauncherEntry> entries;
  for (DesktopAppEntry& app : builtin_apps(view)) {
    if (!app.launchable) continue;
    std::vector<std::string> keywords = launcher_keywords(app.id);
    entries.push_back(LauncherEntry{std::move(app.id), std::move(app.label), std::move(keywords)});
  }
  return entries;
}

Result<void> create_home_folders(const SessionContext& ctx) {
  EnvironmentWorld& world = ctx.world;
  const std::string& session = ctx.session;
  const std::string& actor = ctx.actor;
  const ActorSession* found = ZL_TRY(find_session(world, session));
  std::vector<std::string> machines;
  for (const auto& [machine, state] : found->machines) machines.push_back(machine);
  for (const std::string& machine : machines) {
    const std::optional<OsFamily> theme =
        desktop_theme(world, *ZL_TRY(find_session(world, session)), machine);
    if (!theme) continue;
    const OsFamily family = *theme;
    MachineSession* state = ZL_TRY(require_machine(world, session, machine));
    state->desktop.theme = applications::family_code(family);
    std::string home = state->desktop.home;
    while (!home.empty() && home.back() == '/') home.pop_back();
    if (home.empty()) home = "/";
    if (applications::is_mobile(family) || home == "/") continue;
    std::vector<std::string> paths;
    for (std::string_view name : standard_folder_names(family))
      paths.push_back(home + "/" + std::string(name));
    paths.push_back(home + "/.local/share/Trash/files");
    for (const std::string& path : paths) {
      const computer::Computer* computer = ZL_TRY(kernel::find_computer(world.kernel, machine));
      if (computer->vfs.exists(path)) continue;
      ZL_TRY(kernel::make_dir(world.kernel, machine, actor, path));
    }
  }
  return {};
}

}  // namespace zl::environment::desktop
