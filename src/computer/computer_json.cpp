// The snapshot form of a machine: every record of this library described
// once, and the hand-written forms of its tagged variants.

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "common/codec.hpp"
#include "computer/computer.hpp"
#include "computer/package_manager.hpp"
#include "computer/process_table.hpp"
#include "computer/vfs.hpp"
#include "computer/vfs_json.hpp"

namespace zl::computer {

namespace {

// Records are declared on mirror structs so that their field lists stay next
// to the written order without putting the codec into the file-system header.
struct VfsRecord {
  bool case_sensitive = true;
  uint64_t next_inode = 2;
  NodeMap nodes;
  uint16_t umask = 0022;
};

ZL_JSON_RECORD(VfsRecord, "Vfs", field<&VfsRecord::case_sensitive>("case_sensitive", required),
               field<&VfsRecord::next_inode>("next_inode", required),
               field<&VfsRecord::nodes>("nodes", required),
               field<&VfsRecord::umask>("umask", required));

}  // namespace

ZL_JSON_RECORD(Inode, "Inode", field<&Inode::id>("id", required),
               field<&Inode::kind>("kind", required), field<&Inode::owner>("owner", required),
               field<&Inode::group>("group"), field<&Inode::mode>("mode", required),
               field<&Inode::links>("links", required), field<&Inode::created>("created", required),
               field<&Inode::accessed>("accessed", required),
               field<&Inode::modified>("modified", required),
               field<&Inode::changed>("changed", required));

ZL_JSON_RECORD(Metadata, "Metadata", field<&Metadata::inode>("inode", required),
               field<&Metadata::owner>("owner", required),
               field<&Metadata::group>("group", required), field<&Metadata::mode>("mode", required),
               field<&Metadata::links>("links", required), field<&Metadata::size>("size", required),
               field<&Metadata::is_dir>("is_dir", required),
               field<&Metadata::is_symlink>("is_symlink", required),
               field<&Metadata::created>("created", required),
               field<&Metadata::accessed>("accessed", required),
               field<&Metadata::modified>("modified", required),
               field<&Metadata::changed>("changed", required), field<&Metadata::target>("target"));

// ---- InodeKind -------------------------------------------------------------

bool json_read(json::Reader& r, InodeKind& out) {
  if (r.peek() != '{') return r.invalid_type("enum InodeKind");
  if (!r.enter()) return false;
  r.bump();
  bool first = true, has = false;
  std::string tag;
  if (!r.map_next_key(first, has, tag)) return false;
  if (!has) return r.fail("invalid length 0, expected enum InodeKind with one variant");
  if (!r.map_colon()) return false;
  if (tag == "File") {
    Bytes bytes;
    if (!json::Codec<Bytes>::read(r, bytes)) return false;
    out.value = InodeKind::File{std::make_shared<const Bytes>(std::move(bytes))};
  } else if (tag == "Directory") {
    InodeKind::Directory dir;
    if (!json::Codec<std::map<std::string, uint64_t>>::read(r, dir.entries)) return false;
    out.value = std::move(dir);
  } else if (tag == "Symlink") {
    InodeKind::Symlink link;
    if (!r.read_string(link.target)) return false;
    out.value = std::move(link);
  } else {
    return r.fail(json::unknown_variant_message(tag, {"File", "Directory", "Symlink"}));
  }
  if (!r.map_next_key(first, has, tag)) return false;
  if (has) return r.fail("invalid length 2, expected enum InodeKind with one variant");
  if (!r.map_end()) return false;
  r.leave();
  return true;
}

void json_write(json::Writer& w, const InodeKind& kind) {
  w.begin_object();
  if (const auto* file = std::get_if<InodeKind::File>(&kind.value)) {
    w.key("File");
    json::Codec<Bytes>::write(w, *file->content);
  } else if (const auto* dir = std::get_if<InodeKind::Directory>(&kind.value)) {
    w.key("Directory");
    json::Codec<std::map<std::string, uint64_t>>::write(w, dir->entries);
  } else {
    w.key("Symlink");
    w.string(std::get<InodeKind::Symlink>(kind.value).target);
  }
  w.end_object();
}

const char* json_expecting(const InodeKind*) { return "enum InodeKind"; }

// ---- Inode -----------------------------------------------------------------

bool json_read(json::Reader& r, Inode& out) {
  // Snapshots written before nodes had groups leave the field out.
  out.group = Inode::default_group();
  return json::read_record(r, out);
}
void json_write(json::Writer& w, const Inode& node) { json::write_record(w, node); }
const char* json_expecting(const Inode*) { return "struct Inode"; }

// ---- NodeMap ---------------------------------------------------------------

bool json_read(json::Reader& r, NodeMap& out) {
  if (r.peek() != '{') return r.invalid_type("a map");
  if (!r.enter()) return false;
  r.bump();
  out = NodeMap();
  bool first = true, has = false;
  std::string key;
  for (;;) {
    if (!r.map_next_key(first, has, key)) return false;
    if (!has) break;
    uint64_t id = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (key.empty() || ec != std::errc() || end != key.data() + key.size()) {
      return r.fail("invalid value: " + json::describe_string(key) + ", expected u64");
    }
    if (!r.map_colon()) return false;
    Inode node;
    if (!json_read(r, node)) return false;
    // Kept under its key even when its own id differs: the consistency check
    // reports that instead of the reader hiding it.
    out.put(id, std::move(node));
  }
  if (!r.map_end()) return false;
  r.leave();
  return true;
}

void json_write(json::Writer& w, const NodeMap& nodes) {
  w.begin_object();
  if (w.sorted_keys()) {
    // as text "10" sorts before "9"
    std::vector<std::pair<std::string, const Inode*>> items;
    items.reserve(nodes.size());
    nodes.for_each(
        [&](uint64_t key, const Inode& node) { items.emplace_back(std::to_string(key), &node); });
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, node] : items) {
      w.key(key);
      json_write(w, *node);
    }
  } else {
    nodes.for_each([&](uint64_t key, const Inode& node) {
      w.key(std::to_string(key));
      json_write(w, node);
    });
  }
  w.end_object();
}

