#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "computer/path.hpp"
#include "computer/shell/tests/shell_fixture.hpp"
#include "computer/trash.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::make_machine;
using testing::plain;
using testing::Shell;

constexpr std::string_view k_home = "/home/alice";
constexpr std::string_view k_files = "/home/alice/.local/share/Trash/files";
constexpr std::string_view k_info = "/home/alice/.local/share/Trash/info";

computer::Bytes bytes(std::string_view text) { return computer::Bytes(text.begin(), text.end()); }

Shell trash_shell() {
  Shell sh;
  sh.machine = make_machine({
      {"/home/alice/a.txt", "a"},
      {"/home/alice/notes.txt", "n"},
      {"/home/alice/my file \xC3\xA9.txt", "e"},
      {"/home/alice/logs/x.log", "x"},
      {"/home/alice/logs/y.log", "y"},
  });
  return sh;
}

void write(Shell& sh, std::string_view path, std::string_view text) {
  ASSERT_TRUE(sh.machine.vfs.put_dir_all(computer::parent_path(path), "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.put_file(path, bytes(text), "alice", 0));
}

// --- the store ---------------------------------------------------------------

TEST(TrashStore, NamesRecordsAndDates) {
  Shell sh = trash_shell();
  computer::Vfs& vfs = sh.machine.vfs;
  EXPECT_EQ(*trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0), "a.txt");
  write(sh, "/home/alice/a.txt", "again");
  EXPECT_EQ(*trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0), "a.txt.2");
  EXPECT_EQ(sh.file(std::string(k_info) + "/a.txt.2.trashinfo"),
            "[Trash Info]\nPath=/home/alice/a.txt\nDeletionDate=2026-09-17T09:00:00\n");
  EXPECT_EQ(sh.file(std::string(k_files) + "/a.txt.2"), "again");

  // Percent-encoded on the way in, decoded on the way out.
  EXPECT_EQ(*trash::put(vfs, "alice", k_home, "/home/alice/my file \xC3\xA9.txt", 45804896000000),
            "my file \xC3\xA9.txt");
  EXPECT_EQ(sh.file(std::string(k_info) + "/my file \xC3\xA9.txt.trashinfo"),
            "[Trash Info]\nPath=/home/alice/my%20file%20%C3%A9.txt\n"
            "DeletionDate=2028-02-29T12:34:56\n");
  const std::vector<trash::TrashItem> items = trash::list(vfs, k_home);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2], (trash::TrashItem{"my file \xC3\xA9.txt", "/home/alice/my file \xC3\xA9.txt",
                                        "2028-02-29T12:34:56",
                                        std::string(k_files) + "/my file \xC3\xA9.txt"}));

  EXPECT_EQ(trash::format_deletion_date(2317906800999999), "2100-03-01T00:00:00");
  EXPECT_EQ(trash::encode_path("/a-b._~/%+"), "/a-b._~/%25%2B");
  // A home given as "/" (or with trailing slashes) keeps one slash.
  EXPECT_EQ(trash::files_dir("/"), "/.local/share/Trash/files");
  EXPECT_EQ(trash::info_dir("/home/alice//"), k_info);
}

TEST(TrashStore, NameChoiceCountsRecordsAndStopsAtTheLastCopy) {
  Shell sh = trash_shell();
  computer::Vfs& vfs = sh.machine.vfs;
  ASSERT_TRUE(vfs.put_dir_all(std::string(k_files), "alice", 0));
  // A record alone takes its name.
  write(sh, std::string(k_info) + "/a.txt.trashinfo", "Path=/elsewhere/a.txt\n");
  EXPECT_EQ(*trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0), "a.txt.2");

  // Every candidate name from notes.txt to notes.txt.999 is taken.
  const std::string prefix = std::string(k_info) + "/notes.txt";
  write(sh, prefix + ".trashinfo", "");
  for (int n = 2; n <= 999; ++n) {
    std::string record = prefix;
    record.append(".").append(std::to_string(n)).append(".trashinfo");
    write(sh, record, "");
  }
  const auto full = trash::put(vfs, "alice", k_home, "/home/alice/notes.txt", 0);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message,
            "cannot trash '/home/alice/notes.txt': too many copies of 'notes.txt'");
  EXPECT_TRUE(vfs.exists("/home/alice/notes.txt"));
}

