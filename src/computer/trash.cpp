#include "computer/trash.hpp"

#include <array>
#include <cstdio>

#include "common/ascii.hpp"
#include "common/civil.hpp"
#include "common/utf8.hpp"
#include "computer/computer.hpp"
#include "computer/path.hpp"
#include "computer/shell/expand.hpp"
#include "computer/white_space.hpp"

namespace zl::trash {

namespace {

constexpr std::string_view k_record_suffix = ".trashinfo";
constexpr int k_max_copies = 999;
// World time 0 is 2026-09-17T09:00:00 UTC.
constexpr uint64_t k_epoch_offset_s = 1789635600;

std::string trim_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

std::string trash_root(std::string_view home) {
  return trim_trailing_slashes(home) + "/.local/share/Trash";
}

std::string record_path(std::string_view home, std::string_view name) {
  return info_dir(home) + "/" + std::string(name) + std::string(k_record_suffix);
}

// The last non-empty "/"-component, or "trashed" when there is none.
std::string base_name(std::string_view path) {
  const std::string trimmed = trim_trailing_slashes(path);
  const size_t slash = trimmed.rfind('/');
  std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  return base.empty() ? "trashed" : base;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return utf8_lossy(bytes);
}

bool taken(const computer::Vfs& vfs, std::string_view home, const std::string& name) {
  return vfs.metadata(files_dir(home) + "/" + name, false).has_value() ||
         vfs.metadata(record_path(home, name), false).has_value();
}

std::string fs_text(const computer::VfsError& error) { return error.display(); }

}  // namespace

std::string default_home(const computer::Computer& machine) {
  if (const auto home = machine.env.find("HOME"); home != machine.env.end()) return home->second;
  return "/home/" + machine.user;
}

std::string files_dir(std::string_view home) { return trash_root(home) + "/files"; }
std::string info_dir(std::string_view home) { return trash_root(home) + "/info"; }

std::string encode_path(std::string_view path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain =
        is_ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == '_' || c == '~';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::string format_deletion_date(uint64_t now) {
  const uint64_t seconds = now / 1000000 + k_epoch_offset_s;
  const uint64_t days = seconds / 86400;
  const uint64_t rest = seconds % 86400;
  const CivilDate date = civil_from_days(static_cast<int64_t>(days));
  const auto year = static_cast<uint64_t>(date.year);
  const uint64_t month = date.month;
  const uint64_t day = date.day;
  char text[64];
  std::snprintf(text, sizeof text, "%04llu-%02llu-%02lluT%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(year), static_cast<unsigned long long>(month),
                static_cast<unsigned long long>(day), static_cast<unsigned long long>(rest / 3600),
                static_cast<unsigned long long>(rest / 60 % 60),
                static_cast<unsigned long long>(rest % 60));
  return text;
}

Result<std::string> put(computer::Vfs& vfs, std::string_view user, std::string_view home,
                        std::string_view path, uint64_t now) {
  const std::string absolute = computer::normalize_path("/", path);
  const std::string root = trash_root(home);
  const std::string quoted = "cannot trash '" + absolute + "': ";
  if (absolute == root || absolute.starts_with(root + "/")) {
    return fail(ErrorCode::computer, quoted + "it is already in the trash");
  }
  if (!vfs.metadata(absolute, false))
    return fail(ErrorCode::computer, quoted + "No such file or directory");
  if (auto r = vfs.create_dir_all(files_dir(home), user, now); !r) {
    return fail(ErrorCode::computer, fs_text(r.error()));
  }
  if (auto r = vfs.create_dir_all(info_dir(home), user, now); !r) {
    return fail(ErrorCode::computer, fs_text(r.error()));
  }
  const std::string base = base_name(absolute);
  std::string name = base;
  for (int n = 2; taken(vfs, home, name); ++n) {
    if (n > k_max_copies)
      return fail(ErrorCode::computer, quoted + "too many copies of '" + base + "'");
    name = base + "." + std::to_string(n);
  }
  const std::string record = "[Trash Info]\nPath=" + encode_path(absolute) +
                             "\nDeletionDate=" + format_deletion_date(now) + "\n";
  if (auto r = vfs.rename(absolute, files_dir(home) + "/" + name, user); !r) {
    return fail(ErrorCode::computer, fs_text(r.error()));
  }
  if (auto r = vfs.write_file(record_path(home, name),
                              computer::Bytes(record.begin(), record.end()), user, now);
      !r) {
    return fail(ErrorCode::computer, fs_text(r.error()));
  }
  return name;
}

std::vector<TrashItem> list(const computer::Vfs& vfs, std::string_view home) {
  std::vector<TrashItem> items;
  const auto names = vfs.read_dir(info_dir(home));
  if (!names) return items;
  for (const std::string& file : *names) {
    if (!file.ends_with(k_record_suffix)) continue;
    const auto bytes = vfs.read_file(info_dir(home) + "/" + file);
    if (!bytes) continue;
    const std::string text = utf8_lossy(*bytes);
    std::string original;
    std::string deleted;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + start, end - start);
      if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
      if (line.starts_with("Path=")) {
        original = percent_decode(line.substr(5));
      } else if (line.starts_with("DeletionDate=")) {
        deleted = std::string(computer::trim_white_space(line.substr(13)));
      }
      start = end + 1;
    }
    if (original.empty()) continue;
    const std::string name = file.substr(0, file.size() - k_record_suffix.size());
    items.push_back(TrashItem{name, original, deleted, files_dir(home) + "/" + name});
  }
  return items;
}