const char* json_expecting(const NodeMap*) { return "a map"; }

// ---- Vfs -------------------------------------------------------------------

bool json_read(json::Reader& r, Vfs& out) {
  VfsRecord record;
  if (!json::read_record(r, record)) return false;
  out.case_sensitive = record.case_sensitive;
  out.next_inode = record.next_inode;
  out.nodes = std::move(record.nodes);
  out.umask = record.umask;
  return true;
}

void json_write(json::Writer& w, const Vfs& vfs) {
  // The node map is shared, not copied.
  json::write_record(w, VfsRecord{vfs.case_sensitive, vfs.next_inode, vfs.nodes, vfs.umask});
}

const char* json_expecting(const Vfs*) { return "struct Vfs"; }

// ---- Metadata --------------------------------------------------------------

bool json_read(json::Reader& r, Metadata& out) { return json::read_record(r, out); }
void json_write(json::Writer& w, const Metadata& meta) { json::write_record(w, meta); }
const char* json_expecting(const Metadata*) { return "struct Metadata"; }

// ---- snapshot forms ---------------------------------------------------------

ZL_JSON_RECORD(FileDescriptor::File, "File", field<&FileDescriptor::File::path>("path", required),
               field<&FileDescriptor::File::offset>("offset", required),
               field<&FileDescriptor::File::writable>("writable", required))
ZL_JSON_RECORD(FileDescriptor::Pipe, "Pipe", field<&FileDescriptor::Pipe::pipe>("pipe", required),
               field<&FileDescriptor::Pipe::write>("write", required))
ZL_JSON_RECORD(FileDescriptor::Socket, "Socket",
               field<&FileDescriptor::Socket::listener>("listener", required))

namespace {

// A variant written as its bare name or as {"Name": {fields}}. Reads the tag;
// `unit` tells whether the tag names a variant without data.
bool read_tag(json::Reader& r, std::string& tag, bool& object_form) {
  const int c = r.peek();
  if (c == '"') {
    r.bump();
    object_form = false;
    return r.read_string_body(tag);
  }
  if (c == '{') {
    if (!r.enter()) return false;
    r.bump();
    object_form = true;
    bool first = true, has = false;
    if (!r.map_next_key(first, has, tag)) return false;
    if (!has) return r.fail("expected value");
    return r.map_colon();
  }
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  return r.invalid_type("string or map");
}

bool close_tag(json::Reader& r) {
  if (!r.map_end()) return false;
  r.leave();
  return true;
}

// A variant with data: {"Name": {fields}}.
template <class Body>
void write_tagged(json::Writer& w, std::string_view tag, const Body& body) {
  w.begin_object();
  w.key(tag);
  json::write_record(w, body);
  w.end_object();
}

// The rest of a variant without data: nothing after a bare name, a null
// value and the closing brace after the object form's key.
bool close_unit(json::Reader& r, bool object_form) {
  if (!object_form) return true;
  bool was_null = false;
  if (!r.read_null_if_present(was_null)) return false;
  if (!was_null) return r.invalid_type("unit variant");
  return close_tag(r);
}

struct SleepingBody {
  uint64_t until = 0;
};
ZL_JSON_RECORD(SleepingBody, "Sleeping", field<&SleepingBody::until>("until", required))
struct CodeBody {
  int32_t code = 0;
};
ZL_JSON_RECORD(CodeBody, "Code", field<&CodeBody::code>("code", required))

}  // namespace

