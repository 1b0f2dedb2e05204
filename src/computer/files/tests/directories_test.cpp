#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "computer/files/tests/listing_fixture.hpp"

namespace zl::files {
namespace {

using testing::failed;
using testing::Machine;
using testing::ok;
using testing::Ran;

uint16_t bits(Machine& m, std::string_view path) { return m.meta(path).mode & 07777; }

TEST(Mkdir, CreatesWithModesAndParents) {
  Machine m;
  m.file("/home/alice/f");
  EXPECT_EQ(m.line("mkdir a b"), ok(""));
  EXPECT_EQ(bits(m, "/home/alice/a"), 0755);
  EXPECT_EQ(m.line("md c"), ok(""));
  EXPECT_TRUE(m.meta("/home/alice/c").is_dir);
  EXPECT_EQ(m.meta("/home/alice/c").created, m.now);
  EXPECT_EQ(m.line("mkdir -pv x/y/z"), ok("created directory 'x/y/z'\n"));
  // An existing directory is fine with -p, even with -v and -m.
  EXPECT_EQ(m.line("mkdir -p -v -m 700 x/y/z a"), ok(""));
  EXPECT_EQ(bits(m, "/home/alice/x/y/z"), 0755);
  EXPECT_EQ(m.line("mkdir -m 700 m1"), ok(""));
  EXPECT_EQ(bits(m, "/home/alice/m1"), 0700);
  // Parents made by -p keep the default bits; only the operand gets -m.
  EXPECT_EQ(m.line("umask 027; mkdir -p --mode=g+w p/q"), ok(""));
  EXPECT_EQ(bits(m, "/home/alice/p"), 0750);
  EXPECT_EQ(bits(m, "/home/alice/p/q"), 0770);
}

TEST(Mkdir, Failures) {
  Machine m;
  m.file("/home/alice/f");
  m.dir("/home/alice/ro");
  m.mode("/home/alice/ro", 0555);
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"mkdir", failed(2, "mkdir: missing operand\n")},
      {"mkdir -m bad", failed(2, "mkdir: missing operand\n")},
      {"mkdir -m 9 new", failed(2, "mkdir: invalid mode '9'\n")},
      {"mkdir -m u+q new", failed(2, "mkdir: invalid mode 'u+q'\n")},
      {"mkdir f", failed(1, "mkdir: cannot create directory 'f': File exists\n")},
      {"mkdir new f", failed(1, "mkdir: cannot create directory 'f': File exists\n")},
      {"mkdir x/y", failed(1, "mkdir: cannot create directory 'x/y': No such file or directory\n")},
      // The file system checks search permission on an existing component
      // before its kind, so a file in the way reads as a permission failure.
      {"mkdir -p f", failed(1, "mkdir: permission denied: /home/alice/f\n")},
      {"mkdir f/x", failed(1, "mkdir: permission denied: /home/alice/f\n")},
      {"mkdir ro/x", failed(1, "mkdir: permission denied: /home/alice/ro\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), expected) << line;
  // The operand before the failure was made.
  EXPECT_TRUE(m.exists("/home/alice/new"));
}

TEST(Rmdir, RemovesEmptyDirectoriesAndParents) {
  Machine m;
  m.dir("/home/alice/a/b/c");
  EXPECT_EQ(
      m.line("rmdir -pv a/b/c/"),
      ok("removing directory, 'a/b/c/'\nremoving directory, 'a/b'\nremoving directory, 'a'\n"));
  EXPECT_FALSE(m.exists("/home/alice/a"));

  m.dir("/home/alice/a/b/c");
  m.file("/home/alice/a/keep");
  EXPECT_EQ(m.line("rmdir -p a/b/c"),
            failed(1, "rmdir: failed to remove 'a': Directory not empty\n"));
  EXPECT_FALSE(m.exists("/home/alice/a/b"));
  m.dir("/home/alice/a/b/c");
  EXPECT_EQ(m.line("rmdir -p --ignore-fail-on-non-empty a/b/c"), ok(""));
  EXPECT_EQ(m.line("rmdir -p --ignore-fail-on-non-empty a"), ok(""));
  EXPECT_TRUE(m.exists("/home/alice/a/keep"));

  // An absolute operand goes up to its first component, never to "/".
  m.machine.user = "root";
  m.dir("/x/y");
  EXPECT_EQ(m.line("rmdir -pv /x/y"), ok("removing directory, '/x/y'\nremoving directory, '/x'\n"));
  EXPECT_TRUE(m.exists("/home"));
}

TEST(Rmdir, Failures) {
  Machine m;
  m.file("/home/alice/f");
  m.file("/home/alice/full/x");
  m.dir("/home/alice/e");
  m.link("e", "/home/alice/lnk");
  m.dir("/home/alice/ro/sub");
  m.mode("/home/alice/ro", 0555);
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"rmdir", failed(2, "rmdir: missing operand\n")},
      {"rmdir missing",
       failed(1, "rmdir: failed to remove 'missing': No such file or directory\n")},
      {"rmdir f", failed(1, "rmdir: failed to remove 'f': Not a directory\n")},
      {"rmdir lnk", failed(1, "rmdir: failed to remove 'lnk': Not a directory\n")},
      {"rmdir e full", failed(1, "rmdir: failed to remove 'full': Directory not empty\n")},
      {"rmdir ro/sub",
       failed(1, "rmdir: failed to remove 'ro/sub': permission denied: /home/alice/ro\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), expected) << line;
  EXPECT_FALSE(m.exists("/home/alice/e"));
}

TEST(Umask, ShowsAndSets) {
  Machine m;
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"umask", "0022\n"},
      {"umask -p", "umask 0022\n"},
      {"umask -S", "u=rwx,g=rx,o=rx\n"},
      {"umask --symbolic --portable", "umask u=rwx,g=rx,o=rx\n"},
  };
  for (const auto& [line, expected] : shown) EXPECT_EQ(m.line(line), ok(expected)) << line;

  const std::vector<std::pair<std::string, uint16_t>> set = {
      {"077", 0077}, {"0777", 0777}, {"0", 0},          {"a=rx", 0222},
      {"u+w", 0022}, {"g-r", 0062},  {"022 027", 0022},
  };
  for (const auto& [operand, mask] : set) {
    EXPECT_EQ(m.line("umask " + operand), ok("")) << operand;
    EXPECT_EQ(m.machine.vfs.umask, mask) << operand;
  }
  m.machine.vfs.umask = 0777;
  EXPECT_EQ(m.line("umask -S"), ok("u=,g=,o=\n"));

  m.machine.vfs.umask = 0022;
  const std::vector<std::pair<std::string, Ran>> bad = {
      {"umask 1000", failed(2, "umask: '1000': invalid octal number\n")},
      {"umask 8", failed(2, "umask: '8': invalid octal number\n")},
      {"umask ''", failed(2, "umask: '': invalid octal number\n")},
      {"umask 99999999999999999999",
       failed(2, "umask: '99999999999999999999': invalid octal number\n")},
      {"umask u+q", failed(2, "umask: 'u+q': invalid symbolic mode\n")},
      {"umask 7a", failed(2, "umask: '7a': invalid symbolic mode\n")},
  };
  for (const auto& [line, expected] : bad) EXPECT_EQ(m.line(line), expected) << line;
  EXPECT_EQ(m.machine.vfs.umask, 0022);

  EXPECT_EQ(m.line("umask 077; mkdir p; touch t"), ok(""));
  EXPECT_EQ(bits(m, "/home/alice/p"), 0700);
  EXPECT_EQ(bits(m, "/home/alice/t"), 0600);
}

}  // namespace
}  // namespace zl::files
