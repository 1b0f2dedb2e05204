// The three listing forms and the permission and JSON texts they use.

#include <algorithm>
#include <optional>
#include <vector>

#include "computer/files/display.hpp"
#include "computer/files/listing.hpp"

namespace zl::files {

namespace {

using computer::Metadata;

void pad_left(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}
void pad_right(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}
void append_two_digits(std::string& out, uint32_t value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

std::string_view classify_suffix(const ListingFlags& flags, const Metadata& meta) {
  if (flags.classify) {
    if (meta.is_symlink) return "@";
    if (meta.is_dir) return "/";
    if ((meta.mode & 0111) != 0) return "*";
    return {};
  }
  if (flags.slash && meta.is_dir) return "/";
  return {};
}

std::string octal4(uint32_t bits) {
  std::string out(4, '0');
  for (size_t i = 4; i-- > 0;) {
    out[i] = static_cast<char>('0' + (bits & 7));
    bits >>= 3;
  }
  return out;
}

// "Sep 17 09:00": the long form has no variant with a year.
void append_listing_date(std::string& out, uint64_t world_us) {
  const CivilTime t = civil_time(world_us);
  out += month_abbrev(t.month);
  out += ' ';
  if (t.day < 10) out += ' ';
  out += std::to_string(t.day);
  out += ' ';
  append_two_digits(out, t.hour);
  out += ':';
  append_two_digits(out, t.minute);
}

struct Looked {
  const ListingEntry* entry;
  std::optional<Metadata> meta;
};

std::vector<Looked> look_up(const computer::Computer& machine,
                            std::span<const ListingEntry> entries) {
  std::vector<Looked> out;
  out.reserve(entries.size());
  for (const ListingEntry& entry : entries) {
    auto meta = machine.vfs.metadata(entry.path, false);
    out.push_back({&entry, meta ? std::optional<Metadata>(std::move(*meta)) : std::nullopt});
  }
  return out;
}

void render_short(std::string& out, std::span<const Looked> rows, const ListingFlags& flags) {
  for (const Looked& row : rows) {
    if (flags.inode) {
      if (row.meta) {
        out += std::to_string(row.meta->inode);
        out += ' ';
      } else {
        out += "? ";
      }
    }
    out += row.entry->name;
    if (row.meta) out += classify_suffix(flags, *row.meta);
    out += '\n';
  }
}

void render_long(std::string& out, const computer::Computer& machine, std::span<const Looked> rows,
                 const ListingFlags& flags, bool with_total) {
  const std::string uid = std::to_string(machine.hardware.uid);
  const std::string gid = std::to_string(machine.hardware.gid);
  std::vector<std::string> sizes;
  sizes.reserve(rows.size());
  size_t links_width = 0, owner_width = 0, group_width = 0, size_width = 1;
  uint64_t total = 0;
  bool any_readable = false;
  for (const Looked& row : rows) {
    if (!row.meta) {
      sizes.emplace_back("?");
      continue;
    }
    const Metadata& meta = *row.meta;
    any_readable = true;
    const uint64_t size = shown_size(meta);
    sizes.push_back(flags.human ? human_size(size) : std::to_string(size));
    size_width = std::max(size_width, sizes.back().size());
    links_width = std::max(links_width, std::to_string(meta.links).size());
    owner_width = std::max(owner_width, flags.numeric ? uid.size() : meta.owner.size());
    group_width = std::max(group_width, flags.numeric ? gid.size() : meta.group.size());
    // Rounded up to whole 4096-byte blocks, counted in 1024-byte units.
    total += 4 * (size / 4096 + (size % 4096 != 0 ? 1 : 0));
  }
  if (!any_readable) links_width = owner_width = group_width = 1;
  if (with_total) {
    out += "total ";
    out += std::to_string(total);
    out += '\n';
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const Looked& row = rows[i];
    if (!row.meta) {
      out += "?????????? ? ? ? ";
      pad_left(out, "?", size_width);
      out += " ? ";
      out += row.entry->name;
      out += '\n';
      continue;
    }
    const Metadata& meta = *row.meta;
    if (flags.inode) {
      out += std::to_string(meta.inode);
      out += ' ';
    }
    out += mode_string(meta.mode, meta.is_dir, meta.is_symlink);
    out += ' ';
    pad_left(out, std::to_string(meta.links), links_width);
    out += ' ';
    pad_right(out, flags.numeric ? uid : meta.owner, owner_width);
    out += ' ';
    pad_right(out, flags.numeric ? gid : meta.group, group_width);
    out += ' ';
    pad_left(out, sizes[i], size_width);
    out += ' ';
    append_listing_date(out, meta.modified);
    out += ' ';
    out += row.entry->name;
    out += classify_suffix(flags, meta);
    if (meta.is_symlink && meta.target) {
      out += " -> ";
      out += *meta.target;
    }
    out += '\n';
  }
}

void json_pair(std::string& out, std::string_view key, std::string_view value) {
  out += '"';
  out += key;
  out += "\":";
  out += value;
}

void render_json(std::string& out, std::span<const Looked> rows) {
  out += '[';
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    const Looked& row = rows[i];
    out += '{';
    json_pair(out, "name", json_string(row.entry->name));
    if (!row.meta) {
      out += ',';
      json_pair(out, "kind", "\"unknown\"");
      out += '}';
      continue;
    }
    const Metadata& meta = *row.meta;
    const std::string_view kind = meta.is_symlink ? "\"symlink\""
                                  : meta.is_dir   ? "\"directory\""
                                                  : "\"file\"";
    out += ',';
    json_pair(out, "path", json_string(row.entry->path));
    out += ',';
    json_pair(out, "kind", kind);
    out += ',';
    json_pair(out, "size", std::to_string(shown_size(meta)));
    out += ',';
    json_pair(out, "mode", "\"" + octal4(meta.mode & 07777) + "\"");
    out += ',';
    json_pair(out, "owner", json_string(meta.owner));
    out += ',';
    json_pair(out, "group", json_string(meta.group));
    out += ',';
    json_pair(out, "links", std::to_string(meta.links));
    out += ',';
    json_pair(out, "inode", std::to_string(meta.inode));
    out += ',';
    json_pair(out, "atime", "\"" + date_time_text(meta.accessed) + "\"");
    out += ',';
    json_pair(out, "mtime", "\"" + date_time_text(meta.modified) + "\"");
    out += ',';
    json_pair(out, "ctime", "\"" + date_time_text(meta.changed) + "\"");
    if (meta.is_symlink && meta.target) {
      out += ',';
      json_pair(out, "target", json_string(*meta.target));
    }
    out += '}';
  }
  out += "]\n";
}

}  // namespace

uint64_t shown_size(const Metadata& meta) { return meta.is_dir ? 4096 : meta.size; }

std::string mode_string(uint32_t mode, bool is_dir, bool is_symlink) {
  std::string out(10, '-');
  out[0] = is_symlink ? 'l' : is_dir ? 'd' : '-';
  const auto triple = [&](size_t at, unsigned shift, uint32_t special, char set, char unset) {
    if ((mode & (4u << shift)) != 0) out[at] = 'r';
    if ((mode & (2u << shift)) != 0) out[at + 1] = 'w';
    const bool execute = (mode & (1u << shift)) != 0;
    if ((mode & special) != 0) {
      out[at + 2] = execute ? set : unset;
    } else if (execute) {
      out[at + 2] = 'x';
    }
  };
  triple(1, 6, 04000, 's', 'S');
  triple(4, 3, 02000, 's', 'S');
  triple(7, 0, 01000, 't', 'T');
  return out;
}

std::string json_string(std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      out += "\\u00";
      out += k_hex[byte >> 4];
      out += k_hex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void render_listing(std::string& out, const computer::Computer& machine,
                    std::span<const ListingEntry> entries, const ListingFlags& flags,
                    bool with_total) {
  const std::vector<Looked> rows = look_up(machine, entries);
  if (flags.json) {
    render_json(out, rows);
  } else if (flags.long_form) {
    render_long(out, machine, rows, flags, with_total);
  } else {
    render_short(out, rows, flags);
  }
}

}  // namespace zl::files