bool json_read(json::Reader& r, ProcessState& out) {
  std::string tag;
  bool object_form = false;
  if (!read_tag(r, tag, object_form)) return false;
  const auto unknown = [&] {
    return r.fail(
        json::unknown_variant_message(tag, {"Running", "Sleeping", "Stopped", "Zombie", "Exited"}));
  };
  if (tag == "Running" || tag == "Stopped") {
    if (tag == "Running") {
      out.value = ProcessState::Running{};
    } else {
      out.value = ProcessState::Stopped{};
    }
    return close_unit(r, object_form);
  }
  if (tag != "Sleeping" && tag != "Zombie" && tag != "Exited") return unknown();
  if (!object_form) return r.fail("invalid type: unit variant, expected struct variant");
  if (tag == "Sleeping") {
    SleepingBody body;
    if (!json::read_record(r, body)) return false;
    out.value = ProcessState::Sleeping{body.until};
  } else {
    CodeBody body;
    if (!json::read_record(r, body)) return false;
    if (tag == "Zombie") {
      out.value = ProcessState::Zombie{body.code};
    } else {
      out.value = ProcessState::Exited{body.code};
    }
  }
  return close_tag(r);
}

void json_write(json::Writer& w, const ProcessState& v) {
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, ProcessState::Sleeping>) {
          write_tagged(w, v.name(), SleepingBody{s.until});
        } else if constexpr (std::is_same_v<T, ProcessState::Zombie> ||
                             std::is_same_v<T, ProcessState::Exited>) {
          write_tagged(w, v.name(), CodeBody{s.code});
        } else {
          w.string(v.name());
        }
      },
      v.value);
}

bool json_read(json::Reader& r, FileDescriptor& out) {
  std::string tag;
  bool object_form = false;
  if (!read_tag(r, tag, object_form)) return false;
  if (tag == "Stdin" || tag == "Stdout" || tag == "Stderr") {
    if (tag == "Stdin") out.value = FileDescriptor::Stdin{};
    if (tag == "Stdout") out.value = FileDescriptor::Stdout{};
    if (tag == "Stderr") out.value = FileDescriptor::Stderr{};
    return close_unit(r, object_form);
  }
  if (tag != "File" && tag != "Pipe" && tag != "Socket") {
    return r.fail(json::unknown_variant_message(
        tag, {"Stdin", "Stdout", "Stderr", "File", "Pipe", "Socket"}));
  }
  if (!object_form) return r.fail("invalid type: unit variant, expected struct variant");
  if (tag == "File") {
    FileDescriptor::File body;
    if (!json::read_record(r, body)) return false;
    out.value = std::move(body);
  } else if (tag == "Pipe") {
    FileDescriptor::Pipe body;
    if (!json::read_record(r, body)) return false;
    out.value = body;
  } else {
    FileDescriptor::Socket body;
    if (!json::read_record(r, body)) return false;
    out.value = std::move(body);
  }
  return close_tag(r);
}

void json_write(json::Writer& w, const FileDescriptor& v) {
  static constexpr std::string_view names[] = {"Stdin", "Stdout", "Stderr",
                                               "File",  "Pipe",   "Socket"};
  const std::string_view name = names[v.value.index()];
  std::visit(
      [&](const auto& d) {
        if constexpr (json::JsonRecord<std::decay_t<decltype(d)>>) {
          write_tagged(w, name, d);
        } else {
          w.string(name);
        }
      },
      v.value);
}

bool json_read(json::Reader& r, SignalDisposition& out) {
  std::string tag;
  bool object_form = false;
  if (!read_tag(r, tag, object_form)) return false;
  if (tag == "Default") {
    out = SignalDisposition::Default;
  } else if (tag == "Ignore") {
    out = SignalDisposition::Ignore;
  } else if (tag == "Notify") {
    out = SignalDisposition::Notify;
  } else {
    return r.fail(json::unknown_variant_message(tag, {"Default", "Ignore", "Notify"}));
  }
  return close_unit(r, object_form);
}

