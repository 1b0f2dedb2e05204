#include "computer/computer.hpp"

#include "protocol/base64.hpp"
#include "protocol/validate.hpp"

namespace zl::computer {

namespace {

constexpr uint64_t k_build_time = 0;  // a new machine's files date from the world's start

SimError invalid(std::string message) {
  return SimError::make(ErrorCode::invalid, std::move(message));
}
SimError invalid(const VfsError& error) { return to_sim_error(error, ErrorCode::invalid); }

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// Writes one initial file below the home folder when relative, creating its folders.
Result<void> write_initial_file(Computer& machine, std::string_view path, Bytes content) {
  const std::string full = normalize_path(machine.cwd, path);
  const std::string parent = full.substr(0, full.rfind('/'));  // empty below the root: "/"
  if (auto r = machine.vfs.put_dir_all(parent.empty() ? "/" : parent, machine.user, k_build_time);
      !r) {
    return std::unexpected(invalid(r.error()));
  }
  if (auto r = machine.vfs.put_file(full, std::move(content), machine.user, k_build_time); !r) {
    return std::unexpected(invalid(r.error()));
  }
  return {};
}

}  // namespace

Result<Computer> Computer::create(const protocol::ComputerDefinition& definition,
                                  const protocol::OsProfile& profile) {
  const std::string& user = definition.user;
  // The user names the home folder and each package an executable of
  // /usr/bin: a name that is no single plain entry would build a machine
  // whose working folder cannot be restored or made, or write over its own
  // files. (An empty package name already fails on the folder /usr/bin.)
  if (!protocol::is_plain_name(user) || user.size() > Vfs::k_max_name_bytes) {
    return std::unexpected(invalid("invalid computer user"));
  }
  for (const std::string& name : definition.packages) {
    if (!name.empty() && !protocol::is_plain_name(name)) {
      return std::unexpected(invalid("invalid package name"));
    }
  }
  Computer machine;
  machine.vfs = Vfs(profile.case_sensitive);
  for (const std::string& dir : {std::string("/tmp"), std::string("/bin"), std::string("/usr/bin"),
                                 std::string("/etc"), std::string("/home"), "/home/" + user}) {
    // A base folder that cannot be made is simply left out; the machine
    // still works without it.
    (void)machine.vfs.put_dir_all(dir, user, k_build_time);
  }
  if (const auto tmp = machine.vfs.resolve("/tmp", true)) machine.vfs.node_mut(*tmp).mode = 01777;

  machine.id = definition.id;
  machine.user = user;
  machine.os_family = profile.family;
  machine.dialect = profile.family == "windows" ? "winshell" : "posix";
  machine.cwd = "/home/" + user;
  machine.env = {{"HOME", "/home/" + user}, {"PATH", "/bin:/usr/bin"}, {"USER", user}};
  machine.installed_apps.insert(definition.installed_apps.begin(), definition.installed_apps.end());
  if (!profile.shell.empty()) machine.dialect = profile.shell;

  if (!profile.home.empty()) {
    const std::string home = normalize_path("/", replace_all(profile.home, "{user}", user));
    machine.cwd = home;
    machine.env["HOME"] = home;
    if (auto r = machine.vfs.put_dir_all(home, user, k_build_time); !r) {
      return std::unexpected(invalid(r.error()));
    }
  }

  for (const auto& [path, text] : definition.initial_files) {
    ZL_TRY(write_initial_file(machine, path, Bytes(text.begin(), text.end())));
  }
  auto binary_files = ZL_TRY(protocol::decode_binary_files(definition));
  for (auto& [path, bytes] : binary_files) {
    ZL_TRY(write_initial_file(machine, path, std::move(bytes)));
  }

  for (const std::string& name : definition.packages) {
    machine.packages.add_to_catalog(Package{name, "1.0.0", {}, {}, {name}});
    ZL_TRY(machine.packages.install(name, machine.vfs, user, k_build_time));
  }
  return machine;
}

Result<void> Computer::validate() const {
  if (auto r = vfs.validate(); !r) return std::unexpected(invalid(r.error()));
  if (auto r = processes.validate(); !r) return std::unexpected(invalid(r.error()));
  if (cwd != normalize_path("/", cwd))
    return std::unexpected(invalid("computer cwd is not canonical"));
  return {};
}

bool Computer::has_app(std::string_view app) const {
  return installed_apps.contains(std::string(app)) || packages.installed.contains(std::string(app));
}

}  // namespace zl::computer
