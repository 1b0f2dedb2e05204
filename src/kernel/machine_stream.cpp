#include "kernel/machine_stream.hpp"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/json.hpp"

// Every record below writes its keys in ascending byte order by hand: that is
// the order in which the value form's objects print them.

namespace zl::kernel {

namespace {

using computer::FileDescriptor;
using computer::InodeKind;
using computer::ProcessState;

// Short decimal text without allocating; a u64 needs at most 20 digits.
struct Decimal {
  char text[24];
  uint8_t size;
  std::string_view view() const { return {text, size}; }
};

Decimal decimal(uint64_t v) {
  Decimal d{};
  d.size = static_cast<uint8_t>(std::to_chars(d.text, d.text + sizeof(d.text), v).ptr - d.text);
  return d;
}

// The entries of a map keyed by integers, in the order their decimal keys
// sort as text ("10" before "9").
template <class T>
std::vector<std::pair<Decimal, const T*>> by_decimal_key(
    std::vector<std::pair<Decimal, const T*>> items) {
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.first.view() < b.first.view(); });
  return items;
}

void inode_kind(JsonStream& out, const InodeKind& kind) {
  out.begin_object();
  std::visit(
      [&out](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, InodeKind::File>) {
          out.key("File");
          out.bytes(*k.content);
        } else if constexpr (std::is_same_v<K, InodeKind::Directory>) {
          out.key("Directory");
          out.begin_object();
          for (const auto& [name, id] : k.entries) {
            out.key(name);
            out.u64(id);
          }
          out.end_object();
        } else {
          out.key("Symlink");
          out.string(k.target);
        }
      },
      kind.value);
  out.end_object();
}

void inode(JsonStream& out, const computer::Inode& n) {
  out.begin_object();
  out.key("accessed");
  out.u64(n.accessed);
  out.key("changed");
  out.u64(n.changed);
  out.key("created");
  out.u64(n.created);
  out.key("group");
  out.string(n.group);
  out.key("id");
  out.u64(n.id);
  out.key("kind");
  inode_kind(out, n.kind);
  out.key("links");
  out.u64(n.links);
  out.key("mode");
  out.u64(n.mode);
  out.key("modified");
  out.u64(n.modified);
  out.key("owner");
  out.string(n.owner);
  out.end_object();
}

void vfs(JsonStream& out, const computer::Vfs& vfs) {
  std::vector<std::pair<Decimal, const computer::Inode*>> nodes;
  nodes.reserve(vfs.nodes.size());
  vfs.nodes.for_each(
      [&nodes](uint64_t id, const computer::Inode& n) { nodes.emplace_back(decimal(id), &n); });
  out.begin_object();
  out.key("case_sensitive");
  out.boolean(vfs.case_sensitive);
  out.key("next_inode");
  out.u64(vfs.next_inode);
  out.key("nodes");
  out.begin_object();
  for (const auto& [id, n] : by_decimal_key(std::move(nodes))) {
    out.key(id.view());
    inode(out, *n);
  }
  out.end_object();
  out.key("umask");
  out.u64(vfs.umask);
  out.end_object();
}

// {name: {field: value}}, the form of a data variant with one field.
template <class F>
void tagged_one(JsonStream& out, std::string_view name, std::string_view field, F write) {
  out.begin_object();
  out.key(name);
  out.begin_object();
  out.key(field);
  write();
  out.end_object();
  out.end_object();
}

void process_state(JsonStream& out, const ProcessState& state) {
  std::visit(
      [&out](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, ProcessState::Running>) {
          out.string("Running");
        } else if constexpr (std::is_same_v<S, ProcessState::Stopped>) {
          out.string("Stopped");
        } else if constexpr (std::is_same_v<S, ProcessState::Sleeping>) {
          tagged_one(out, "Sleeping", "until", [&] { out.u64(s.until); });
        } else if constexpr (std::is_same_v<S, ProcessState::Zombie>) {
          tagged_one(out, "Zombie", "code", [&] { out.i64(s.code); });
        } else {
          tagged_one(out, "Exited", "code", [&] { out.i64(s.code); });
        }
      },
      state.value);
}

