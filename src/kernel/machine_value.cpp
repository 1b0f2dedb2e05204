#include "kernel/machine_value.hpp"

#include <type_traits>
#include <variant>

#include "kernel/value.hpp"

namespace zl::kernel {

namespace {

using computer::FileDescriptor;
using computer::InodeKind;
using computer::ProcessState;

Json text_map(const std::map<std::string, std::string>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

Json text_list(const auto& texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

Json tagged(std::string_view name, Json payload) {
  Json out = Json::object();
  out[std::string(name)] = std::move(payload);
  return out;
}

Json optional_number(const auto& value) { return value ? Json(*value) : Json(nullptr); }

Json kind_to_value(const InodeKind& kind) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, InodeKind::File>) {
          return tagged("File", bytes_to_value(*k.content));
        } else if constexpr (std::is_same_v<K, InodeKind::Directory>) {
          Json entries = Json::object();
          for (const auto& [name, id] : k.entries) entries[name] = id;
          return tagged("Directory", std::move(entries));
        } else {
          return variant_text_to_value("Symlink", k.target);
        }
      },
      kind.value);
}

Json state_to_value(const ProcessState& state) {
  return std::visit(
      [](const auto& s) -> Json {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, ProcessState::Running>) {
          return "Running";
        } else if constexpr (std::is_same_v<S, ProcessState::Stopped>) {
          return "Stopped";
        } else if constexpr (std::is_same_v<S, ProcessState::Sleeping>) {
          return tagged("Sleeping", Json{{"until", s.until}});
        } else if constexpr (std::is_same_v<S, ProcessState::Zombie>) {
          return tagged("Zombie", Json{{"code", s.code}});
        } else {
          return tagged("Exited", Json{{"code", s.code}});
        }
      },
      state.value);
}

Json descriptor_to_value(const FileDescriptor& fd) {
  return std::visit(
      [](const auto& d) -> Json {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, FileDescriptor::Stdin>) {
          return "Stdin";
        } else if constexpr (std::is_same_v<D, FileDescriptor::Stdout>) {
          return "Stdout";
        } else if constexpr (std::is_same_v<D, FileDescriptor::Stderr>) {
          return "Stderr";
        } else if constexpr (std::is_same_v<D, FileDescriptor::File>) {
          return tagged("File",
                        Json{{"path", d.path}, {"offset", d.offset}, {"writable", d.writable}});
        } else if constexpr (std::is_same_v<D, FileDescriptor::Pipe>) {
          return tagged("Pipe", Json{{"pipe", d.pipe}, {"write", d.write}});
        } else {
          return tagged("Socket", Json{{"listener", d.listener}});
        }
      },
      fd.value);
}

Json process_to_value(const computer::Process& p) {
  Json out = Json::object();
  out["pid"] = p.pid;
  out["parent"] = p.parent;
  out["group"] = p.group;
  out["owner"] = p.owner;
  out["command"] = p.command;
  out["state"] = state_to_value(p.state);
  out["started"] = p.started;
  out["ended"] = optional_number(p.ended);
  Json fds = Json::object();
  for (const auto& [number, fd] : p.fds) fds[std::to_string(number)] = descriptor_to_value(fd);
  out["fds"] = std::move(fds);
  out["listeners"] = text_list(p.listeners);
  Json dispositions = Json::object();
  for (const auto& [name, d] : p.signal_dispositions) {
    dispositions[name] = std::string(computer::to_string(d));
  }
  out["signal_dispositions"] = std::move(dispositions);
  out["pending_signals"] = text_list(p.pending_signals);
  out["wake_exit"] = optional_number(p.wake_exit);
  out["tty"] = p.tty;
  out["rss_bytes"] = p.rss_bytes;
  out["cpu_us"] = p.cpu_us;
  return out;
}

Json package_to_value(const computer::Package& package) {
  Json files = Json::object();
  for (const auto& [path, bytes] : package.files) files[path] = bytes_to_value(bytes);
  return Json{{"name", package.name},
              {"version", package.version},
              {"dependencies", text_map(package.dependencies)},
              {"files", std::move(files)},
              {"executables", text_list(package.executables)}};
}

}  // namespace

Json vfs_to_value(const computer::Vfs& vfs) {
  Json nodes = Json::object();
  vfs.nodes.for_each([&nodes](uint64_t id, const computer::Inode& inode) {
    nodes[std::to_string(id)] = Json{{"id", inode.id},
                                     {"kind", kind_to_value(inode.kind)},
                                     {"owner", inode.owner},
                                     {"group", inode.group},
                                     {"mode", inode.mode},
                                     {"links", inode.links},
                                     {"created", inode.created},
                                     {"accessed", inode.accessed},
                                     {"modified", inode.modified},
                                     {"changed", inode.changed}};
  });
  return Json{{"case_sensitive", vfs.case_sensitive},
              {"next_inode", vfs.next_inode},
              {"nodes", std::move(nodes)},
              {"umask", vfs.umask}};
}