void json_write(json::Writer& w, const SignalDisposition& v) { w.string(to_string(v)); }

// ---- machine records -------------------------------------------------------

ZL_JSON_RECORD(Process, "Process", field<&Process::pid>("pid", required),
               field<&Process::parent>("parent", required),
               field<&Process::group>("group", required), field<&Process::owner>("owner", required),
               field<&Process::command>("command", required),
               field<&Process::state>("state", required),
               field<&Process::started>("started", required), field<&Process::ended>("ended"),
               field<&Process::fds>("fds", required),
               field<&Process::listeners>("listeners", required),
               field<&Process::signal_dispositions>("signal_dispositions", required),
               field<&Process::pending_signals>("pending_signals", required),
               field<&Process::wake_exit>("wake_exit"), field<&Process::tty>("tty", required),
               field<&Process::rss_bytes>("rss_bytes", required),
               field<&Process::cpu_us>("cpu_us", required))

ZL_JSON_RECORD(ProcessTable, "ProcessTable", field<&ProcessTable::next_pid>("next_pid", required),
               field<&ProcessTable::processes>("processes", required))

ZL_JSON_RECORD(Package, "Package", field<&Package::name>("name", required),
               field<&Package::version>("version", required),
               field<&Package::dependencies>("dependencies", required),
               field<&Package::files>("files", required),
               field<&Package::executables>("executables", required))

ZL_JSON_RECORD(PackageReceipt, "PackageReceipt",
               field<&PackageReceipt::version>("version", required),
               field<&PackageReceipt::files>("files", required),
               field<&PackageReceipt::dependencies>("dependencies", required))

ZL_JSON_RECORD(PackageManager, "PackageManager",
               field<&PackageManager::installed>("installed", required),
               field<&PackageManager::catalog>("catalog", required),
               field<&PackageManager::receipts>("receipts", required))

ZL_JSON_RECORD(Hardware, "Hardware", field<&Hardware::cpus>("cpus", required),
               field<&Hardware::memory_bytes>("memory_bytes", required),
               field<&Hardware::disk_bytes>("disk_bytes", required),
               field<&Hardware::device>("device", required),
               field<&Hardware::interface>("interface", required),
               field<&Hardware::ipv4>("ipv4", required),
               field<&Hardware::prefix>("prefix", required), field<&Hardware::mac>("mac", required),
               field<&Hardware::gateway>("gateway", required),
               field<&Hardware::boot_tick>("boot_tick", required),
               field<&Hardware::uid>("uid", required), field<&Hardware::gid>("gid", required))

ZL_JSON_RECORD(RuntimeSession, "RuntimeSession",
               field<&RuntimeSession::runtime>("runtime", required),
               field<&RuntimeSession::args>("args", required),
               field<&RuntimeSession::input>("input", required),
               field<&RuntimeSession::journal>("journal", required),
               field<&RuntimeSession::shown>("shown", required),
               field<&RuntimeSession::prompt>("prompt", required),
               field<&RuntimeSession::cwd>("cwd", required))

ZL_JSON_RECORD(DebugSession, "DebugSession", field<&DebugSession::id>("id", required),
               field<&DebugSession::kind>("kind", required),
               field<&DebugSession::program>("program", required),
               field<&DebugSession::done>("done", required),
               field<&DebugSession::state>("state", required))

ZL_JSON_RECORD(DebugTable, "DebugTable", field<&DebugTable::sessions>("sessions", required),
               field<&DebugTable::next>("next", required))

// `session` only when open, `debug` only when it holds a session or a used
// counter, a missing `hardware` reads as the default.
ZL_JSON_RECORD(Computer, "Computer", field<&Computer::id>("id", required),
               field<&Computer::user>("user", required),
               field<&Computer::os_family>("os_family", required),
               field<&Computer::dialect>("dialect", required),
               field<&Computer::cwd>("cwd", required), field<&Computer::env>("env", required),
               field<&Computer::vfs>("vfs", required),
               field<&Computer::processes>("processes", required),
               field<&Computer::packages>("packages", required),
               field<&Computer::installed_apps>("installed_apps", required),
               field<&Computer::hardware>("hardware"),
               field<&Computer::session>("session", optional, if_present),
               field<&Computer::debug>("debug", optional, if_nonempty))

}  // namespace zl::computer
