// stat: the status of files in a fixed layout, a terse line or a format of
// % directives, or (-f) a description of the one simulated file system.

#include <array>
#include <expected>

#include "computer/files/display.hpp"
#include "computer/files/listing.hpp"
#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::files {

namespace {

using computer::Metadata;
using shell::CommandOutcome;
using shell::ToolOutput;

constexpr std::array<shell::LongOption, 5> k_long = {{
    {"format", U'c'},
    {"printf", U'c'},
    {"dereference", U'L'},
    {"file-system", U'f'},
    {"terse", U't'},
}};

constexpr std::string_view k_terse_format = "%n %s %b %f %u %g %d %i %h 0 0 %X %Y %Z %o";
constexpr std::string_view k_fs_format =
    "  File: \"%n\"\n"
    "    ID: 0        Namelen: %l     Type: %T\n"
    "Block size: %s       Fundamental block size: %S\n"
    "Blocks: Total: %b  Free: %f  Available: %a\n"
    "Inodes: Total: %c  Free: %d\n";
static_assert(k_fs_format.size() == 174);

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

std::string octal(uint32_t value, size_t width) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  } while (value != 0);
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

std::string hex(uint32_t value) {
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), k_digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return out;
}

void pad_right(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}
void pad_left(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

uint64_t blocks_of(const Metadata& meta) {
  const uint64_t size = shown_size(meta);
  return size / 512 + (size % 512 != 0 ? 1 : 0);
}

std::string_view type_text(const Metadata& meta) {
  return meta.is_symlink ? "symbolic link" : meta.is_dir ? "directory" : "regular file";
}

uint32_t raw_mode(const Metadata& meta) {
  const uint32_t type = meta.is_symlink ? 0120000 : meta.is_dir ? 040000 : 0100000;
  return meta.mode | type;
}

std::string epoch_seconds(uint64_t world_us) {
  return std::to_string(static_cast<int64_t>(world_us / 1000000) + k_epoch_unix_seconds);
}

// The full time of the default layout and %x..%z; the clock counts whole
// seconds, so the fraction is always zero.
std::string time_text(uint64_t world_us) { return date_time_text(world_us) + ".000000000 +0000"; }

ToolOutput trailing_percent() { return shell::usage_error_result("stat: trailing `%` in format"); }

// The shared reading of a format: backslash escapes (a file format also
// knows "\0") and % directives answered by `directive`, which returns false
// for a letter it does not know.
template <class Directive>
std::expected<std::string, ToolOutput> expand(std::string_view format, bool nul_escape,
                                              std::string_view unsupported, Directive directive) {
  std::string out;
  out.reserve(format.size() + 32);
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\\' && i + 1 < format.size()) {
      const char next = format[++i];
      if (next == 'n') {
        out += '\n';
      } else if (next == 't') {
        out += '\t';
      } else if (next == '0' && nul_escape) {
        out += '\0';
      } else {
        out += next;
      }
      continue;
    }
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 == format.size()) return std::unexpected(trailing_percent());
    const char letter = format[++i];
    if (letter == '%') {
      out += '%';
    } else if (!directive(out, letter)) {
      // The directive as typed, a whole UTF-8 character when it is one.
      size_t end = i + 1;
      while (end < format.size() && (static_cast<unsigned char>(format[end]) & 0xC0) == 0x80) {
        ++end;
      }
      std::string message;
      message.reserve(unsupported.size() + (end - i) + 4);
      message.append(unsupported).append(" `%").append(format.substr(i, end - i)).append("`");
      return std::unexpected(shell::usage_error_result(std::move(message)));
    }
  }
  return out;
}

struct FileFacts {
  const computer::Computer& machine;
  std::string_view operand;
  const Metadata& meta;
};

std::expected<std::string, ToolOutput> stat_format(const FileFacts& f, std::string_view format) {
  const Metadata& meta = f.meta;
  return expand(format, true, "stat: unsupported conversion", [&](std::string& out, char letter) {
    switch (letter) {
      case 'A':
        out += mode_string(meta.mode, meta.is_dir, meta.is_symlink);
        break;
      case 'B':
        out += "512";
        break;
      case 'F':
        out += type_text(meta);
        break;
      case 'G':
        out += meta.group;
        break;
      case 'N':
        out.append("'").append(f.operand).append("'");
        if (meta.is_symlink && meta.target) out.append(" -> '").append(*meta.target).append("'");
        break;
      case 'T':
      case 't':
        out += '0';
        break;
      case 'U':
        out += meta.owner;
        break;
      case 'W':
        out += epoch_seconds(meta.created);
        break;
      case 'X':
        out += epoch_seconds(meta.accessed);
        break;
      case 'Y':
        out += epoch_seconds(meta.modified);
        break;
      case 'Z':
        out += epoch_seconds(meta.changed);
        break;
      case 'a':
        out += octal(meta.mode & 07777, 1);
        break;
      case 'b':
        out += std::to_string(blocks_of(meta));
        break;
      case 'd':
        out += '1';
        break;
      case 'f':
        out += hex(raw_mode(meta));
        break;
      case 'g':
        out += std::to_string(f.machine.hardware.gid);
        break;
      case 'h':
        out += std::to_string(meta.links);
        break;
      case 'i':
        out += std::to_string(meta.inode);
        break;
      case 'm':
        out += '/';
        break;
      case 'n':
        out += f.operand;
        break;
      case 'o':
        out += "4096";
        break;
      case 's':
        out += std::to_string(shown_size(meta));
        break;
      case 'u':
        out += std::to_string(f.machine.hardware.uid);
        break;
      case 'w':
        out += time_text(meta.created);
        break;
      case 'x':
        out += time_text(meta.accessed);
        break;
      case 'y':
        out += time_text(meta.modified);
        break;
      case 'z':
        out += time_text(meta.changed);
        break;
      default:
        return false;
    }
    return true;
  });
}