void descriptor(JsonStream& out, const FileDescriptor& fd) {
  std::visit(
      [&out](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, FileDescriptor::Stdin>) {
          out.string("Stdin");
        } else if constexpr (std::is_same_v<D, FileDescriptor::Stdout>) {
          out.string("Stdout");
        } else if constexpr (std::is_same_v<D, FileDescriptor::Stderr>) {
          out.string("Stderr");
        } else if constexpr (std::is_same_v<D, FileDescriptor::File>) {
          out.begin_object();
          out.key("File");
          out.begin_object();
          out.key("offset");
          out.u64(d.offset);
          out.key("path");
          out.string(d.path);
          out.key("writable");
          out.boolean(d.writable);
          out.end_object();
          out.end_object();
        } else if constexpr (std::is_same_v<D, FileDescriptor::Pipe>) {
          out.begin_object();
          out.key("Pipe");
          out.begin_object();
          out.key("pipe");
          out.u64(d.pipe);
          out.key("write");
          out.boolean(d.write);
          out.end_object();
          out.end_object();
        } else {
          tagged_one(out, "Socket", "listener", [&] { out.string(d.listener); });
        }
      },
      fd.value);
}

void process(JsonStream& out, const computer::Process& p) {
  out.begin_object();
  out.key("command");
  out.string(p.command);
  out.key("cpu_us");
  out.u64(p.cpu_us);
  out.key("ended");
  if (p.ended) {
    out.u64(*p.ended);
  } else {
    out.null();
  }
  out.key("fds");
  std::vector<std::pair<Decimal, const FileDescriptor*>> fds;
  fds.reserve(p.fds.size());
  for (const auto& [number, fd] : p.fds) fds.emplace_back(decimal(number), &fd);
  out.begin_object();
  for (const auto& [number, fd] : by_decimal_key(std::move(fds))) {
    out.key(number.view());
    descriptor(out, *fd);
  }
  out.end_object();
  out.key("group");
  out.u64(p.group);
  out.key("listeners");
  write_texts(out, p.listeners);
  out.key("owner");
  out.string(p.owner);
  out.key("parent");
  out.u64(p.parent);
  out.key("pending_signals");
  write_texts(out, p.pending_signals);
  out.key("pid");
  out.u64(p.pid);
  out.key("rss_bytes");
  out.u64(p.rss_bytes);
  out.key("signal_dispositions");
  out.begin_object();
  for (const auto& [name, d] : p.signal_dispositions) {
    out.key(name);
    out.string(computer::to_string(d));
  }
  out.end_object();
  out.key("started");
  out.u64(p.started);
  out.key("state");
  process_state(out, p.state);
  out.key("tty");
  out.string(p.tty);
  out.key("wake_exit");
  if (p.wake_exit) {
    out.i64(*p.wake_exit);
  } else {
    out.null();
  }
  out.end_object();
}

void processes(JsonStream& out, const computer::ProcessTable& table) {
  std::vector<std::pair<Decimal, const computer::Process*>> items;
  items.reserve(table.processes->size());
  for (const auto& [pid, p] : *table.processes) items.emplace_back(decimal(pid), &p);
  out.begin_object();
  out.key("next_pid");
  out.u64(table.next_pid);
  out.key("processes");
  out.begin_object();
  for (const auto& [pid, p] : by_decimal_key(std::move(items))) {
    out.key(pid.view());
    process(out, *p);
  }
  out.end_object();
  out.end_object();
}

void package(JsonStream& out, const computer::Package& p) {
  out.begin_object();
  out.key("dependencies");
  write_text_map(out, p.dependencies);
  out.key("executables");
  write_texts(out, p.executables);
  out.key("files");
  out.begin_object();
  for (const auto& [path, bytes] : p.files) {
    out.key(path);
    out.bytes(bytes);
  }
  out.end_object();
  out.key("name");
  out.string(p.name);
  out.key("version");
  out.string(p.version);
  out.end_object();
}

