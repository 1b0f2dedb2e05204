#include "environment/environment.hpp"

#include <algorithm>
#include <variant>

#include "common/digest.hpp"
#include "common/json_writer.hpp"
#include "environment/action_errors.hpp"
#include "kernel/digest.hpp"
#include "kernel/files.hpp"
#include "kernel/journal.hpp"
#include "kernel/run.hpp"
#include "kernel/world.hpp"

namespace zl::environment {

namespace {

constexpr std::string_view k_families[] = {"http.v1",       "browser.v1",  "pointer.v1",
                                           "terminal.v1",   "keyboard.v1", "filesystem.v1",
                                           "application.v1"};
constexpr std::string_view k_channels[] = {"pixels.v1", "browser.v1", "terminal.v1", "semantic.v1",
                                           "filesystem.v1"};

bool is_blank(std::string_view s) {
  // Trimming white space at both ends leaves nothing. ASCII white space and
  // the common Unicode spaces (U+00A0, U+2000-U+200A, U+3000, ...) count.
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
      ++i;
      continue;
    }
    if (c == 0xC2 && i + 1 < s.size() &&
        (static_cast<unsigned char>(s[i + 1]) == 0x85 ||
         static_cast<unsigned char>(s[i + 1]) == 0xA0)) {
      i += 2;
      continue;
    }
    if (c == 0xE1 && s.substr(i, 3) == "\xE1\x9A\x80") {
      i += 3;
      continue;
    }
    if (c == 0xE2 && i + 2 < s.size()) {
      const unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
      const unsigned char b2 = static_cast<unsigned char>(s[i + 2]);
      if ((b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) ||
          (b1 == 0x81 && b2 == 0x9F)) {
        i += 3;
        continue;
      }
    }
    if (c == 0xE3 && s.substr(i, 3) == "\xE3\x80\x80") {
      i += 3;
      continue;
    }
    return false;
  }
  return true;
}

template <class Range>
bool contains(const Range& r, std::string_view v) {
  return std::find(std::begin(r), std::end(r), v) != std::end(r);
}

SimError unknown_session() {
  return SimError::with_reason("denied", "unknown actor session", "unknown_session");
}

void append_versions(std::map<std::string, uint32_t>& out, std::string_view prefix,
                     const std::map<std::string, InterfaceModule>& modules) {
  for (const auto& [name, module] : modules)
    out.insert_or_assign(std::string(prefix) + name, module.version);
}

// The desktop family a text names, by the first family word it contains.
std::optional<uint8_t> family_of(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (has("macos") || lower == "mac") return 0;
  if (has("windows")) return 1;
  if (has("ubuntu") || lower == "linux") return 2;
  if (has("ios")) return 3;
  if (has("android")) return 4;
  return std::nullopt;
}

// The standard home folders of each desktop family with folders, in
// creation order.
const std::vector<std::string_view>& standard_folders(uint8_t family) {
  static const std::vector<std::string_view> k_folders[] = {
      {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public"},
      {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos"},
      {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"},
  };
  return k_folders[family];
}

}  // namespace

EnvironmentWorld wrap_kernel(kernel::Kernel kernel) {
  EnvironmentWorld world;
  world.kernel = std::move(kernel);
  return world;
}

std::map<std::string, uint32_t> interface_module_versions(const EnvironmentWorld& world) {
  std::map<std::string, uint32_t> out;
  append_versions(out, "action:", world.action_modules);
  append_versions(out, "observation:", world.observation_modules);
  return out;
}

MachineSession new_machine_session(const EnvironmentWorld& world, const std::string& machine) {
  MachineSession session;
  auto computer = kernel::find_computer(world.kernel, machine);
  if (computer) {
    const auto& env = (*computer)->env;
    auto home = env.find("HOME");
    session.desktop.home = home != env.end() ? home->second : (*computer)->cwd;
  }
  return session;
}

std::optional<uint8_t> desktop_theme(const EnvironmentWorld& world, const ActorSession& session,
                                     std::string_view machine) {
  if (!contains(session.config.actions, "application.v1")) return std::nullopt;
  const protocol::WorldDefinition& definition = *world.kernel.definition;
  const auto computer =
      std::ranges::find_if(definition.computers, [&](const auto& c) { return c.id == machine; });
  if (computer == definition.computers.end()) return std::nullopt;
  const Json& metadata = definition.metadata;
  if (metadata.is_object()) {
    const auto themes = metadata.find("desktop_themes");
    if (themes != metadata.end() && themes->is_object()) {
      const auto named = themes->find(std::string(machine));
      if (named != themes->end() && named->is_string())
        return family_of(named->get_ref<const std::string&>());
    }
  }
  if (computer->profile.size() >= 8 && computer->profile.starts_with("virtual-"))
    return family_of(computer->profile);
  return std::nullopt;
}

Result<void> create_home_folders(EnvironmentWorld& world, std::string_view session) {
  const ActorSession* found = ZL_TRY(find_session(world, session));
  const std::string actor = found->config.actor;
  std::vector<std::string> machines;
  for (const auto& [machine, state] : found->machines) machines.push_back(machine);
  for (const std::string& machine : machines) {
    const std::optional<uint8_t> family =
        desktop_theme(world, *ZL_TRY(find_session(world, session)), machine);
    if (!family) continue;
    MachineSession* state = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
    state->desktop.theme = *family;
    std::string home = state->desktop.home;
    while (!home.empty() && home.back() == '/') home.pop_back();
    if (home.empty()) home = "/";
    if (*family > 2 || home == "/") continue;
    std::vector<std::string> paths;
    for (std::string_view name : standard_folders(*family))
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

Result<std::string> open_session(EnvironmentWorld& world, const EnvironmentConfig& config) {
  if (is_blank(config.actor) || config.machines.empty() || config.action_budget == 0)
    return fail("invalid", "invalid actor configuration");
  for (const auto& m : config.machines)
    if (!kernel::find_computer(world.kernel, m)) return fail("invalid", "unknown granted machine");
  for (const auto& a : config.actions)
    if (!contains(k_families, a) && !world.action_modules.contains(a))
      return fail("invalid", "unknown action family");
  for (const auto& o : config.observations)
    if (!contains(k_channels, o) && !world.observation_modules.contains(o))
      return fail("invalid", "unknown observation channel");
  ActorSession session;
  session.config = config;
  for (const auto& m : config.machines)
    session.machines.try_emplace(m, new_machine_session(world, m));
  session.focused_machine = config.machines.front();
  std::string id = "session-" + std::to_string(world.next_session);
  world.next_session += 1;
  world.sessions.mut().insert_or_assign(id, std::move(session));
  ZL_TRY(create_home_folders(world, id));
  return id;
}

Result<const ActorSession*> find_session(const EnvironmentWorld& world, std::string_view id) {
  auto it = world.sessions->find(std::string(id));
  if (it == world.sessions->end()) return std::unexpected(unknown_session());
  return &it->second;
}

}  // namespace zl::environment

