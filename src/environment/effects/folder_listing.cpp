#include "environment/effects/folder_listing.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "applications/photos.hpp"
#include "applications/window_delivery.hpp"
#include "computer/computer.hpp"
#include "computer/path.hpp"
#include "computer/trash.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::effects {
namespace {

std::string_view trim_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

bool may_read_and_enter(const computer::Computer& computer, std::string_view path) {
  return computer.vfs.check_access(path, computer.user, true, false, true).has_value();
}

// Only a refusal of the rights counts as denied; a folder that is not there
// is reported as missing by the read that follows.
bool access_refused(const computer::Computer& computer, std::string_view path) {
  const auto checked = computer.vfs.check_access(path, computer.user, true, false, true);
  return !checked && checked.error().kind == computer::VfsError::Kind::PermissionDenied;
}

applications::FileRow listing_row(const computer::Computer& computer, std::string_view folder,
                                  const std::string& name,
                                  const std::map<std::string, std::string>& originals) {
  const std::string child = std::string(folder) + "/" + name;
  const auto own = computer.vfs.metadata(child, false);
  const auto target = computer.vfs.metadata(child, true);
  const bool shown_as_directory = target && target->is_dir;
  applications::FileRow row;
  row.entry = shown_as_directory ? name + "/" : name;
  if (own && own->is_symlink)
    row.kind = applications::FileKind::symlink;
  else if (shown_as_directory)
    row.kind = applications::FileKind::directory;
  else
    row.kind = applications::FileKind::file;
  if (own) {
    if (!shown_as_directory) row.size = own->size;
    row.mode = own->mode;
    row.modified = own->modified;
  }
  if (const auto original = originals.find(name); original != originals.end())
    row.original = original->second;
  return row;
}

// Whether the window holds the photo viewer, which asks for more once it has
// a listing.
const applications::NativeApp* photo_viewer(const applications::DesktopState& desktop,
                                            uint64_t window) {
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return nullptr;
  const auto* native = std::get_if<applications::NativeApp>(&it->second.state);
  return native != nullptr && native->app == "photos" ? native : nullptr;
}

Result<void> listing_failed(EffectRun& run, uint64_t window, ListingFailure failure) {
  MachineSession* ms = ZL_TRY(run.machine_session());
  const auto it = ms->desktop.windows.find(window);
  if (it == ms->desktop.windows.end()) return std::unexpected(window_refusal("window not found"));
  if (auto* native = std::get_if<applications::NativeApp>(&it->second.state)) {
    native->request_failed("listing", to_string(failure));
    return {};
  }
  if (failure == ListingFailure::access_denied)
    return fail(ErrorCode::denied, "directory access denied");
  return fail(ErrorCode::not_found, "directory");
}

}  // namespace

std::string_view to_string(ListingFailure failure) {
  return failure == ListingFailure::access_denied ? "folder access denied" : "folder not found";
}

std::string machine_home(const computer::Computer& computer) {
  if (const auto home = computer.env.find("HOME"); home != computer.env.end()) return home->second;
  return "/home/" + computer.user;
}

std::expected<std::vector<applications::FileRow>, ListingFailure> list_folder(
    const computer::Computer& computer, std::string_view path) {
  const std::string folder = computer::normalize_path(computer.cwd, path);
  if (access_refused(computer, folder)) return std::unexpected(ListingFailure::access_denied);
  const auto names = computer.vfs.read_dir(folder);
  const auto meta = computer.vfs.metadata(folder, true);
  if (!names || !meta || !meta->is_dir) return std::unexpected(ListingFailure::not_found);

  const std::string_view trimmed = trim_trailing_slashes(folder);
  const std::string home = machine_home(computer);
  std::map<std::string, std::string> originals;
  if (trimmed == trash::files_dir(trim_trailing_slashes(home))) {
    for (trash::TrashItem& item : trash::list(computer.vfs, home))
      originals.insert_or_assign(std::move(item.name), std::move(item.original));
  }
  std::vector<applications::FileRow> rows;
  rows.reserve(names->size());
  for (const std::string& name : *names)
    rows.push_back(listing_row(computer, trimmed, name, originals));
  return rows;
}

applications::TextResult<std::vector<std::string>> walk_folder(const computer::Computer& computer,
                                                               std::string_view path,
                                                               uint32_t depth) {
  const std::string root = computer::normalize_path(computer.cwd, path);
  const auto meta = computer.vfs.metadata(root, true);
  if (!meta) return applications::refuse("folder not found");
  if (!meta->is_dir) return applications::refuse("not a folder");
  if (!may_read_and_enter(computer, root)) return applications::refuse("folder access denied");

  struct Visit {
    std::string folder;
    std::string prefix;
    uint32_t level = 0;
  };
  std::vector<Visit> stack{{root, "", 0}};
  std::vector<std::string> found;
  while (!stack.empty()) {
    const Visit visit = std::move(stack.back());
    stack.pop_back();
    auto names = computer.vfs.read_dir(visit.folder);
    if (!names) continue;
    std::ranges::sort(*names);
    const std::string base(trim_trailing_slashes(visit.folder));
    std::vector<Visit> next;
    for (const std::string& name : *names) {
      if (found.size() >= k_walk_limit) return found;
      std::string child = base + "/" + name;
      std::string rel = visit.prefix.empty() ? name : visit.prefix + "/" + name;
      const auto entry = computer.vfs.metadata(child, true);
      if (!entry) continue;
      if (!entry->is_dir) {
        found.push_back(std::move(rel));
        continue;
      }
      found.push_back(rel + "/");
      if (visit.level + 1 < depth && name != "node_modules" && name != ".git" &&
          may_read_and_enter(computer, child))
        next.push_back({std::move(child), std::move(rel), visit.level + 1});
    }
    // The first folder in name order is visited next.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(std::move(*it));
  }
  return found;
}

Result<void> carry_out(EffectRun& run, applications::effect::ListFolder effect) {
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
  auto rows = list_folder(*computer, effect.path);
  if (!rows) return listing_failed(run, effect.window, rows.error());

  MachineSession* ms = ZL_TRY(run.machine_session());
  ZL_TRY(window_answer(
      applications::show_folder_listing(ms->desktop, effect.window, effect.tab, std::move(*rows))));
  ZL_TRY(find_session(run.world, run.session));
  ms = ZL_TRY(run.machine_session());
  if (const applications::NativeApp* viewer = photo_viewer(ms->desktop, effect.window))
    append_effects(run.queue, apps::photos::listing_effects(*viewer, effect.window));
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::WalkFolder effect) {
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(run.world.kernel, run.machine));
  auto walked = walk_folder(*computer, effect.path, effect.depth);
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(applications::deliver_folder_walk(ms->desktop, effect.window, effect.path,
                                                         effect.depth, walked));
}

}  // namespace zl::environment::effects
