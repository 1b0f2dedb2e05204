// cp and copy-item: files, symbolic links and directory trees.

#include "computer/files/cp.hpp"

#include <array>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "computer/files/copy_commands.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

using Failure = std::unexpected<shell::ToolOutput>;

std::string in_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.append("'").append(text).append("'");
  return out;
}

Failure into_itself(std::string_view display, std::string_view destination) {
  return Failure(shell::failure_result("cannot copy a directory, " + in_quotes(display) +
                                       ", into itself, " + in_quotes(destination)));
}

// One copy walks the source tree depth first without recursion: the source,
// destination and display paths live in three buffers that grow by "/" and
// a name on the way down and are cut back on the way up, so a deep tree
// costs neither call stack nor a copy of every path per level.
class Copier {
 public:
  Copier(computer::Computer& machine, const CopyOptions& options, uint64_t now, OutputLines& out)
      : machine_(machine), vfs_(machine.vfs), options_(options), now_(now), out_(out) {}

  std::expected<void, shell::ToolOutput> run(std::string_view source, std::string_view destination,
                                             std::string_view display) {
    source_.assign(source);
    destination_.assign(destination);
    display_.assign(display);
    Started first = ZL_TRY(start(true));
    if (auto* names = std::get_if<Names>(&first)) {
      frames_.push_back(
          Frame{std::move(*names), 0, source_.size(), destination_.size(), display_.size()});
    } else {
      return std::get<bool>(first) ? finish() : std::expected<void, shell::ToolOutput>();
    }
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      source_.resize(frame.source_size);
      destination_.resize(frame.destination_size);
      display_.resize(frame.display_size);
      if (frame.next == frame.names.size()) {
        frames_.pop_back();
        ZL_TRY(finish());
        continue;
      }
      const std::string& name = frame.names[frame.next++];
      descend(source_, name);
      descend(destination_, name);
      descend(display_, name);
      Started entry = ZL_TRY(start(false));
      if (auto* names = std::get_if<Names>(&entry)) {
        frames_.push_back(
            Frame{std::move(*names), 0, source_.size(), destination_.size(), display_.size()});
      } else if (std::get<bool>(entry)) {
        ZL_TRY(finish());
      }
    }
    return {};
  }

 private:
  using Names = std::vector<std::string>;
  // A directory's entry names still to copy, or whether the entry was
  // copied (true) or left alone because the destination exists (false).
  using Started = std::variant<bool, Names>;

  struct Frame {
    Names names;
    size_t next = 0;
    size_t source_size = 0;
    size_t destination_size = 0;
    size_t display_size = 0;
  };

  static void descend(std::string& path, std::string_view name) {
    path.resize(without_trailing_slashes(path).size());
    path.append("/").append(name);
  }

  // Whether the destination, or the nearest directory above it that exists,
  // is the source directory or lies below it once links are followed: such
  // a copy would list its own copies as more source.
  bool destination_within(uint64_t source_inode) const {
    for (std::string path = destination_;; path = computer::parent_path(path)) {
      if (const auto reached = vfs_.resolve(path, true))
        return vfs_.is_within(source_inode, *reached);
      if (path == "/") return false;
    }
  }

  // Everything up to the copy of a directory's entries.
  std::expected<Started, shell::ToolOutput> start(bool top) {
    const auto meta = vfs_.metadata(source_, false);
    if (!meta) {
      return Failure(shell::failure_result("cannot stat " + in_quotes(display_) +
                                           ": No such file or directory"));
    }
    if (meta->is_dir) {
      if (!options_.recursive) {
        return Failure(
            shell::failure_result("-r not specified; omitting directory " + in_quotes(display_)));
      }
      const std::string_view stem = without_trailing_slashes(source_);
      const bool below = destination_.size() > stem.size() && destination_.starts_with(stem) &&
                         destination_[stem.size()] == '/';
      // A directory this copy made is never copied again, and the first
      // level also looks through links, so no copy can feed on itself.
      if (destination_ == source_ || below || created_.contains(meta->inode) ||
          (top && destination_within(meta->inode))) {
        return into_itself(display_, destination_);
      }
    }

    const auto existing = vfs_.metadata(destination_, false);
    if (existing && !meta->is_dir) {
      if (options_.interactive || options_.no_clobber) return Started(false);
      if (options_.force && !existing->is_dir && !same_node(*meta, existing->inode)) {
        (void)vfs_.remove(destination_, false, machine_.user);
      }
    }

    if (options_.no_dereference && meta->is_symlink) {
      const std::string target = ZL_TRY(as_command(vfs_.read_link(source_)));
      if (vfs_.metadata(destination_, false))
        ZL_TRY(as_command(vfs_.remove(destination_, false, machine_.user)));
      ZL_TRY(as_command(computer::create_symlink(vfs_, target, destination_, machine_.user, now_)));
      return Started(true);
    }
    if (meta->is_dir) {
      if (vfs_.resolve(destination_, true)) {
        const auto followed = vfs_.metadata(destination_, true);
        if (!followed || !followed->is_dir) {
          return Failure(shell::failure_result("cannot overwrite non-directory " +
                                               in_quotes(destination_) + " with directory " +
                                               in_quotes(display_)));
        }
      } else {
        ZL_TRY(as_command(vfs_.create_dir_all(destination_, machine_.user, now_)));
        if (const auto made = vfs_.resolve(destination_, true)) created_.insert(*made);
      }
      return Started(ZL_TRY(as_command(vfs_.read_dir_checked(source_, machine_.user))));
    }

    ZL_TRY(as_command(vfs_.check_access(source_, machine_.user, true, false, false)));
    computer::Bytes bytes = ZL_TRY(as_command(vfs_.read_file(source_)));
    const bool existed = vfs_.metadata(destination_, false).has_value();
    ZL_TRY(as_command(vfs_.write_file(destination_, std::move(bytes), machine_.user, now_)));
    if (!existed && !options_.preserve) {
      // Special bits never travel with a plain copy.
      const auto mode = static_cast<uint16_t>(meta->mode & ~vfs_.umask & 0777);
      ZL_TRY(as_command(vfs_.set_mode(destination_, mode, machine_.user)));
    }
    return Started(true);
  }

  // Whether removing the destination would remove what the copy reads: the
  // source itself, or the file a followed source link leads to.
  bool same_node(const computer::Metadata& source, uint64_t destination_inode) const {
    if (source.inode == destination_inode) return true;
    const auto read = vfs_.resolve(source_, true);
    return read && *read == destination_inode;
  }

  // After an entry (and for a directory all of its entries) is copied.
  std::expected<void, shell::ToolOutput> finish() {
    if (options_.preserve)
      ZL_TRY(as_command(vfs_.copy_metadata(source_, destination_, machine_.user)));
    if (options_.verbose) out_.add({"'", display_, "' -> '", destination_, "'"});
    return {};
  }

  computer::Computer& machine_;
  computer::Vfs& vfs_;
  const CopyOptions& options_;
  uint64_t now_;
  OutputLines& out_;
  std::string source_;
  std::string destination_;
  std::string display_;
  std::vector<Frame> frames_;
  std::set<uint64_t> created_;
};

