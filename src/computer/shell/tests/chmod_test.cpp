#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;
using testing::Shell;

Shell chmod_shell() {
  Shell sh;
  sh.machine = make_machine({
      {"/home/alice/f", "x"},
      {"/home/alice/t/b.txt", "b"},
      {"/home/alice/t/a/x", "x"},
      {"/home/alice/t/a.sh", "s"},
      {"/etc/owned", "root's"},
  });
  for (const char* path : {"/home/alice/f", "/home/alice/t/b.txt", "/home/alice/t/a/x"}) {
    EXPECT_TRUE(sh.machine.vfs.set_mode(path, 0644, "alice"));
  }
  EXPECT_TRUE(sh.machine.vfs.set_mode("/home/alice/t/a.sh", 0744, "alice"));
  EXPECT_TRUE(sh.machine.vfs.set_mode("/home/alice/t", 0755, "alice"));
  EXPECT_TRUE(sh.machine.vfs.set_mode("/home/alice/t/a", 0700, "alice"));
  EXPECT_TRUE(
      sh.machine.vfs.set_owner("/etc/owned", std::string("root"), std::nullopt, "root", 0, true));
  return sh;
}

uint16_t mode_of(const Shell& sh, const std::string& path) {
  return sh.machine.vfs.metadata(path, false)->mode & 07777;
}

TEST(Chmod, VerboseLinesShowAbsolutePathsAndEveryItem) {
  Shell sh = chmod_shell();
  const ExecResult same = sh.run("chmod -v 644 f");
  EXPECT_EQ(same.stdout, "mode of '/home/alice/f' changed from 0644 to 0644\n");
  EXPECT_EQ(same.exit_code, 0);
  EXPECT_EQ(sh.run("chmod --verbose u+s,o-r ./f").stdout,
            "mode of '/home/alice/f' changed from 0644 to 4640\n");
  EXPECT_EQ(sh.run("chmod 600 f").stdout, "");
  EXPECT_EQ(mode_of(sh, "/home/alice/f"), 0600);
}

TEST(Chmod, RecursiveWalksTheTreeInPathOrder) {
  Shell sh = chmod_shell();
  // X grants execute to directories and to files that have some already.
  const ExecResult r = sh.run("chmod -Rv go+X t");
  EXPECT_EQ(r.stdout,
            "mode of '/home/alice/t' changed from 0755 to 0755\n"
            "mode of '/home/alice/t/a' changed from 0700 to 0711\n"
            "mode of '/home/alice/t/a.sh' changed from 0744 to 0755\n"
            "mode of '/home/alice/t/a/x' changed from 0644 to 0644\n"
            "mode of '/home/alice/t/b.txt' changed from 0644 to 0644\n");
  EXPECT_EQ(sh.run("chmod -R --verbose 600 f").stdout,
            "mode of '/home/alice/f' changed from 0644 to 0600\n");
}

TEST(Chmod, LinksAreItemsOfTheirOwnButStoreOnTheTarget) {
  Shell sh = chmod_shell();
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "t", "/home/alice/l", "alice", 0));
  const uint16_t link_mode = mode_of(sh, "/home/alice/l");
  // -R does not descend through the link: one item, computed from the
  // link's own bits, stored on the directory it names.
  const ExecResult r = sh.run("chmod -R go-rwx l");
  EXPECT_EQ(r.exit_code, 0) << r.stderr;
  EXPECT_EQ(mode_of(sh, "/home/alice/t"), link_mode & 0700);
  EXPECT_EQ(mode_of(sh, "/home/alice/t/b.txt"), 0644);
}

TEST(Chmod, Refusals) {
  Shell sh = chmod_shell();
  const std::vector<std::tuple<std::string, std::string, int32_t>> cases = {
      {"chmod", "chmod: missing operand\n", 2},
      {"chmod 644", "chmod: missing operand\n", 2},
      {"chmod -z 644 f", "chmod: invalid option -- 'z'\nUsage: chmod [OPTION]... [FILE]...\n", 2},
      {"chmod q+x f", "chmod: invalid mode `q+x`\n", 2},
      {"chmod 644 nope", "chmod: cannot access 'nope': No such file or directory\n", 1},
      {"chmod 644 f/x", "chmod: cannot access 'f/x': No such file or directory\n", 1},
      {"chmod 644 /etc/owned", "chmod: permission denied: /etc/owned\n", 1},
  };
  for (const auto& [line, err, code] : cases) {
    const ExecResult r = sh.run(line);
    EXPECT_EQ(r.stdout, "") << line;
    EXPECT_EQ(r.stderr, err) << line;
    EXPECT_EQ(r.exit_code, code) << line;
  }
  // The first operand is changed before the second fails; nothing printed.
  const ExecResult partial = sh.run("chmod -v 700 f nope");
  EXPECT_EQ(partial.stdout, "");
  EXPECT_EQ(partial.stderr, "chmod: cannot access 'nope': No such file or directory\n");
  EXPECT_EQ(mode_of(sh, "/home/alice/f"), 0700);
}

}  // namespace
}  // namespace zl::shell
