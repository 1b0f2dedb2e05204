// The routines find borrows from the file commands.

#include "computer/files/find_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::files {
namespace {

using Names = std::set<std::string>;

TEST(FindSupport, AccountNames) {
  shell::testing::Shell sh;
  computer::Computer& m = sh.machine;
  const std::vector<std::string> users = {"root", "bob", "root"};
  ASSERT_TRUE(m.vfs.put_file(
      "/etc/passwd",
      computer::Bytes{'a', 'l', 'i', 'c',  'e',  ':', 'x', ':',  '1',  '\n', '\n', 'c', 'a',
                      'r', 'o', 'l', '\r', '\n', ':', 'x', '\r', '\n', 0xFF, 'z',  ':', '2'},
      "root", 0));
  // Defaults deduplicated; CR LF line ends leave no "\r"; an empty first
  // field adds nothing; a bad byte is replaced, not a reason to skip.
  EXPECT_EQ(account_names(m, "/etc/passwd", users),
            (Names{"alice", "bob", "carol", "root", "\xEF\xBF\xBDz"}));
  const std::vector<std::string> groups = {"root", "users", "alice"};
  EXPECT_EQ(account_names(m, "/etc/nogroup", groups), (Names{"alice", "root", "users"}));
}

TEST(FindSupport, PathParts) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"/a/b", "b"}, {"b", "b"}, {"/", "/"}, {"a/b/", "a/b/"}};
  for (const auto& [path, name] : names) EXPECT_EQ(path_name_part(path), name) << path;
  const std::pair<std::string_view, std::string_view> dirs[] = {
      {"/a/b", "/a"}, {"/a", "/"}, {"a/b", "a"}, {"b", "/"}};
  for (const auto& [path, dir] : dirs) EXPECT_EQ(path_dir_part(path), dir) << path;
}

TEST(FindSupport, ExecRunsQuotedWordsInTheGivenDirectory) {
  shell::testing::Shell sh;
  computer::Computer& m = sh.machine;
  ASSERT_TRUE(m.vfs.put_dir_all("/tmp/w", "alice", 0));
  std::string output = "before\n";
  const std::vector<std::string> words = {"echo", "it's", "$HOME", "a  b"};
  EXPECT_EQ(run_exec_command(m, output, sh.host, words, std::nullopt, sh.now, 0), 0u);
  EXPECT_EQ(output, "before\nit's $HOME a  b\n");

  // A cd inside does not last; the given directory is used meanwhile; the
  // error text comes before the normal output.
  output.clear();
  const std::vector<std::string> sh_words = {"sh", "-c", "pwd; cd /; ls nope"};
  EXPECT_NE(run_exec_command(m, output, sh.host, sh_words, std::string("/tmp/w"), sh.now, 0), 0u);
  EXPECT_TRUE(output.starts_with("ls: ")) << output;
  EXPECT_TRUE(output.ends_with("/tmp/w\n")) << output;
  EXPECT_EQ(m.cwd, "/home/alice");

  output.clear();
  const std::vector<std::string> missing = {"no-such-tool"};
  EXPECT_EQ(run_exec_command(m, output, sh.host, missing, std::nullopt, sh.now, 0), 127u);
  EXPECT_FALSE(output.empty());
}

}  // namespace
}  // namespace zl::files