uint64_t empty(computer::Vfs& vfs, std::string_view user, std::string_view home) {
  const std::vector<TrashItem> items = list(vfs, home);
  for (const TrashItem& item : items) {
    (void)vfs.remove(item.path, true, user);
    (void)vfs.remove(record_path(home, item.name), false, user);
  }
  if (const auto rest = vfs.read_dir(files_dir(home))) {
    for (const std::string& name : *rest)
      (void)vfs.remove(files_dir(home) + "/" + name, true, user);
  }
  return items.size();
}

std::vector<TrashItem> find(const computer::Vfs& vfs, std::string_view home,
                            std::string_view query) {
  std::vector<TrashItem> items = list(vfs, home);
  if (query.empty()) return items;
  std::vector<TrashItem> found;
  for (const TrashItem& item : items) {
    if (item.original == query || item.name == query) found.push_back(item);
  }
  if (!found.empty()) return found;
  const std::string base = base_name(query);
  for (const TrashItem& item : items) {
    const std::string own = base_name(item.original);
    if (own == base || shell::glob_match(query, own)) found.push_back(item);
  }
  return found;
}

Result<std::string> restore_item(computer::Vfs& vfs, std::string_view user, std::string_view home,
                                 const TrashItem& item, bool overwrite, uint64_t now) {
  if (vfs.metadata(item.original, false)) {
    if (!overwrite) {
      return fail(ErrorCode::computer,
                  "cannot restore '" + item.original + "': destination already exists");
    }
    // Clearing the way for an entry that is gone would lose the file in the
    // way with nothing to put back; refuse instead.
    if (!vfs.metadata(item.path, false)) {
      return fail(ErrorCode::computer,
                  "cannot restore '" + item.original + "': not found: " + item.path);
    }
    if (auto r = vfs.remove(item.original, true, user); !r)
      return fail(ErrorCode::computer, fs_text(r.error()));
  }
  std::string parent = trim_trailing_slashes(item.original);
  parent = parent.substr(0, parent.rfind('/') == std::string::npos ? 0 : parent.rfind('/'));
  if (parent.empty()) parent = "/";
  if (!vfs.metadata(parent, false)) {
    if (auto r = vfs.create_dir_all(parent, user, now); !r)
      return fail(ErrorCode::computer, fs_text(r.error()));
  }
  if (auto r = vfs.rename(item.path, item.original, user); !r) {
    return fail(ErrorCode::computer, fs_text(r.error()));
  }
  (void)vfs.remove(record_path(home, item.name), false, user);
  return item.original;
}

}  // namespace zl::trash