Json processes_to_value(const computer::ProcessTable& table) {
  Json processes = Json::object();
  for (const auto& [pid, p] : *table.processes)
    processes[std::to_string(pid)] = process_to_value(p);
  return Json{{"next_pid", table.next_pid}, {"processes", std::move(processes)}};
}

Json packages_to_value(const computer::PackageManager& packages) {
  Json catalog = Json::object();
  for (const auto& [name, versions] : packages.catalog) {
    Json list = Json::array();
    for (const computer::Package& p : versions) list.push_back(package_to_value(p));
    catalog[name] = std::move(list);
  }
  Json receipts = Json::object();
  for (const auto& [name, r] : packages.receipts) {
    receipts[name] = Json{{"version", r.version},
                          {"files", text_list(r.files)},
                          {"dependencies", text_list(r.dependencies)}};
  }
  return Json{{"installed", text_map(packages.installed)},
              {"catalog", std::move(catalog)},
              {"receipts", std::move(receipts)}};
}

Json hardware_to_value(const computer::Hardware& h) {
  return Json{{"cpus", h.cpus},
              {"memory_bytes", h.memory_bytes},
              {"disk_bytes", h.disk_bytes},
              {"device", h.device},
              {"interface", h.interface},
              {"ipv4", h.ipv4},
              {"prefix", h.prefix},
              {"mac", h.mac},
              {"gateway", h.gateway},
              {"boot_tick", h.boot_tick},
              {"uid", h.uid},
              {"gid", h.gid}};
}

void session_to_value(Json& object, const std::optional<computer::RuntimeSession>& session) {
  if (!session) {
    object["session"] = nullptr;
    return;
  }
  object["session"] = Json{{"runtime", session->runtime}, {"args", text_list(session->args)},
                           {"input", session->input},     {"journal", session->journal},
                           {"shown", session->shown},     {"prompt", session->prompt},
                           {"cwd", session->cwd}};
}

void debug_table_to_value(Json& object, const computer::DebugTable& table) {
  Json sessions = Json::array();
  for (const computer::DebugSession& s : table.sessions) {
    sessions.push_back(Json{{"id", s.id},
                            {"kind", s.kind},
                            {"program", s.program},
                            {"done", s.done},
                            {"state", s.state}});
  }
  object["debug"] = Json{{"sessions", std::move(sessions)}, {"next", table.next}};
}

void breakpoints_to_value(Json& object, std::string_view key,
                          std::span<const debugger::Breakpoint> points) {
  Json list = Json::array();
  for (const debugger::Breakpoint& b : points) {
    Json entry = Json{{"path", b.path}, {"line", b.line}, {"enabled", b.enabled}};
    if (b.condition) entry["condition"] = *b.condition;
    list.push_back(std::move(entry));
  }
  object[std::string(key)] = std::move(list);
}

void exception_filters_to_value(Json& object, std::string_view key, bool uncaught, bool raised) {
  object[std::string(key)] = Json{{"uncaught", uncaught}, {"raised", raised}};
}

Json computer_to_value(const computer::Computer& m) {
  Json out = Json::object();
  out["id"] = m.id;
  out["user"] = m.user;
  out["os_family"] = m.os_family;
  out["dialect"] = m.dialect;
  out["cwd"] = m.cwd;
  out["env"] = text_map(m.env);
  out["vfs"] = vfs_to_value(m.vfs);
  out["processes"] = processes_to_value(m.processes);
  out["packages"] = packages_to_value(m.packages);
  out["installed_apps"] = text_list(m.installed_apps);
  out["hardware"] = hardware_to_value(m.hardware);
  if (m.session) session_to_value(out, m.session);
  if (!m.debug.sessions.empty() || m.debug.next != 0) debug_table_to_value(out, m.debug);
  return out;
}

Json computers_to_value(const std::map<std::string, Cow<computer::Computer>>& computers) {
  Json out = Json::object();
  for (const auto& [id, machine] : computers) out[id] = computer_to_value(*machine);
  return out;
}

std::string home_dir(const computer::Computer& machine) {
  const auto home = machine.env.find("HOME");
  std::string dir = home != machine.env.end() ? home->second : "/home/" + machine.user;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace zl::kernel