void packages(JsonStream& out, const computer::PackageManager& packages) {
  out.begin_object();
  out.key("catalog");
  out.begin_object();
  for (const auto& [name, versions] : packages.catalog) {
    out.key(name);
    out.begin_array();
    for (const computer::Package& p : versions) package(out, p);
    out.end_array();
  }
  out.end_object();
  out.key("installed");
  write_text_map(out, packages.installed);
  out.key("receipts");
  out.begin_object();
  for (const auto& [name, r] : packages.receipts) {
    out.key(name);
    out.begin_object();
    out.key("dependencies");
    write_texts(out, r.dependencies);
    out.key("files");
    write_texts(out, r.files);
    out.key("version");
    out.string(r.version);
    out.end_object();
  }
  out.end_object();
  out.end_object();
}

void hardware(JsonStream& out, const computer::Hardware& h) {
  out.begin_object();
  out.key("boot_tick");
  out.u64(h.boot_tick);
  out.key("cpus");
  out.u64(h.cpus);
  out.key("device");
  out.string(h.device);
  out.key("disk_bytes");
  out.u64(h.disk_bytes);
  out.key("gateway");
  out.string(h.gateway);
  out.key("gid");
  out.u64(h.gid);
  out.key("interface");
  out.string(h.interface);
  out.key("ipv4");
  out.string(h.ipv4);
  out.key("mac");
  out.string(h.mac);
  out.key("memory_bytes");
  out.u64(h.memory_bytes);
  out.key("prefix");
  out.u64(h.prefix);
  out.key("uid");
  out.u64(h.uid);
  out.end_object();
}

void session(JsonStream& out, const computer::RuntimeSession& s) {
  out.begin_object();
  out.key("args");
  write_texts(out, s.args);
  out.key("cwd");
  out.string(s.cwd);
  out.key("input");
  out.string(s.input);
  out.key("journal");
  out.string(s.journal);
  out.key("prompt");
  out.string(s.prompt);
  out.key("runtime");
  out.string(s.runtime);
  out.key("shown");
  out.u64(s.shown);
  out.end_object();
}

void debug_table(JsonStream& out, const computer::DebugTable& table) {
  out.begin_object();
  out.key("next");
  out.u64(table.next);
  out.key("sessions");
  out.begin_array();
  for (const computer::DebugSession& s : table.sessions) {
    out.begin_object();
    out.key("done");
    out.boolean(s.done);
    out.key("id");
    out.u64(s.id);
    out.key("kind");
    out.string(s.kind);
    out.key("program");
    out.string(s.program);
    out.key("state");
    out.value(s.state);
    out.end_object();
  }
  out.end_array();
  out.end_object();
}

}  // namespace

void write_computer(JsonStream& out, const computer::Computer& m) {
  out.begin_object();
  out.key("cwd");
  out.string(m.cwd);
  if (!m.debug.sessions.empty() || m.debug.next != 0) {
    out.key("debug");
    debug_table(out, m.debug);
  }
  out.key("dialect");
  out.string(m.dialect);
  out.key("env");
  write_text_map(out, m.env);
  out.key("hardware");
  hardware(out, m.hardware);
  out.key("id");
  out.string(m.id);
  out.key("installed_apps");
  write_texts(out, m.installed_apps);
  out.key("os_family");
  out.string(m.os_family);
  out.key("packages");
  packages(out, m.packages);
  out.key("processes");
  processes(out, m.processes);
  if (m.session) {
    out.key("session");
    session(out, *m.session);
  }
  out.key("user");
  out.string(m.user);
  out.key("vfs");
  vfs(out, m.vfs);
  out.end_object();
}

void write_computers(JsonStream& out,
                     const std::map<std::string, Cow<computer::Computer>>& computers) {
  out.begin_object();
  for (const auto& [id, machine] : computers) {
    out.key(id);
    write_computer(out, *machine);
  }
  out.end_object();
}

}  // namespace zl::kernel