constexpr std::array<shell::LongOption, 11> k_cp_long = {{
    {"recursive", U'r'},
    {"archive", U'a'},
    {"force", U'f'},
    {"preserve", U'p'},
    {"interactive", U'i'},
    {"no-clobber", U'n'},
    {"verbose", U'v'},
    {"no-dereference", U'd'},
    {"dereference", U'L'},
    {"target-directory", U't'},
    {"no-target-directory", U'T'},
}};

}  // namespace

std::expected<void, shell::ToolOutput> copy_entry(
    computer::Computer& machine, std::string_view source, std::string_view destination,
    std::string_view display, const CopyOptions& options, uint64_t now, OutputLines& out) {
  return Copier(machine, options, now, out).run(source, destination, display);
}

shell::CommandOutcome run_cp(const shell::CommandCall& call) {
  const std::vector<std::string> args = shell::map_winshell_switches(call.operands);
  auto parsed = shell::parse_command_options("cp", args, "rRafpnivdLPT", "t", k_cp_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));

  CopyOptions options;
  options.recursive = parsed->has(U'r') || parsed->has(U'R') || parsed->has(U'a');
  options.preserve = parsed->has(U'a') || parsed->has(U'p');
  options.no_dereference =
      (parsed->has(U'a') || parsed->has(U'd') || parsed->has(U'P')) && !parsed->has(U'L');
  options.interactive = parsed->has(U'i');
  options.no_clobber = parsed->has(U'n');
  options.force = parsed->has(U'f');
  options.verbose = parsed->has(U'v');

  auto plan = plan_destination(call.machine, "cp", *parsed, parsed->operands);
  if (!plan) return shell::CommandOutcome::finished(std::move(plan.error()));

  OutputLines out;
  for (const std::string& operand : plan->sources) {
    const std::string source = computer::normalize_path(call.machine.cwd, operand);
    const std::string destination = destination_for(*plan, source);
    if (auto copied =
            copy_entry(call.machine, source, destination, operand, options, call.now, out);
        !copied) {
      return shell::CommandOutcome::finished(std::move(copied.error()));
    }
  }
  return shell::CommandOutcome::output(out.take());
}

}  // namespace zl::files