std::expected<std::string, ToolOutput> stat_fs_format(const computer::Computer& machine,
                                                      std::string_view format,
                                                      std::string_view operand) {
  uint64_t used = 0;
  uint64_t nodes = 0;
  for (const shell::TreeEntry& node : shell::walk_tree(machine, "/")) {
    // Saturating: a sum past 2^64 already means "no space left".
    const uint64_t rounded = node.size / 4096 * 4096 + (node.size % 4096 != 0 ? 4096 : 0);
    used = rounded > UINT64_MAX - used ? UINT64_MAX : used + rounded;
    ++nodes;
  }
  const uint64_t disk = machine.hardware.disk_bytes;
  const std::string total_blocks = std::to_string(disk / 4096);
  const std::string free_blocks = std::to_string(disk < used ? 0 : (disk - used) / 4096);
  return expand(format, false, "stat: unsupported filesystem conversion",
                [&](std::string& out, char letter) {
                  switch (letter) {
                    case 'S':
                    case 's':
                      out += "4096";
                      break;
                    case 'T':
                      out += "ext2/ext3";
                      break;
                    case 'a':
                    case 'f':
                      out += free_blocks;
                      break;
                    case 'b':
                      out += total_blocks;
                      break;
                    case 'c':
                      out += std::to_string(nodes);
                      break;
                    case 'd':
                    case 'i':
                      out += '0';
                      break;
                    case 'l':
                      out += "255";
                      break;
                    case 'n':
                      out += operand;
                      break;
                    case 't':
                      out += "ef53";
                      break;
                    default:
                      return false;
                  }
                  return true;
                });
}

std::string default_layout(const FileFacts& f) {
  const Metadata& meta = f.meta;
  const auto& hw = f.machine.hardware;
  std::string out;
  out.reserve(512);
  out.append("  File: ").append(f.operand);
  if (meta.is_symlink && meta.target) out.append(" -> ").append(*meta.target);
  out += "\n  Size: ";
  pad_right(out, std::to_string(shown_size(meta)), 10);
  out += "\tBlocks: ";
  pad_right(out, std::to_string(blocks_of(meta)), 10);
  out += " IO Block: ";
  pad_right(out, "4096", 6);
  out.append(" ").append(type_text(meta)).append("\n");
  out += "Device: 1,0\tInode: ";
  pad_right(out, std::to_string(meta.inode), 11);
  out.append(" Links: ").append(std::to_string(meta.links)).append("\n");
  out.append("Access: (").append(octal(meta.mode & 07777, 4)).append("/");
  out.append(mode_string(meta.mode, meta.is_dir, meta.is_symlink)).append(")  Uid: (");
  pad_left(out, std::to_string(hw.uid), 5);
  out += '/';
  pad_left(out, meta.owner, 8);
  out += ")   Gid: (";
  pad_left(out, std::to_string(hw.gid), 5);
  out += '/';
  pad_left(out, meta.group, 8);
  out += ")\n";
  out.append("Access: ").append(time_text(meta.accessed)).append("\n");
  out.append("Modify: ").append(time_text(meta.modified)).append("\n");
  out.append("Change: ").append(time_text(meta.changed)).append("\n");
  out.append(" Birth: ").append(time_text(meta.created)).append("\n");
  return out;
}

}  // namespace

CommandOutcome stat_command(const shell::CommandCall& call) {
  const computer::Computer& machine = call.machine;
  auto parsed = shell::parse_command_options("stat", call.operands, "Lft", "c", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) return fail(shell::usage_error_result("stat: missing operand"));
  const std::optional<std::string> format = parsed->value(U'c');
  const bool follow = parsed->has(U'L');
  const bool file_system = parsed->has(U'f');
  const bool terse = parsed->has(U't');

  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    if (auto reach = machine.vfs.check_access(path, machine.user, false, false, false); !reach) {
      return fail(shell::vfs_error_result(reach.error()));
    }
    if (file_system) {
      if (!machine.vfs.metadata(path, false)) {
        return fail(shell::failure_result("cannot read file system information for '" + operand +
                                          "': No such file or directory"));
      }
      auto text = stat_fs_format(machine, format ? *format : k_fs_format, operand);
      if (!text) return fail(std::move(text.error()));
      out += *text;
      if (format) out += '\n';
      continue;
    }
    const auto meta = machine.vfs.metadata(path, follow);
    if (!meta) return fail(shell::vfs_error_result(meta.error()));
    const FileFacts facts{machine, operand, *meta};
    if (format || terse) {
      auto text = stat_format(facts, format ? *format : k_terse_format);
      if (!text) return fail(std::move(text.error()));
      out += *text;
      out += '\n';
    } else {
      out += default_layout(facts);
    }
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::files
