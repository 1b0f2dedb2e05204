#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "computer/git/revisions.hpp"

namespace zl::git {
namespace {

using Resolved = GitResult<std::optional<std::string>>;
Resolved none() { return std::optional<std::string>(); }
Resolved id(const std::string& s) { return std::optional<std::string>(s); }
Resolved fails(std::string m) { return std::unexpected(std::move(m)); }

const std::string r = "1111" + std::string(60, '0');
const std::string a = "2222aaaa" + std::string(56, '0');
const std::string b = "2222bbbb" + std::string(56, '0');
const std::string m = "3333" + std::string(60, '0');

// r <- a, r <- b, merge m with parents a (first) and b.
Repository history() {
  Repository repo;
  repo.commits[r].files["f"] = {'r'};
  repo.commits[a].parents = {r};
  repo.commits[b].parents = {r};
  repo.commits[m].parents = {a, b};
  repo.refs = {{"main", m}, {"feature", b}, {"3333", r}, {"broken", std::string(64, 'f')}};
  return repo;
}

TEST(GitRevisions, ResolvesBasesAndSuffixes) {
  const Repository repo = history();
  struct Case {
    const char* text;
    Resolved want;
  };
  const Case cases[] = {
      {"HEAD", id(m)},
      {"", id(m)},
      {"HEAD~0", id(m)},
      {"HEAD~1", id(a)},  // first parent of the merge
      {"HEAD^", id(a)},
      {"^", id(a)},
      {"~2", id(r)},
      {"HEAD^^", id(r)},
      {"HEAD~+2", id(r)},
      {"HEAD~3", none()},  // one step past the root
      {"HEAD~4", fails("HEAD~4 is before the first commit")},
      {"HEAD^^^^", fails("HEAD^^^^ is before the first commit")},
      {"HEAD~18446744073709551615", fails("HEAD~18446744073709551615 is before the first commit")},
      {"feature^", id(r)},
      {"2222a", id(a)},
      {"1111", id(r)},
      {"3333", id(r)},  // the ref hides the identifier prefix
      {"2222", fails("ambiguous revision 2222")},
      {"2222~1", fails("ambiguous revision 2222")},
      {"111", fails("unknown revision 111")},
      {"2222AAAA", fails("unknown revision 2222AAAA")},
      {"9999^", fails("unknown revision 9999^")},
      {"HEAD^2", fails("unknown revision HEAD^2")},
      {"head", fails("unknown revision head")},
      {"broken", id(std::string(64, 'f'))},
      {"broken~1", fails("missing commit object")},
      {"HEAD~", fails("invalid revision")},
      {"HEAD~+", fails("invalid revision")},
      {"HEAD~-1", fails("invalid revision")},
      {"HEAD~1x", fails("invalid revision")},
      {"main~~", fails("invalid revision")},
      {"main~1~1", fails("invalid revision")},
      {"HEAD~18446744073709551616", fails("invalid revision")},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_revision(repo, c.text), c.want) << c.text;

  Repository lower = repo;
  lower.refs["head"] = b;
  EXPECT_EQ(resolve_revision(lower, "head"), id(b));
}

TEST(GitRevisions, TreesOfRevisions) {
  const Repository repo = history();
  EXPECT_EQ(revision_tree(repo, "HEAD~2"), GitResult<Tree>(repo.commits.at(r).files));
  EXPECT_EQ(revision_tree(repo, "HEAD~3"), GitResult<Tree>(Tree{}));
  EXPECT_EQ(revision_tree(repo, "broken"),
            GitResult<Tree>(std::unexpected(std::string("missing commit object"))));
  EXPECT_EQ(revision_tree(repo, "nope"),
            GitResult<Tree>(std::unexpected(std::string("unknown revision nope"))));

  Repository unborn;
  unborn.branch = "main";
  EXPECT_EQ(resolve_revision(unborn, "HEAD"), none());
  EXPECT_EQ(revision_tree(unborn, ""), GitResult<Tree>(Tree{}));
  EXPECT_EQ(resolve_revision(unborn, "HEAD~1"), fails("HEAD~1 is before the first commit"));
  EXPECT_EQ(resolve_revision(unborn, "HEAD^"), fails("HEAD^ is before the first commit"));
}

TEST(GitRevisions, LoopingHistoryWithAHugeCountEnds) {
  // A hand-edited state file can make commits each other's parents.
  Repository repo;
  const std::string x(64, 'a'), y(64, 'b');
  repo.commits[x].parents = {y};
  repo.commits[y].parents = {x};
  repo.refs["main"] = x;
  EXPECT_EQ(resolve_revision(repo, "HEAD~18446744073709551615"), id(y));
  EXPECT_EQ(resolve_revision(repo, "HEAD~18446744073709551614"), id(x));
  EXPECT_EQ(resolve_revision(repo, "HEAD~3"), id(y));
}

}  // namespace
}  // namespace zl::git
