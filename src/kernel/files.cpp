#include "kernel/files.hpp"

#include <memory>

#include "computer/path.hpp"
#include "computer/trash.hpp"
#include "kernel/journal.hpp"
#include "kernel/machine_value.hpp"
#include "kernel/value.hpp"

namespace zl::kernel {

namespace {

constexpr std::string_view k_trash_suffix = "/.local/share/Trash/files";

std::unexpected<SimError> fs_failure(const computer::VfsError& error) {
  return fail(ErrorCode::computer, error.display());
}

template <class T>
Result<T> fs_check(computer::VfsResult<T> r) {
  if (!r) return fs_failure(r.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

// The machine taken for changing, with the tick read before it.
struct Target {
  computer::Computer* machine;
  uint64_t now;
  std::string resolve(std::string_view path) const {
    return computer::normalize_path(machine->cwd, path);
  }
};

Result<Target> take(Kernel& kernel, std::string_view machine) {
  const uint64_t now = kernel.state->clock.tick;
  computer::Computer* m = ZL_TRY(find_computer_mut(kernel, machine));
  return Target{m, now};
}

void journal(Kernel& kernel, std::string_view kind, std::string_view machine,
             std::string_view actor, Json data) {
  journal_append(kernel, kind, std::string(machine), std::string(actor), std::move(data));
}

std::string without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

Result<void> write_file(Kernel& kernel, std::string_view machine, std::string_view actor,
                        std::string_view path, const std::vector<uint8_t>& bytes) {
  const Target t = ZL_TRY(take(kernel, machine));
  // The file and its journal record hold the one buffer: a written byte is
  // stored once.
  auto content = std::make_shared<const computer::Bytes>(bytes);
  ZL_TRY(fs_check(t.machine->vfs.write_content(t.resolve(path), content, t.machine->user, t.now)));
  journal(
      kernel, "filesystem.write", machine, actor,
      Json{{"bytes", Json::binary(SharedBytes(std::move(content)))}, {"path", std::string(path)}});
  return {};
}

Result<void> create_file(Kernel& kernel, std::string_view machine, std::string_view actor,
                         std::string_view path) {
  const Target t = ZL_TRY(take(kernel, machine));
  const std::string full = t.resolve(path);
  if (t.machine->vfs.exists(full)) return fail(ErrorCode::computer, "already exists: " + std::string(path));
  ZL_TRY(fs_check(t.machine->vfs.write_file(full, {}, t.machine->user, t.now)));
  journal(kernel, "filesystem.write", machine, actor,
          Json{{"bytes", Json::array()}, {"path", std::string(path)}});
  return {};
}

Result<void> make_dir(Kernel& kernel, std::string_view machine, std::string_view actor,
                      std::string_view path) {
  const Target t = ZL_TRY(take(kernel, machine));
  ZL_TRY(fs_check(t.machine->vfs.create_dir_all(t.resolve(path), t.machine->user, t.now)));
  journal(kernel, "filesystem.mkdir", machine, actor, Json{{"path", std::string(path)}});
  return {};
}

Result<void> copy_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                       std::string_view from, std::string_view to) {
  const Target t = ZL_TRY(take(kernel, machine));
  ZL_TRY(
      fs_check(t.machine->vfs.copy_tree(t.resolve(from), t.resolve(to), t.machine->user, t.now)));
  journal(kernel, "filesystem.copy", machine, actor,
          Json{{"from", std::string(from)}, {"to", std::string(to)}});
  return {};
}

Result<void> move_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                       std::string_view from, std::string_view to) {
  const Target t = ZL_TRY(take(kernel, machine));
  const std::string destination = t.resolve(to);
  if (t.machine->vfs.exists(destination)) {
    return fail(ErrorCode::computer, "already exists: " + std::string(to));
  }
  ZL_TRY(fs_check(t.machine->vfs.rename(t.resolve(from), destination, t.machine->user)));
  journal(kernel, "filesystem.move", machine, actor,
          Json{{"from", std::string(from)}, {"to", std::string(to)}});
  return {};
}

Result<std::string> trash_path(Kernel& kernel, std::string_view machine, std::string_view actor,
                               std::string_view path, std::string_view trash_folder) {
  const Target t = ZL_TRY(take(kernel, machine));
  const std::string victim = t.resolve(path);
  const std::string folder = t.resolve(trash_folder);
  const std::string victim_dir = without_trailing_slashes(victim);
  if (folder == victim || folder.starts_with(victim_dir + "/")) {
    return fail(ErrorCode::invalid, "cannot move the trash into itself");
  }
  std::string home = without_trailing_slashes(folder);
  if (home.size() > 24 && home.ends_with(k_trash_suffix)) {
    home.resize(home.size() - k_trash_suffix.size());
  } else {
    home = home_dir(*t.machine);
  }
  const std::string name =
      ZL_TRY(trash::put(t.machine->vfs, t.machine->user, home, victim, t.now));
  std::string entry = trash::files_dir(home) + "/" + name;
  journal(kernel, "filesystem.trash", machine, actor,
          Json{{"path", std::string(path)}, {"trash", entry}});
  return entry;
}

Result<uint64_t> empty_trash(Kernel& kernel, std::string_view machine, std::string_view actor) {
  const Target t = ZL_TRY(take(kernel, machine));
  const uint64_t emptied = trash::empty(t.machine->vfs, t.machine->user, home_dir(*t.machine));
  journal(kernel, "filesystem.trash_empty", machine, actor, Json{{"emptied", emptied}});
  return emptied;
}

Result<std::string> restore_from_trash(Kernel& kernel, std::string_view machine,
                                       std::string_view actor, std::string_view item) {
  const Target t = ZL_TRY(take(kernel, machine));
  const std::string home = home_dir(*t.machine);
  std::string_view query = item;
  const std::string prefix = trash::files_dir(home) + "/";
  if (query.starts_with(prefix)) query.remove_prefix(prefix.size());
  const std::string name = without_trailing_slashes(query);

  const std::vector<trash::TrashItem> found = trash::find(t.machine->vfs, home, name);
  const std::string quoted = "'" + std::string(item) + "'";
  if (found.empty()) return fail(ErrorCode::not_found, "nothing in the trash matches " + quoted);
  if (found.size() > 1) {
    std::string paths;
    for (const trash::TrashItem& f : found) {
      if (!paths.empty()) paths += ", ";
      paths += f.original;
    }
    return fail(ErrorCode::invalid, "more than one trashed item matches " + quoted + ": " + paths);
  }
  std::string restored = ZL_TRY(
      trash::restore_item(t.machine->vfs, t.machine->user, home, found.front(), false, t.now));
  journal(kernel, "filesystem.restore", machine, actor,
          Json{{"from", found.front().path}, {"path", restored}});
  return restored;
}

Result<std::vector<uint8_t>> read_file(const Kernel& kernel, std::string_view machine,
                                       std::string_view path) {
  const computer::Computer* m = ZL_TRY(find_computer(kernel, machine));
  const std::string full = computer::normalize_path(m->cwd, path);
  ZL_TRY(fs_check(m->vfs.check_access(full, m->user, true, false, false)));
  return fs_check(m->vfs.read_file(full));
}

}  // namespace zl::kernel
