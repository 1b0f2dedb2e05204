#include "computer/path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::computer {
namespace {

TEST(Path, Normalize) {
  struct Case {
    std::string cwd, path, want;
  };
  const std::vector<Case> cases = {
      {"/", "", "/"},
      {"/", "/", "/"},
      {"/", "//", "/"},
      {"/", "/..", "/"},
      {"/", ".", "/"},
      {"/x", "C:\\Users\\me", "/C:/Users/me"},
      {"/home/u", "C:\\Users\\me", "/C:/Users/me"},
      {"/home/u", "docs/../a.txt", "/home/u/a.txt"},
      {"/x", "..//..", "/"},
      {"/home/u", "", "/home/u"},
      {"/a", "link/../b", "/a/b"},
      {"/", "a//b/./c/", "/a/b/c"},
      {"C:\\w", "f", "/C:\\w/f"},  // the working directory is used as passed
  };
  for (const auto& c : cases)
    EXPECT_EQ(normalize_path(c.cwd, c.path), c.want) << c.cwd << " " << c.path;
}

TEST(Path, SplitAndParent) {
  EXPECT_EQ(split_path("/"), std::vector<std::string>{});
  EXPECT_EQ(split_path("/a/bc"), (std::vector<std::string>{"a", "bc"}));
  EXPECT_EQ(parent_path("/"), "/");
  EXPECT_EQ(parent_path("/tmp"), "/");
  EXPECT_EQ(parent_path("tmp/x/"), "/tmp");
}

}  // namespace
}  // namespace zl::computer
