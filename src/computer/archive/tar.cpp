#include "computer/archive/tar.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "common/civil.hpp"
#include "common/decimal.hpp"
#include "computer/archive/archive.hpp"
#include "computer/archive/gzip_member.hpp"
#include "computer/archive/member_name.hpp"
#include "computer/files/listing.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::archive {

namespace {

// strip-components has no short letter; a private-use code point stands
// for it in the option tables.
constexpr char32_t k_strip = U'\uE000';
constexpr std::string_view k_value_letters = "fC\uE000";

constexpr std::array<shell::LongOption, 11> k_long = {{
    {"create", U'c'},
    {"extract", U'x'},
    {"get", U'x'},
    {"list", U't'},
    {"file", U'f'},
    {"verbose", U'v'},
    {"gzip", U'z'},
    {"gunzip", U'z'},
    {"ungzip", U'z'},
    {"directory", U'C'},
    {"strip-components", k_strip},
}};

shell::ToolOutput tar_failure(std::string message, uint32_t status = 1) {
  return shell::error_output(std::move(message), status);
}

shell::CommandOutcome failed(std::string message, uint32_t status = 1) {
  return shell::CommandOutcome::finished(tar_failure(std::move(message), status));
}

// The members of one operand, in walk order.
std::expected<void, shell::ToolOutput> add_operand(computer::Computer& machine,
                                                   std::string_view directory,
                                                   std::string_view operand, bool verbose,
                                                   std::vector<TarEntry>& entries,
                                                   std::string& output) {
  const computer::Vfs& vfs = machine.vfs;
  const std::string base = member_name(operand);
  if (base.empty()) {
    return std::unexpected(
        tar_failure("tar: " + std::string(operand) + ": not a valid member name", 2));
  }
  const std::string source = computer::normalize_path(directory, operand);
  // A dangling link has an entry of its own and is archived as a link.
  if (!vfs.exists(source) && !vfs.metadata(source, false)) {
    return std::unexpected(
        tar_failure("tar: " + std::string(operand) + ": Cannot stat: No such file or directory"));
  }
  for (const shell::TreeEntry& walked : shell::walk_tree(machine, source)) {
    TarEntry entry;
    if (walked.path == source) {
      entry.name = base;
    } else {
      std::string_view rest = std::string_view(walked.path).substr(source.size());
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      entry.name = base + "/" + std::string(rest);
    }
    const auto meta = vfs.metadata(walked.path, false);
    if (!meta) return std::unexpected(shell::vfs_error_result(meta.error()));
    if (meta->is_symlink) {
      auto target = vfs.read_link(walked.path);
      if (!target) return std::unexpected(shell::vfs_error_result(target.error()));
      entry.link_target = std::move(*target);
      entry.kind = '2';
    } else if (meta->is_dir) {
      entry.name += "/";
      entry.kind = '5';
    } else {
      auto readable = vfs.check_access(walked.path, machine.user, true, false, false);
      auto bytes = readable
                       ? vfs.read_file(walked.path)
                       : computer::VfsResult<computer::Bytes>(std::unexpected(readable.error()));
      if (!bytes) {
        return std::unexpected(
            tar_failure("tar: " + entry.name + ": Cannot read: " + bytes.error().display()));
      }
      entry.data = std::move(*bytes);
      entry.size = entry.data.size();
      entry.kind = '0';
    }
    entry.owner = meta->owner;
    entry.group = meta->group;
    entry.mode = static_cast<uint16_t>(meta->mode & 07777u);
    entry.mtime = unix_seconds(meta->modified);
    if (verbose) output.append(entry.name).append("\n");
    entries.push_back(std::move(entry));
  }
  return {};
}

shell::CommandOutcome create(computer::Computer& machine, std::span<const std::string> operands,
                             const std::string& archive, const std::string& directory, bool verbose,
                             bool gzip, uint64_t now) {
  if (operands.empty()) return failed("tar: cowardly refusing to create an empty archive", 2);
  const auto dir = machine.vfs.metadata(directory, true);
  if (!dir || !dir->is_dir) {
    return failed("tar: " + directory + ": Cannot chdir: No such file or directory");
  }
  std::vector<TarEntry> entries;
  std::string output;
  for (const std::string& operand : operands) {
    if (auto added = add_operand(machine, directory, operand, verbose, entries, output); !added) {
      return shell::CommandOutcome::finished(std::move(added.error()));
    }
  }
  auto bytes = write_tar(entries);
  if (!bytes) return failed(std::move(bytes.error()));
  if (gzip) *bytes = gzip_compress(*bytes, static_cast<uint32_t>(unix_seconds(now)));
  if (auto written = machine.vfs.write_file(archive, std::move(*bytes), machine.user, now);
      !written) {
    return failed("tar: " + archive + ": Cannot write: " + written.error().display());
  }
  return shell::CommandOutcome::output(std::move(output));
}

// "YYYY-MM-DD HH:MM" in UTC of a member time, after the round trip through
// world time (so times before the epoch show the epoch).
std::string listing_date(uint64_t seconds) {
  const uint64_t shown = world_micros(seconds) / 1000000 + k_epoch_unix_seconds;
  const CivilDate date = civil_from_days(static_cast<int64_t>(shown / 86400));
  const uint64_t in_day = shown % 86400;
  auto two = [](uint64_t v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
  };
  std::string year = std::to_string(date.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + "-" + two(date.month) + "-" + two(date.day) + " " + two(in_day / 3600) + ":" +
         two(in_day % 3600 / 60);
}

// Splits on any of the separators; empty pieces kept.
std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

shell::ToolOutput refused_member(std::string_view stored) {
  return tar_failure("tar: " + std::string(stored) + ": Contains '..'; member not extracted");
}

shell::ToolOutput member_vfs_failure(std::string_view name, std::string_view what,
                                     const computer::VfsError& error) {
  return tar_failure("tar: " + std::string(name) + ": " + std::string(what) + ": " +
                     error.display());
}

// Times first: setting them needs write permission, which the member's own
// mode (0555, 0444) may take away.
void apply_attributes(computer::Vfs& vfs, const std::string& path, uint16_t mode, uint64_t time,
                      const std::string& user, uint64_t now) {
  (void)vfs.set_times(path, time, time, user, now, true);
  (void)vfs.set_mode(path, mode, user);
}

}  // namespace

std::string list_tar(std::span<const TarEntry> entries, bool verbose) {
  std::string out;
  if (!verbose) {
    for (const TarEntry& entry : entries) out.append(entry.name).append("\n");
    return out;
  }
  size_t width = 0;
  for (const TarEntry& entry : entries) width = std::max(width, std::to_string(entry.size).size());
  for (const TarEntry& entry : entries) {
    const std::string size = std::to_string(entry.size);
    out += files::mode_string(entry.mode, entry.kind == '5', entry.kind == '2');
    out.append(" ").append(entry.owner).append("/").append(entry.group).append(" ");
    out.append(width - size.size(), ' ').append(size).append(" ");
    out.append(listing_date(entry.mtime)).append(" ").append(entry.name);
    if (entry.kind == '2') out.append(" -> ").append(entry.link_target);
    out.append("\n");
  }
  return out;
}

std::expected<std::string, shell::ToolOutput> extract_tar(computer::Computer& machine,
                                                          std::span<const TarEntry> entries,
                                                          std::string_view directory,
                                                          uint64_t strip, bool verbose,
                                                          uint64_t now) {
  computer::Vfs& vfs = machine.vfs;
  const std::string& user = machine.user;
  std::string output;
  // Directory attributes are applied last, children first, so a read-only
  // directory still receives its entries.
  std::vector<std::tuple<std::string, uint16_t, uint64_t>> directories;
  for (const TarEntry& entry : entries) {
    for (const std::string_view piece : split_any(entry.name, "/\\")) {
      if (piece == "..") return std::unexpected(refused_member(entry.name));
    }
    std::vector<std::string_view> pieces;
    for (const std::string_view piece : split_any(entry.name, "/")) {
      if (!piece.empty()) pieces.push_back(piece);
    }
    if (strip > 0) {
      if (pieces.size() <= strip) continue;
      pieces.erase(pieces.begin(), pieces.begin() + static_cast<ptrdiff_t>(strip));
    }
    std::string name;
    for (const std::string_view piece : pieces) {
      if (!name.empty()) name.push_back('/');
      name.append(piece);
    }
    // A leading backslash would make the path normaliser start from the
    // root; the member stays below the directory as "/etc/x" does.
    const size_t lead = name.find_first_not_of('\\');
    name.erase(0, lead == std::string::npos ? name.size() : lead);
    if (name.empty()) continue;
    // "C:..." would read as an absolute drive path.
    if (name.size() > 1 && name[1] == ':') return std::unexpected(refused_member(entry.name));

    const std::string destination = computer::normalize_path(directory, name);
    const size_t slash = destination.rfind('/');
    const std::string parent = slash == 0 ? "/" : destination.substr(0, slash);
    if (auto made = vfs.create_dir_all(parent, user, now); !made) {
      return std::unexpected(member_vfs_failure(name, "Cannot mkdir", made.error()));
    }
    if (verbose) output.append(entry.name).append("\n");
    const uint64_t time = world_micros(entry.mtime);
    if (entry.kind == '5') {
      if (auto made = vfs.create_dir_all(destination, user, now); !made) {
        return std::unexpected(member_vfs_failure(name, "Cannot mkdir", made.error()));
      }
      directories.emplace_back(destination, entry.mode, time);
      continue;
    }
    if (vfs.metadata(destination, false)) {
      if (auto removed = vfs.remove(destination, false, user); !removed) {
        return std::unexpected(member_vfs_failure(name, "Cannot unlink", removed.error()));
      }
    }
    if (entry.kind == '2') {
      if (auto linked = computer::create_symlink(vfs, entry.link_target, destination, user, time);
          !linked) {
        return std::unexpected(member_vfs_failure(name, "Cannot symlink", linked.error()));
      }
      continue;
    }
    if (auto written = vfs.write_file(destination, entry.data, user, time); !written) {
      return std::unexpected(member_vfs_failure(name, "Cannot write", written.error()));
    }
    apply_attributes(vfs, destination, entry.mode, time, user, now);
  }
  std::sort(directories.begin(), directories.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    const auto& [path, mode, time] = *it;
    apply_attributes(vfs, path, mode, time, user, now);
  }
  return output;
}

shell::CommandOutcome run_tar(computer::Computer& machine, std::span<const std::string> args,
                              uint64_t now) {
  auto parsed = shell::parse_command_options("tar", args, "cxtvz", k_value_letters, k_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));

