#pragma once
// The written form of a file system inside the machine record: an object of
// "case_sensitive", "next_inode", "nodes" (keyed by the decimal id, in
// ascending id order) and "umask"; each node an object of its fields in
// declaration order; each kind externally tagged ({"File": [bytes]},
// {"Directory": {name: id}}, {"Symlink": target}). Stat answers are written
// with "target" null when absent.

#include "common/codec_fwd.hpp"

namespace zl::computer {

struct InodeKind;
struct Inode;
struct Metadata;
class NodeMap;
class Vfs;

bool json_read(json::Reader& r, InodeKind& out);
void json_write(json::Writer& w, const InodeKind& kind);
const char* json_expecting(const InodeKind*);

bool json_read(json::Reader& r, Inode& out);
void json_write(json::Writer& w, const Inode& node);
const char* json_expecting(const Inode*);

bool json_read(json::Reader& r, NodeMap& out);
void json_write(json::Writer& w, const NodeMap& nodes);
const char* json_expecting(const NodeMap*);

bool json_read(json::Reader& r, Vfs& out);
void json_write(json::Writer& w, const Vfs& vfs);
const char* json_expecting(const Vfs*);

bool json_read(json::Reader& r, Metadata& out);
void json_write(json::Writer& w, const Metadata& meta);
const char* json_expecting(const Metadata*);

}  // namespace zl::computer
