#include "computer/vfs_json.hpp"

#include <charconv>

#include "common/codec.hpp"
#include "computer/vfs.hpp"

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
               field<&Inode::group>("group", required), field<&Inode::mode>("mode", required),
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

bool json_read(json::Reader& r, Inode& out) { return json::read_record(r, out); }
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
  nodes.for_each([&](uint64_t key, const Inode& node) {
    w.key(std::to_string(key));
    json_write(w, node);
  });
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
  w.begin_object();
  w.key("case_sensitive");
  w.boolean(vfs.case_sensitive);
  w.key("next_inode");
  w.u64(vfs.next_inode);
  w.key("nodes");
  json_write(w, vfs.nodes);
  w.key("umask");
  w.u64(vfs.umask);
  w.end_object();
}

const char* json_expecting(const Vfs*) { return "struct Vfs"; }

// ---- Metadata --------------------------------------------------------------

bool json_read(json::Reader& r, Metadata& out) { return json::read_record(r, out); }
void json_write(json::Writer& w, const Metadata& meta) { json::write_record(w, meta); }
const char* json_expecting(const Metadata*) { return "struct Metadata"; }

}  // namespace zl::computer