TEST(TrashStore, PutRefusals) {
  Shell sh = trash_shell();
  computer::Vfs& vfs = sh.machine.vfs;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/alice/.local/share/Trash",
       "cannot trash '/home/alice/.local/share/Trash': it is already in the trash"},
      {"/home/alice/.local/share/Trash/files/gone",
       "cannot trash '/home/alice/.local/share/Trash/files/gone': it is already in the trash"},
      {"/home/alice/missing", "cannot trash '/home/alice/missing': No such file or directory"},
      {"/home/alice/a.txt/x", "cannot trash '/home/alice/a.txt/x': No such file or directory"},
      {"/home/alice/./logs/../nope//",
       "cannot trash '/home/alice/nope': No such file or directory"},
  };
  for (const auto& [path, message] : cases) {
    const auto r = trash::put(vfs, "alice", k_home, path, 0);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().message, message);
  }
  // Trashing the home that holds the trash is refused by the move, which
  // cannot put a directory inside itself.
  const auto home = trash::put(vfs, "alice", "/home/alice/logs", "/home/alice/logs", 0);
  ASSERT_FALSE(home);
  EXPECT_TRUE(home.error().message.starts_with("invalid path: ")) << home.error().message;
  EXPECT_TRUE(vfs.exists("/home/alice/logs/x.log"));
}

TEST(TrashStore, ListingReadsHandEditedRecords) {
  Shell sh = trash_shell();
  ASSERT_TRUE(sh.machine.vfs.put_dir_all(std::string(k_info) + "/dir.trashinfo", "alice", 0));
  const std::string info(k_info);
  write(sh, info + "/b.trashinfo", "Path=%41%zz\r\nDeletionDate=  2020-01-01T00:00:00 \xC2\xA0\n");
  write(sh, info + "/c.trashinfo", "[Trash Info]\nDeletionDate=2020\n");
  write(sh, info + "/a.2.trashinfo", "Path=/x\nPath=/y\r");
  write(sh, info + "/a.trashinfo", "Path=\n");
  write(sh, info + "/.trashinfo", "Path=/dot\n");
  write(sh, info + "/note.txt", "Path=/ignored\n");
  const std::vector<trash::TrashItem> items = trash::list(sh.machine.vfs, k_home);
  const std::string files(k_files);
  EXPECT_EQ(items, (std::vector<trash::TrashItem>{
                       {"", "/dot", "", files + "/"},
                       {"a.2", "/y\r", "", files + "/a.2"},
                       {"b", "A%zz", "2020-01-01T00:00:00", files + "/b"},
                   }));
}

TEST(TrashStore, FindAndRestore) {
  Shell sh = trash_shell();
  computer::Vfs& vfs = sh.machine.vfs;
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0));
  write(sh, "/home/alice/a.txt", "second");
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0));
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/logs/x.log", 0));
  auto names = [](const std::vector<trash::TrashItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.name);
    return out;
  };
  using Names = std::vector<std::string>;
  // Records list in byte order of their names: "a.txt.2" before "a.txt".
  EXPECT_EQ(names(trash::find(vfs, k_home, "a.txt")), Names{"a.txt"});
  EXPECT_EQ(names(trash::find(vfs, k_home, "/home/alice/a.txt")), (Names{"a.txt.2", "a.txt"}));
  EXPECT_EQ(names(trash::find(vfs, k_home, "/other/a.txt")), (Names{"a.txt.2", "a.txt"}));
  EXPECT_EQ(names(trash::find(vfs, k_home, "*.txt")), (Names{"a.txt.2", "a.txt"}));
  EXPECT_EQ(names(trash::find(vfs, k_home, "")), (Names{"a.txt.2", "a.txt", "x.log"}));
  EXPECT_EQ(names(trash::find(vfs, k_home, "nothing")), Names{});

  // A folder that is gone comes back with the restore.
  const auto log = trash::find(vfs, k_home, "x.log");
  ASSERT_EQ(log.size(), 1u);
  ASSERT_TRUE(vfs.remove("/home/alice/logs", true, "alice"));
  EXPECT_EQ(*trash::restore_item(vfs, "alice", k_home, log[0], false, 0), "/home/alice/logs/x.log");
  EXPECT_EQ(sh.file("/home/alice/logs/x.log"), "x");
  EXPECT_FALSE(vfs.exists(std::string(k_info) + "/x.log.trashinfo"));
}

