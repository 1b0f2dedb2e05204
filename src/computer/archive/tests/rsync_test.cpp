#include "computer/archive/rsync.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::archive {
namespace {

using shell::ExecResult;
using shell::testing::make_machine;
using shell::testing::Shell;

constexpr uint64_t k_second = 1000000;

Shell rsync_shell() {
  Shell sh;
  sh.machine = make_machine({
      {"/home/alice/src/a", "aaaaa"},
      {"/home/alice/src/b", "bbbbbbb"},
      {"/home/alice/notes.txt", std::string(100, 'n')},
  });
  sh.now = 9 * k_second;
  EXPECT_TRUE(sh.machine.vfs.put_dir_all("/locked", "root", 0));  // 0755, not alice's
  return sh;
}

void expect_run(Shell& sh, const std::string& line, const std::string& out,
                const std::string& err = "", int32_t code = 0) {
  const ExecResult r = sh.run(line);
  EXPECT_EQ(r.stdout, out) << line;
  EXPECT_EQ(r.stderr, err) << line;
  EXPECT_EQ(r.exit_code, code) << line;
}

TEST(Rsync, OperandAndOptionErrors) {
  const std::string remote =
      ": remote transfers are not simulated; this world has no rsync daemon or ssh transport\n";
  const std::vector<shell::testing::LineCase> cases = {
      {"rsync a", "", "rsync: exactly one SRC and one DST are required\n", 2},
      {"rsync a b c", "", "rsync: exactly one SRC and one DST are required\n", 2},
      {"rsync -r src dst", "", "rsync: invalid option -- 'r'\nUsage: rsync [OPTION]... [FILE]...\n",
       2},
      {"rsync --del src dst", "",
       "rsync: unrecognized option '--del'\nUsage: rsync [OPTION]... [FILE]...\n", 2},
  };
  shell::testing::expect_lines(cases);
  for (const std::string operand : {"host:/x", "rsync://h/m", "server:dir/sub"}) {
    Shell sh = rsync_shell();
    expect_run(sh, "rsync " + operand + " y", "", "rsync: " + operand + remote, 2);
    expect_run(sh, "rsync notes.txt " + operand, "", "rsync: " + operand + remote, 2);
  }
  // Drive letters, a leading colon and a slash before the colon stay local.
  for (const std::string operand : {"C:x", ":x", "./a:b"}) {
    Shell sh = rsync_shell();
    expect_run(sh, "rsync " + operand + " y", "",
               "rsync: link_stat \"" + computer::normalize_path("/home/alice", operand) +
                   "\" failed: No such file or directory (2)\n",
               1);
  }
}

TEST(Rsync, DirectoryNeedsArchiveMode) {
  Shell sh = rsync_shell();
  expect_run(sh, "rsync src dst", "skipping directory src\n");
  expect_run(sh, "rsync -v src/ dst",
             "sending incremental file list\n"
             "skipping directory src/\n"
             "\n"
             "sent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
             "total size is 0  speedup is 0.00\n");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/dst"));
}

TEST(Rsync, TrailingSlashDecidesWhereTheTreeLands) {
  Shell sh = rsync_shell();
  expect_run(sh, "rsync -a src dst", "");
  EXPECT_EQ(sh.file("/home/alice/dst/src/b"), "bbbbbbb");
  expect_run(sh, "rsync -a src/ copy", "");
  EXPECT_EQ(sh.file("/home/alice/copy/a"), "aaaaa");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/copy/src"));
}

TEST(Rsync, VerboseTransferListsOnlyWhatChanged) {
  Shell sh = rsync_shell();
  expect_run(sh, "rsync -av src/ dst",
             "sending incremental file list\n"
             "a\n"
             "b\n"
             "\n"
             "sent 12 bytes  received 4 bytes  16.00 bytes/sec\n"
             "total size is 12  speedup is 0.75\n");
  expect_run(sh, "rsync -av src/ dst",
             "sending incremental file list\n"
             "\n"
             "sent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
             "total size is 12  speedup is 0.00\n");

  // Same size, other bytes: copied; same bytes, other time: left alone.
  ASSERT_TRUE(
      sh.machine.vfs.write_file("/home/alice/dst/a", {'A', 'A', 'A', 'A', 'A'}, "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.set_times("/home/alice/dst/b", std::nullopt, 1, "alice", 0, true));
  // A new directory shows with "/", a link with its target text.
  ASSERT_TRUE(sh.machine.vfs.create_dir_all("/home/alice/src/sub", "alice", 0));
  ASSERT_TRUE(
      computer::create_symlink(sh.machine.vfs, "../a", "/home/alice/src/sub/up", "alice", 0));
  expect_run(sh, "rsync -av src/ dst",
             "sending incremental file list\n"
             "a\n"
             "sub/\n"
             "sub/up -> ../a\n"
             "\n"
             "sent 5 bytes  received 22 bytes  27.00 bytes/sec\n"
             "total size is 12  speedup is 0.44\n");
  EXPECT_EQ(sh.file("/home/alice/dst/a"), "aaaaa");
  EXPECT_EQ(sh.machine.vfs.metadata("/home/alice/dst/b", false)->modified, 1u);
  EXPECT_EQ(*sh.machine.vfs.read_link("/home/alice/dst/sub/up"), "../a");
  // The link stays as it is on the next run.
  expect_run(sh, "rsync -a -v src/ dst",
             "sending incremental file list\n"
             "\n"
             "sent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
             "total size is 12  speedup is 0.00\n");
}

TEST(Rsync, DeleteRemovesExtrasDeepestFirst) {
  Shell sh = rsync_shell();
  expect_run(sh, "rsync -a src/ dst", "");
  ASSERT_TRUE(sh.machine.vfs.create_dir_all("/home/alice/dst/old", "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/dst/old/x", {'x'}, "alice", 0));

  expect_run(sh, "rsync -an --delete src/ dst", "deleting old/x\ndeleting old\n");
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/dst/old/x"));
  expect_run(sh, "rsync -anv --delete src/ dst",
             "sending incremental file list\n"
             "deleting old/x\n"
             "deleting old\n"
             "\n"
             "sent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
             "total size is 12  speedup is 0.00 (DRY RUN)\n");
  expect_run(sh, "rsync --delete -a src/ dst", "deleting old/x\ndeleting old\n");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/dst/old"));
  EXPECT_EQ(sh.file("/home/alice/dst/a"), "aaaaa");
}

TEST(Rsync, DryRunChangesNothing) {
  Shell sh = rsync_shell();
  expect_run(sh, "rsync -n -a src dst", "");
  expect_run(sh, "rsync --dry-run --verbose notes.txt copy.txt",
             "sending incremental file list\n"
             "notes.txt\n"
             "\n"
             "sent 100 bytes  received 10 bytes  110.00 bytes/sec\n"
             "total size is 100  speedup is 0.91 (DRY RUN)\n");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/dst"));
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/copy.txt"));
}

TEST(Rsync, SingleFileTargets) {
  Shell sh = rsync_shell();
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/notes.txt", 0600, "alice"));
  ASSERT_TRUE(sh.machine.vfs.set_times("/home/alice/notes.txt", 2 * k_second, 3 * k_second, "alice",
                                       0, true));
  expect_run(sh, "rsync notes.txt backup/", "");
  expect_run(sh, "rsync -v notes.txt copy.txt",
             "sending incremental file list\n"
             "notes.txt\n"
             "\n"
             "sent 100 bytes  received 10 bytes  110.00 bytes/sec\n"
             "total size is 100  speedup is 0.91\n");
  expect_run(sh, "rsync -a notes.txt kept.txt", "");
  EXPECT_EQ(sh.file("/home/alice/backup/notes.txt"), std::string(100, 'n'));
  const auto plain = sh.machine.vfs.metadata("/home/alice/copy.txt", false);
  const auto kept = sh.machine.vfs.metadata("/home/alice/kept.txt", false);
  ASSERT_TRUE(plain && kept);
  EXPECT_EQ(plain->mode & 07777, 0644);
  EXPECT_EQ(plain->modified, sh.now);
  EXPECT_EQ(kept->mode & 07777, 0600);
  EXPECT_EQ(kept->modified, 3 * k_second);
  // An existing directory takes the file under its own name.
  expect_run(sh, "rsync -v notes.txt src",
             "sending incremental file list\n"
             "notes.txt\n"
             "\n"
             "sent 100 bytes  received 10 bytes  110.00 bytes/sec\n"
             "total size is 100  speedup is 0.91\n");
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/src/notes.txt"));
  // Identical content is not sent again.
  expect_run(sh, "rsync -v notes.txt copy.txt",
             "sending incremental file list\n"
             "\n"
             "sent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
             "total size is 100  speedup is 0.00\n");
}

TEST(Rsync, FailuresNameThePath) {
  struct Case {
    const char* line;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"rsync missing dst",
       "rsync: link_stat \"/home/alice/missing\" failed: No such file or directory (2)\n"},
      {"rsync secret copy", "rsync: /home/alice/secret: permission denied: /home/alice/secret\n"},
      {"rsync loop copy", "rsync: /home/alice/loop: too many symbolic links\n"},
      {"rsync notes.txt /locked/x", "rsync: /locked/x: permission denied: /locked\n"},
      {"rsync -a src /locked", "rsync: /locked/src: permission denied: /locked\n"},
      {"rsync -a src/ notes.txt/sub",
       "rsync: /home/alice/notes.txt/sub: permission denied: /home/alice/notes.txt\n"},
  };
  for (const Case& c : cases) {
    Shell sh = rsync_shell();
    ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/secret", {'s'}, "alice", 0));
    ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/secret", 0200, "alice"));
    ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "loop", "/home/alice/loop", "alice", 0));
    expect_run(sh, c.line, "", c.err, 1);
  }
}

TEST(Rsync, SummaryArithmetic) {
  const std::vector<std::string> lines = {"a", "dir/"};
  EXPECT_EQ(rsync_summary("x\n", lines, 7, 9, false, true), "x\n");
  EXPECT_EQ(rsync_summary("", lines, 7, 9, true, false),
            "a\ndir/\n\nsent 7 bytes  received 7 bytes  14.00 bytes/sec\n"
            "total size is 9  speedup is 0.64\n");
}

}  // namespace
}  // namespace zl::archive
