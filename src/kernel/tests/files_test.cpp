#include "kernel/files.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/machine_world.hpp"

namespace zl::kernel {
namespace {

using testing::events;
using testing::machine_world;
using testing::text_of;

constexpr std::string_view k_trash = "/home/alice/.local/share/Trash/files";

const computer::Computer& pc(const Kernel& k) { return *k.state->computers.at("pc"); }

Json last_record(const Kernel& k) { return to_value(events(k).back()); }

TEST(KernelFiles, WriteResolvesAgainstCwdAndJournalsThePathAsGiven) {
  Kernel k = machine_world();
  k.state.mut().clock.tick = 40;
  ASSERT_TRUE(make_dir(k, "pc", "agent", "docs"));
  ASSERT_TRUE(write_file(k, "pc", "agent", "docs/a.txt", {0x00, 0xFF}));
  ASSERT_TRUE(write_file(k, "pc", "agent", "docs/empty", {}));

  EXPECT_EQ(text_of(*pc(k).vfs.read_file("/home/alice/docs/a.txt")), std::string("\0\xFF", 2));
  const auto meta = pc(k).vfs.metadata("/home/alice/docs/a.txt", false);
  EXPECT_EQ(meta->owner, "alice");
  EXPECT_EQ(meta->modified, 40u);
  ASSERT_EQ(events(k).size(), 3u);
  EXPECT_EQ(to_value(events(k)[0]), (Json{{"sequence", 0u},
                                          {"tick", 40u},
                                          {"kind", "filesystem.mkdir"},
                                          {"machine", "pc"},
                                          {"actor", "agent"},
                                          {"data", {{"path", "docs"}}}}));
  // written bytes are kept as bytes, stored once for the file and its
  // record, and read back as numbers
  ASSERT_TRUE(events(k)[1].data["bytes"].is_binary());
  const auto& file = pc(k).vfs.node(*pc(k).vfs.resolve("/home/alice/docs/a.txt", true));
  EXPECT_EQ(events(k)[1].data["bytes"].get_binary().buffer(),
            std::get<computer::InodeFile>(file.kind.value).content);
  EXPECT_EQ(to_value(events(k)[1])["data"],
            (Json{{"bytes", {0u, 255u}}, {"path", "docs/a.txt"}}));
  EXPECT_EQ(to_value(events(k)[2])["data"],
            (Json{{"bytes", Json::array()}, {"path", "docs/empty"}}));
}

TEST(KernelFiles, FailuresJournalNothing) {
  struct Case {
    const char* name;
    std::function<Result<void>(Kernel&)> run;
    SimError expected;
  };
  const std::vector<Case> cases = {
      {"unknown machine", [](Kernel& k) { return write_file(k, "nope", "a", "x", {}); },
       SimError::make(ErrorCode::not_found, "computer nope")},
      {"acts as the machine's user, not the actor",
       [](Kernel& k) { return write_file(k, "pc", "root", "/passwd", {1}); },
       SimError::make(ErrorCode::computer, "permission denied: ")},
      {"create on an existing path",
       [](Kernel& k) { return create_file(k, "pc", "a", "notes.txt"); },
       SimError::make(ErrorCode::computer, "already exists: notes.txt")},
      {"move onto an existing path",
       [](Kernel& k) { return move_path(k, "pc", "a", "/tmp", "./notes.txt"); },
       SimError::make(ErrorCode::computer, "already exists: ./notes.txt")},
      {"copy of a missing source",
       [](Kernel& k) { return copy_path(k, "pc", "a", "missing", "copy"); },
       SimError::make(ErrorCode::computer, "not found: missing")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = machine_world();
    const auto r = c.run(k);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, c.expected.code);
    EXPECT_TRUE(r.error().message.starts_with(c.expected.message)) << r.error().message;
    EXPECT_TRUE(events(k).empty());
  }
}

TEST(KernelFiles, CreateCopyAndMove) {
  Kernel k = machine_world();
  ASSERT_TRUE(create_file(k, "pc", "agent", "new.txt"));
  EXPECT_FALSE(create_file(k, "pc", "agent", "new.txt"));
  ASSERT_TRUE(copy_path(k, "pc", "agent", "notes.txt", "/tmp/copy.txt"));
  ASSERT_TRUE(move_path(k, "pc", "agent", "new.txt", "moved.txt"));

  EXPECT_EQ(text_of(*pc(k).vfs.read_file("/tmp/copy.txt")), "hello\n");
  EXPECT_FALSE(pc(k).vfs.exists("/home/alice/new.txt"));
  EXPECT_TRUE(pc(k).vfs.exists("/home/alice/moved.txt"));
  ASSERT_EQ(events(k).size(), 3u);  // the refused second create left no record
  EXPECT_EQ(events(k)[0].data, (Json{{"bytes", Json::array()}, {"path", "new.txt"}}));
  EXPECT_EQ(events(k)[1].kind, "filesystem.copy");
  EXPECT_EQ(events(k)[1].data, (Json{{"from", "notes.txt"}, {"to", "/tmp/copy.txt"}}));
  EXPECT_EQ(events(k)[2].kind, "filesystem.move");
  EXPECT_EQ(events(k)[2].data, (Json{{"from", "new.txt"}, {"to", "moved.txt"}}));
}

TEST(KernelFiles, TrashRefusesToSwallowItself) {
  const std::string folder(k_trash);
  for (const std::string& path : {std::string("/home/alice"), std::string("/home/alice/.local"),
                                  folder, folder + "/", std::string("/")}) {
    SCOPED_TRACE(path);
    Kernel k = machine_world();
    const auto r = trash_path(k, "pc", "agent", path, k_trash);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, "cannot move the trash into itself"));
    EXPECT_TRUE(events(k).empty());
  }
}