TEST(TrashStore, RestoreOverwriteAndEmpty) {
  Shell sh = trash_shell();
  computer::Vfs& vfs = sh.machine.vfs;
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0));
  write(sh, "/home/alice/a.txt", "in the way");
  const trash::TrashItem item = trash::list(vfs, k_home).at(0);
  const auto blocked = trash::restore_item(vfs, "alice", k_home, item, false, 0);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message,
            "cannot restore '/home/alice/a.txt': destination already exists");
  EXPECT_EQ(*trash::restore_item(vfs, "alice", k_home, item, true, 0), "/home/alice/a.txt");
  EXPECT_EQ(sh.file("/home/alice/a.txt"), "a");

  // A record whose entry is gone never clears the way: the file in the way
  // would be lost with nothing to put in its place.
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/a.txt", 0));
  write(sh, "/home/alice/a.txt", "keep me");
  ASSERT_TRUE(vfs.remove(std::string(k_files) + "/a.txt", false, "alice"));
  const auto orphan =
      trash::restore_item(vfs, "alice", k_home, trash::list(vfs, k_home).at(0), true, 0);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(sh.file("/home/alice/a.txt"), "keep me");

  // Emptying counts listed items only but also sweeps entries without a
  // record; a record without a usable Path stays.
  ASSERT_TRUE(trash::put(vfs, "alice", k_home, "/home/alice/notes.txt", 0));
  write(sh, std::string(k_files) + "/stray", "s");
  write(sh, std::string(k_info) + "/odd.trashinfo", "no path\n");
  EXPECT_EQ(trash::empty(vfs, "alice", k_home), 2u);
  EXPECT_EQ(*vfs.read_dir(std::string(k_files)), std::vector<std::string>{});
  EXPECT_EQ(*vfs.read_dir(std::string(k_info)), std::vector<std::string>{"odd.trashinfo"});
  EXPECT_EQ(trash::empty(vfs, "alice", "/nowhere"), 0u);
}

// --- the commands ------------------------------------------------------------

struct LineCase {
  std::string line;
  std::string out;
  std::string err;
  int32_t code = 0;
};

void expect_lines(Shell& sh, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stdout, c.out) << c.line;
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.exit_code, c.code) << c.line;
  }
}

TEST(TrashCommands, PutListAndEmpty) {
  Shell sh = trash_shell();
  expect_lines(
      sh,
      {
          {"trash-list", "", "", 0},
          {"trash-list -J", "[]\n", "", 0},
          {"trash", "", "trash: missing operand\n", 2},
          {"trash-put -z a.txt", "",
           "trash-put: invalid option -- 'z'\nUsage: trash-put [OPTION]... [FILE]...\n", 2},
          {"trash-put -v notes.txt",
           "trashed 'notes.txt' as '/home/alice/.local/share/Trash/files/notes.txt'\n", "", 0},
          // A failure drops the verbose lines, but what was trashed stays trashed.
          {"trash-put -v a.txt nope", "",
           "trash-put: cannot trash '/home/alice/nope': No such file or directory\n", 1},
          {"trash-list",
           "2026-09-17 09:00:00 /home/alice/a.txt\n2026-09-17 09:00:00 "
           "/home/alice/notes.txt\n",
           "", 0},
          {"trash-put -vf nope logs/x.log",
           "trashed 'logs/x.log' as '/home/alice/.local/share/Trash/files/x.log'\n", "", 0},
          {"trash-list extra", "", "trash-list: unexpected operand 'extra'\n", 2},
          {"trash-empty 30", "",
           "trash-empty: an age operand ('30') is not implemented; `trash-empty` with no operand "
           "empties the whole trash\n",
           2},
          {"trash-empty --force", "emptied 3 items\n", "", 0},
          {"trash-empty", "", "", 0},
          {"trash logs/y.log", "", "", 0},
          {"trash-empty -f", "emptied 1 item\n", "", 0},
      });
}

TEST(TrashCommands, ListingFormsOfHandEditedRecords) {
  Shell sh = trash_shell();
  ASSERT_TRUE(sh.machine.vfs.put_dir_all(std::string(k_files), "alice", 0));
  write(sh, std::string(k_info) + "/a.txt.trashinfo",
        "Path=/home/alice/a.txt\nDeletionDate=2020-01-01T10:00:00\n");
  write(sh, std::string(k_info) + "/q.trashinfo",
        "Path=/q%22%5C%01%0A%09%0D\xC3\xA9\nDeletionDate=T1T\n");
  expect_lines(
      sh,
      {
          {"trash-list", "2020-01-01 10:00:00 /home/alice/a.txt\n 1  /q\"\\\x01\n\t\r\xC3\xA9\n",
           "", 0},
          {"trash-list --json",
           "[{\"name\":\"a.txt\",\"original\":\"/home/alice/a.txt\",\"deleted\":\"2020-01-01T10:00:"
           "00\",\"path\":\"/home/alice/.local/share/Trash/files/a.txt\"},{\"name\":\"q\","
           "\"original\":\"/"
           "q\\\"\\\\\\u0001\\n\\t\\u000d\xC3\xA9\",\"deleted\":\"T1T\",\"path\":\"/"
           "home/alice/.local/share/Trash/files/q\"}]\n",
           "", 0},
      });
}

