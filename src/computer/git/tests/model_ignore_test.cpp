#include <gtest/gtest.h>

#include <string>

#include "computer/git/ignore.hpp"

namespace zl::git {
namespace {

using Paths = std::vector<std::string>;

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> ignore_files;  // path -> content
  Paths files;                                                    // other snapshot paths
  Paths kept;  // what survives, ignore files included
};

Paths filter(const Case& c, const Tree& index = {}, const Tree& head = {}) {
  Tree snap;
  for (const auto& [path, content] : c.ignore_files) snap[path] = {content.begin(), content.end()};
  for (const std::string& path : c.files) snap[path] = {'x'};
  Paths out;
  for (const auto& [path, content] : ignore_filter(snap, index, head)) out.push_back(path);
  return out;
}

TEST(GitIgnore, Rules) {
  const Case cases[] = {
      {"glob on every component",
       {{".gitignore", "*.log\n"}},
       {"a.log", "logs/b.log", "c.txt"},
       {".gitignore", "c.txt"}},
      {"negation after a match",
       {{".gitignore", "*.log\n!keep.log"}},
       {"a.log", "keep.log", "d/keep.log"},
       {".gitignore", "d/keep.log", "keep.log"}},
      {"directory rule also names files",
       {{".gitignore", "build/\n"}},
       {"build/x", "src/build", "src/build/y", "builder"},
       {".gitignore", "builder"}},
      {"leading slash is trimmed",
       {{".gitignore", "/build\n"}},
       {"build", "deep/build/z"},
       {".gitignore"}},
      {"pattern with a slash matches the whole path",
       {{".gitignore", "docs/tmp\n"}},
       {"docs/tmp", "docs/tmp/x", "a/docs/tmp"},
       {".gitignore", "a/docs/tmp", "docs/tmp/x"}},
      {"directory-only pattern with a slash covers what is below",
       {{".gitignore", "docs/tmp/\n"}},
       {"docs/tmp", "docs/tmp/x", "docs/tmpx/y"},
       {".gitignore", "docs/tmpx/y"}},
      {"nested file applies below its directory",
       {{"sub/.gitignore", "x.txt"}},
       {"x.txt", "sub/x.txt", "sub/deep/x.txt", "subx/x.txt"},
       {"sub/.gitignore", "subx/x.txt", "x.txt"}},
      {"a later file overrides an earlier one",
       {{".gitignore", "*.txt\n"}, {"sub/.gitignore", "!keep.txt\n"}},
       {"sub/keep.txt", "sub/other.txt", "keep.txt"},
       {".gitignore", "sub/.gitignore", "sub/keep.txt"}},
      {"blanks, comments and CRLF",
       {{".gitignore", "  *.tmp  \r\n\t\n   # not.txt\n#a.bin\n\n"}},
       {"a.tmp", "not.txt", "# not.txt", "a.bin"},
       {"# not.txt", ".gitignore", "a.bin", "not.txt"}},
      {"ignore files ignoring themselves still apply",
       {{".gitignore", "*.gitignore\nx\n"}, {"d/.gitignore", "y\n"}},
       {"x", "d/y", "z"},
       {"z"}},
      {"empty patterns match nothing", {{".gitignore", "/\n!/\n//\n"}}, {"a"}, {".gitignore", "a"}},
      {"invalid UTF-8 and brackets",
       {{".gitignore", "\xff\n[ab].c\n[\n"}},
       {"a.c", "c.c", "[", "\xef\xbf\xbd"},
       {".gitignore", "c.c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(filter(c), c.kept) << c.name;
}

TEST(GitIgnore, TrackedPathsAreNeverIgnored) {
  const Case c{"tracked", {{".gitignore", "*.log\n.gitignore\n"}}, {"a.log", "c.log", "h.log"}, {}};
  const Tree index{{"c.log", {}}, {".gitignore", {}}};
  const Tree head{{"h.log", {}}};
  EXPECT_EQ(filter(c, index, head), (Paths{".gitignore", "c.log", "h.log"}));
}

}  // namespace
}  // namespace zl::git
