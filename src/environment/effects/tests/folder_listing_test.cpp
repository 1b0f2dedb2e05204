#include "environment/effects/folder_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "computer/computer.hpp"
#include "environment/core/action_errors.hpp"
#include "kernel/files.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::effects {
namespace {

using namespace testing;
using applications::FileKind;
using applications::FileRow;
namespace fx = applications::effect;

class FolderListing : public ::testing::Test {
 protected:
  EnvironmentWorld world = action_world();
  std::string session = open(world, {"application.v1"});

  computer::Computer& pc() { return machine(world, "pc"); }
  void mkdir(const std::string& path) {
    ASSERT_TRUE(kernel::make_dir(world.kernel, "pc", "t", path));
  }
  void put(const std::string& path) {
    ASSERT_TRUE(kernel::write_file(world.kernel, "pc", "t", path, {'x'}));
  }
  void lock(const std::string& path) {
    mkdir(path);
    ASSERT_TRUE(pc().vfs.set_mode(path, 0, pc().user));
  }
  void link(const std::string& target, const std::string& path) {
    ASSERT_TRUE(computer::create_symlink(pc().vfs, target, path, pc().user, 0));
  }
  const FileRow& row(const std::vector<FileRow>& rows, std::string_view entry) {
    const auto it = std::ranges::find(rows, entry, &FileRow::entry);
    EXPECT_NE(it, rows.end()) << entry;
    return *it;
  }
  Result<void> run(applications::AppEffects effects) {
    return run_app_effects({world, session, "pc", "agent"}, std::move(effects));
  }
  uint64_t add_window(applications::AppState state) {
    auto& desktop = environment::require_machine(world, session, "pc").value()->desktop;
    const uint64_t id = desktop.next_id++;
    applications::Window window;
    window.id = id;
    window.state = std::move(state);
    desktop.windows[id] = std::move(window);
    return id;
  }
};

TEST_F(FolderListing, RowsDescribeLinksByThemselvesAndFoldersByTheirTarget) {
  mkdir("/tmp/l/sub");
  put("/tmp/l/file");
  link("/tmp/l/sub", "/tmp/l/to_sub");
  link("/tmp/l/nothing-here", "/tmp/l/dangling");
  const auto rows = list_folder(pc(), "/tmp/l/");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 4u);

  const FileRow& to_sub = row(*rows, "to_sub/");
  EXPECT_EQ(to_sub.kind, FileKind::symlink);
  EXPECT_FALSE(to_sub.size);
  EXPECT_EQ(to_sub.mode, pc().vfs.metadata("/tmp/l/to_sub", false)->mode);
  EXPECT_TRUE(to_sub.modified);

  const FileRow& dangling = row(*rows, "dangling");
  EXPECT_EQ(dangling.kind, FileKind::symlink);
  EXPECT_EQ(dangling.size, std::string("/tmp/l/nothing-here").size());

  EXPECT_EQ(row(*rows, "sub/").kind, FileKind::directory);
  EXPECT_FALSE(row(*rows, "sub/").size);
  EXPECT_EQ(row(*rows, "file").size, 1u);
  EXPECT_FALSE(row(*rows, "file").original);

  const auto root = list_folder(pc(), "/");  // children of the root are "/name"
  ASSERT_TRUE(root);
  EXPECT_EQ(row(*root, "tmp/").kind, FileKind::directory);
}

TEST_F(FolderListing, TheHomeTrashShowsWhereEntriesCameFrom) {
  put("/home/alice/note.txt");
  const std::string trash_files = "/home/alice/.local/share/Trash/files";
  ASSERT_TRUE(kernel::trash_path(world.kernel, "pc", "t", "/home/alice/note.txt", trash_files));
  for (const std::string& path : {trash_files, trash_files + "/"}) {
    const auto rows = list_folder(pc(), path);
    ASSERT_TRUE(rows) << path;
    EXPECT_EQ(row(*rows, "note.txt").original, "/home/alice/note.txt") << path;
  }
  mkdir("/tmp/files");
  put("/tmp/files/note.txt");
  EXPECT_FALSE(row(*list_folder(pc(), "/tmp/files"), "note.txt").original);

  pc().env.erase("HOME");
  pc().user = "ada";
  EXPECT_EQ(machine_home(pc()), "/home/ada");
}