TEST(TrashCommands, Restore) {
  Shell sh = trash_shell();
  sh.run("trash a.txt; echo two > a.txt; trash a.txt; trash logs/x.log logs/y.log");
  const std::string several =
      "trash-restore: more than one entry matches; name one of:\n"
      "  /home/alice/a.txt (a.txt.2)\n"
      "  /home/alice/a.txt (a.txt)\n";
  expect_lines(
      sh,
      {
          {"trash-restore", "",
           "trash-restore: name what to restore (an original path, a basename or a pattern), or "
           "pass --all\n",
           2},
          {"trash-restore '' extra", "",
           "trash-restore: name what to restore (an original path, a basename or a pattern), or "
           "pass --all\n",
           2},
          {"trash-restore zzz", "", "trash-restore: nothing in the trash matches 'zzz'\n", 1},
          {"cd logs; trash-restore ../a.txt", "", several, 1},
          {"trash-restore '*.log'", "",
           "trash-restore: more than one entry matches; name one of:\n"
           "  /home/alice/logs/x.log (x.log)\n  /home/alice/logs/y.log (y.log)\n",
           1},
          // The exact name beats the base-name match.
          {"cd /home/alice; trash-restore a.txt", "restored '/home/alice/a.txt'\n", "", 0},
          {"echo three > a.txt; trash-restore a.txt.2", "",
           "trash-restore: cannot restore '/home/alice/a.txt': destination already exists\n", 1},
          {"trash-restore --overwrite a.txt.2", "restored '/home/alice/a.txt'\n", "", 0},
          {"cat a.txt", "two\n", "", 0},
          {"trash-restore -a",
           "restored '/home/alice/logs/x.log'\nrestored '/home/alice/logs/y.log'\n", "", 0},
          {"trash-restore --all", "", "trash-restore: nothing in the trash matches ''\n", 1},
      });
}

TEST(TrashCommands, GioTrashAndHome) {
  Shell sh = trash_shell();
  EXPECT_EQ(sh.dispatch({"gio"}),
            failed(2, "gio: missing subcommand; this world implements `gio trash`"));
  EXPECT_EQ(sh.dispatch({"gio", "mount"}),
            failed(2,
                   "gio: unsupported subcommand `mount`; this world models `gio open` and "
                   "`gio trash`"));
  EXPECT_EQ(sh.dispatch({"gio", "trash"}), failed(2, "trash-put: missing operand"));
  EXPECT_EQ(sh.dispatch({"gio", "trash", "-v", "a.txt"}),
            plain("trashed 'a.txt' as '/home/alice/.local/share/Trash/files/a.txt'\n"));
  EXPECT_EQ(sh.dispatch({"gio", "trash", "--list"}),
            plain("2026-09-17 09:00:00 /home/alice/a.txt\n"));
  EXPECT_EQ(sh.dispatch({"gio", "trash", "--list", "x"}),
            failed(2, "trash-list: unexpected operand 'x'"));
  EXPECT_EQ(sh.dispatch({"gio", "trash", "--restore", "a.txt"}),
            plain("restored '/home/alice/a.txt'\n"));
  EXPECT_EQ(sh.dispatch({"gio", "trash", "--empty"}), plain(""));
  // Through a shell line, gio trash reaches the same command.
  EXPECT_EQ(sh.run("gio trash notes.txt && trash-list").stdout,
            "2026-09-17 09:00:00 /home/alice/notes.txt\n");

  // HOME moves every trash command's trash; unset, the user's home is used.
  sh.run("mkdir other; export HOME=/home/alice/other; trash-put a.txt");
  EXPECT_EQ(sh.out("trash-list"), "2026-09-17 09:00:00 /home/alice/a.txt\n");
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/other/.local/share/Trash/files/a.txt"));
  sh.run("unset HOME");
  EXPECT_EQ(sh.out("trash-list"), "2026-09-17 09:00:00 /home/alice/notes.txt\n");
}

}  // namespace
}  // namespace zl::shell