TEST(KernelFiles, TrashRecordsTheEntryAndItsOrigin) {
  Kernel k = machine_world();
  const auto entry = trash_path(k, "pc", "agent", "notes.txt", k_trash);
  ASSERT_TRUE(entry) << entry.error().display();
  EXPECT_EQ(*entry, std::string(k_trash) + "/notes.txt");
  EXPECT_FALSE(pc(k).vfs.exists("/home/alice/notes.txt"));
  EXPECT_EQ(text_of(*pc(k).vfs.read_file(*entry)), "hello\n");
  EXPECT_EQ(
      text_of(*pc(k).vfs.read_file("/home/alice/.local/share/Trash/info/notes.txt.trashinfo")),
      "[Trash Info]\nPath=/home/alice/notes.txt\nDeletionDate=2026-09-17T09:00:00\n");
  EXPECT_EQ(last_record(k)["kind"], "filesystem.trash");
  EXPECT_EQ(last_record(k)["data"], (Json{{"path", "notes.txt"}, {"trash", *entry}}));
}

TEST(KernelFiles, TrashFolderNamesItsHome) {
  Kernel k = machine_world();
  // A folder the user owns outside the home, and a trash folder that does
  // not follow the layout (the machine's own home is used then).
  ASSERT_TRUE(k.state.mut().computers.at("pc").mut().vfs.put_dir_all("/x", "alice", 0));
  ASSERT_TRUE(write_file(k, "pc", "agent", "/tmp/a", {1}));
  ASSERT_TRUE(write_file(k, "pc", "agent", "/tmp/b", {2}));
  EXPECT_EQ(*trash_path(k, "pc", "agent", "/tmp/a", "/x/.local/share/Trash/files/"),
            "/x/.local/share/Trash/files/a");
  EXPECT_EQ(*trash_path(k, "pc", "agent", "/tmp/b", "/tmp/elsewhere"), std::string(k_trash) + "/b");
}

TEST(KernelFiles, RestoreFindsOneEntryByNameOrFullPath) {
  Kernel k = machine_world();
  ASSERT_TRUE(make_dir(k, "pc", "agent", "d"));
  ASSERT_TRUE(write_file(k, "pc", "agent", "d/r.txt", {7}));
  const std::string entry = *trash_path(k, "pc", "agent", "d/r.txt", k_trash);
  ASSERT_TRUE(trash_path(k, "pc", "agent", "d", k_trash));  // the folder goes too

  const auto restored = restore_from_trash(k, "pc", "agent", entry + "/");
  ASSERT_TRUE(restored) << restored.error().display();
  EXPECT_EQ(*restored, "/home/alice/d/r.txt");
  EXPECT_EQ(text_of(*pc(k).vfs.read_file("/home/alice/d/r.txt")), "\x07");
  EXPECT_EQ(last_record(k)["data"], (Json{{"from", entry}, {"path", "/home/alice/d/r.txt"}}));

  const auto missing = restore_from_trash(k, "pc", "agent", "r.txt");
  EXPECT_EQ(missing.error(), SimError::make(ErrorCode::not_found, "nothing in the trash matches 'r.txt'"));
}

TEST(KernelFiles, RestoreRefusesAnAmbiguousName) {
  Kernel k = machine_world();
  ASSERT_TRUE(write_file(k, "pc", "agent", "/tmp/same", {1}));
  ASSERT_TRUE(trash_path(k, "pc", "agent", "/tmp/same", k_trash));
  ASSERT_TRUE(write_file(k, "pc", "agent", "same", {2}));
  ASSERT_TRUE(trash_path(k, "pc", "agent", "same", k_trash));
  const size_t before = events(k).size();

  const auto r = restore_from_trash(k, "pc", "agent", "*me");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid,
                                      "more than one trashed item matches '*me': /home/alice/same, "
                                      "/tmp/same"));
  EXPECT_EQ(events(k).size(), before);
  EXPECT_FALSE(pc(k).vfs.exists("/tmp/same"));
}

TEST(KernelFiles, EmptyTrashCountsEntries) {
  Kernel k = machine_world();
  EXPECT_EQ(*empty_trash(k, "pc", "agent"), 0u);
  ASSERT_TRUE(trash_path(k, "pc", "agent", "notes.txt", k_trash));
  ASSERT_TRUE(write_file(k, "pc", "agent", "more", {}));
  ASSERT_TRUE(trash_path(k, "pc", "agent", "more", k_trash));
  EXPECT_EQ(*empty_trash(k, "pc", "agent"), 2u);
  EXPECT_EQ(last_record(k)["data"], (Json{{"emptied", 2u}}));
  EXPECT_TRUE(pc(k).vfs.read_dir(std::string(k_trash))->empty());
}

TEST(KernelFiles, ReadChangesNothing) {
  Kernel k = machine_world();
  const auto bytes = read_file(k, "pc", "notes.txt");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(text_of(*bytes), "hello\n");
  EXPECT_TRUE(k.state.shares_with(k.baseline_state));
  EXPECT_TRUE(events(k).empty());

  EXPECT_EQ(read_file(k, "pc", "/tmp").error().code, ErrorCode::computer);
  EXPECT_EQ(read_file(k, "nope", "x").error(), SimError::make(ErrorCode::not_found, "computer nope"));
  // Another user's private file is out of reach, whoever asks.
  auto& vfs = k.state.mut().computers.at("pc").mut().vfs;
  ASSERT_TRUE(vfs.put_file("/home/secret", {1}, "root", 0));
  ASSERT_TRUE(vfs.set_mode("/home/secret", 0600, "root"));
  EXPECT_EQ(read_file(k, "pc", "/home/secret").error(),
            SimError::make(ErrorCode::computer, "permission denied: /home/secret"));
}

}  // namespace
}  // namespace zl::kernel