  std::vector<char32_t> modes;
  for (const auto& [letter, value] : parsed->options) {
    if ((letter == U'c' || letter == U'x' || letter == U't') &&
        std::find(modes.begin(), modes.end(), letter) == modes.end()) {
      modes.push_back(letter);
    }
  }
  if (modes.size() != 1) return failed("tar: exactly one of -c, -x or -t must be given", 2);
  const auto file = parsed->value(U'f');
  if (!file) return failed("tar: -f ARCHIVE is required: this world has no default tape device", 2);
  if (*file == "-") {
    return failed("tar: -f -: reading or writing the archive on a pipe is not supported", 2);
  }
  const std::string archive = computer::normalize_path(machine.cwd, *file);
  const auto chdir = parsed->value(U'C');
  const std::string directory = chdir ? computer::normalize_path(machine.cwd, *chdir) : machine.cwd;
  uint64_t strip = 0;
  if (const auto value = parsed->value(k_strip)) {
    const auto number = parse_decimal(*value);
    if (!number) return failed("tar: --strip-components=" + *value + ": invalid number", 2);
    strip = *number;
  }
  const bool verbose = parsed->has(U'v');
  const bool gzip = parsed->has(U'z');

  if (modes.front() == U'c') {
    return create(machine, parsed->operands, archive, directory, verbose, gzip, now);
  }

  const auto readable = machine.vfs.check_access(archive, machine.user, true, false, false);
  auto bytes = readable ? machine.vfs.read_file(archive)
                        : computer::VfsResult<computer::Bytes>(std::unexpected(readable.error()));
  if (!bytes) return failed("tar: " + *file + ": Cannot open: No such file or directory");
  if (gzip) {
    auto plain = gzip_decompress(*bytes);
    if (!plain) return failed("tar: " + *file + ": " + plain.error());
    *bytes = std::move(*plain);
  }
  auto entries = read_tar(*bytes);
  if (!entries) return failed(std::move(entries.error()));
  if (modes.front() == U't') return shell::CommandOutcome::output(list_tar(*entries, verbose));
  auto extracted = extract_tar(machine, *entries, directory, strip, verbose, now);
  if (!extracted) return shell::CommandOutcome::finished(std::move(extracted.error()));
  return shell::CommandOutcome::output(std::move(*extracted));
}

shell::CommandOutcome tar_command(const shell::CommandCall& call) {
  return run_tar(call.machine, call.operands, call.now);
}

}  // namespace zl::archive