TEST_F(FolderListing, ListingFailuresDependOnTheAskingWindow) {
  EXPECT_EQ(list_folder(pc(), "/tmp/none").error(), ListingFailure::not_found);
  lock("/tmp/locked");
  EXPECT_EQ(list_folder(pc(), "/tmp/locked").error(), ListingFailure::access_denied);

  const uint64_t terminal = add_window(applications::Terminal{});
  const uint64_t native = add_window(applications::NativeApp{"photos", Json::object()});
  EXPECT_EQ(run({fx::ListFolder{"/tmp/none", terminal, 0}}),
            fail(ErrorCode::not_found, "directory"));
  EXPECT_EQ(run({fx::ListFolder{"/tmp/locked", terminal, 0}}),
            fail(ErrorCode::denied, "directory access denied"));
  EXPECT_EQ(run({fx::ListFolder{"/tmp/none", 999, 0}}),
            fail(ErrorCode::invalid, "window not found"));
  ASSERT_TRUE(run({fx::ListFolder{"/tmp/none", native, 0}}));
  const auto& desktop = environment::require_machine(world, session, "pc").value()->desktop;
  EXPECT_EQ(std::get<applications::NativeApp>(desktop.windows.at(native).state)
                .state["failures"]["listing"],
            "folder not found");
}

TEST_F(FolderListing, ListingFillsTheFileManagerTabSorted) {
  mkdir("/tmp/f/b");
  put("/tmp/f/c");
  put("/tmp/f/a");
  applications::Files files;
  files.tabs.emplace_back().path = "/tmp/f";
  const uint64_t window = add_window(files);
  ASSERT_TRUE(run({fx::ListFolder{"/tmp/f", window, 0}}));
  const auto& desktop = environment::require_machine(world, session, "pc").value()->desktop;
  const auto& entries =
      std::get<applications::Files>(desktop.windows.at(window).state).tabs[0].entries;
  std::vector<std::string> names;
  for (const FileRow& r : entries) names.push_back(r.entry);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b/", "c"}));
  EXPECT_EQ(run({fx::ListFolder{"/tmp/f", window, 1}}), fail(ErrorCode::invalid, "tab not found"));
}

TEST_F(FolderListing, WalksGoDepthFirstInNameOrderWithinTheirDepth) {
  mkdir("/tmp/w/b/deep");
  mkdir("/tmp/w/node_modules/pkg");
  mkdir("/tmp/w/.git/objects");
  put("/tmp/w/a");
  put("/tmp/w/b/x");
  put("/tmp/w/b/deep/y");
  const struct {
    uint32_t depth;
    std::vector<std::string> paths;
  } cases[] = {
      {0, {".git/", "a", "b/", "node_modules/"}},
      {1, {".git/", "a", "b/", "node_modules/"}},
      {2, {".git/", "a", "b/", "node_modules/", "b/deep/", "b/x"}},
      {3, {".git/", "a", "b/", "node_modules/", "b/deep/", "b/x", "b/deep/y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(walk_folder(pc(), "/tmp/w", c.depth), c.paths) << c.depth;

  EXPECT_EQ(walk_folder(pc(), "/tmp/none", 3).error(), "folder not found");
  EXPECT_EQ(walk_folder(pc(), "/tmp/w/a", 3).error(), "not a folder");
  lock("/tmp/locked");
  EXPECT_EQ(walk_folder(pc(), "/tmp/locked", 3).error(), "folder access denied");
}

TEST_F(FolderListing, WalksStopAt4001Paths) {
  mkdir("/tmp/many");
  for (int i = 0; i < 5000; ++i)
    ASSERT_TRUE(pc().vfs.put_file("/tmp/many/f" + std::to_string(i), {}, "alice", 0));
  const auto walked = walk_folder(pc(), "/tmp/many", 1);
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->size(), 4001u);
}

}  // namespace
}  // namespace zl::environment::effects
