// clone, remote, push, fetch and pull against a recording host that answers
// as a hosting service would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/git/tests/cmd_fixture.hpp"

namespace zl::git {
namespace {

using testing::answer;
using testing::GitShell;
using testing::publish;
using testing::Published;
using testing::remote_body;

constexpr const char* k_url = "http://git.test/team/proj.git";
constexpr const char* k_api = "http://git.test/api/git/repos/team/proj";

// A service publishing `main` at c1 (a.txt, dir/b.txt) and `dev` at c1; c2
// (a child of c1 changing a.txt) is what the service can move main to.
struct Service {
  Published c1 = publish({}, {{"a.txt", "one\n"}, {"dir/b.txt", "b\n"}}, "first");
  Published c2 = publish({c1.id}, {{"a.txt", "two\n"}, {"dir/b.txt", "b\n"}}, "second");
  std::string at_c1() const {
    return remote_body({{"refs/heads/dev", c1.id}, {"refs/heads/main", c1.id}}, {c1});
  }
  std::string at_c2() const {
    return remote_body({{"refs/heads/dev", c1.id}, {"refs/heads/main", c2.id}}, {c1, c2});
  }
};

// A machine holding a clone of the service's repository in /w/proj.
struct Cloned : GitShell {
  Service service;
  Cloned() {
    host.pages[k_api] = answer(service.at_c1());
    EXPECT_EQ(ok(std::string("git clone ") + k_url), "Cloned into proj\n");
    ok("cd proj");
  }
};

TEST(GitClone, ChecksOutMainAndRecordsTheRemote) {
  Cloned sh;
  EXPECT_EQ(sh.file("/w/proj/a.txt"), "one\n");
  EXPECT_EQ(sh.file("/w/proj/dir/b.txt"), "b\n");
  const Repository repo = sh.repository("/w/proj");
  EXPECT_EQ(repo.branch, "main");
  EXPECT_EQ(repo.refs, (std::map<std::string, std::string>{{"dev", sh.service.c1.id},
                                                           {"main", sh.service.c1.id}}));
  EXPECT_EQ(repo.remotes, (std::map<std::string, std::string>{{"origin", k_url}}));
  EXPECT_EQ(repo.index, repo.commits.at(sh.service.c1.id).files);
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
  ASSERT_EQ(sh.host.sent.size(), 1u);
  EXPECT_EQ(sh.host.sent[0].method, "GET");
  EXPECT_EQ(sh.host.sent[0].url, k_api);
}

TEST(GitClone, NamesTheDestinationFromTheUrl) {
  struct Case {
    const char* line;
    const char* api;
    const char* out;
    const char* dir;
  };
  const std::vector<Case> cases = {
      {"git clone http://h/team/proj.git copy", "http://h/api/git/repos/team/proj",
       "Cloned into copy\n", "/w/copy"},
      {"git clone http://h/x.git.git", "http://h/api/git/repos/x", "Cloned into x\n", "/w/x"},
      {"git clone http://h/repos/y sub/z", "http://h/api/git/repos/y", "Cloned into sub/z\n",
       "/w/sub/z"},
  };
  for (const Case& c : cases) {
    GitShell sh;
    sh.host.pages[c.api] = answer(R"({"refs":{},"objects":{}})");
    EXPECT_EQ(sh.ok(c.line), c.out) << c.line;
    // Nothing published: branch main without a ref and an empty tree.
    const Repository repo = sh.repository(c.dir);
    EXPECT_EQ(repo.branch, "main");
    EXPECT_TRUE(repo.refs.empty());
    EXPECT_TRUE(repo.index.empty());
  }
}

TEST(GitClone, RefusalsCreateNothing) {
  struct Case {
    const char* setup;
    const char* line;
    const char* err;
    bool requested;
  };
  const std::vector<Case> cases = {
      {"", "git clone", "git: clone requires URL\n", false},
      {"touch proj", "git clone http://h/proj.git", "git: destination exists\n", false},
      {"mkdir proj", "git clone http://h/proj.git", "git: destination exists\n", false},
      {"", "git clone http://h/", "git: destination exists\n", false},  // empty name: /w itself
      {"", "git clone ftp://h/proj", "git: unsupported remote scheme\n", false},
      {"", "git clone http://h/proj", "git: not_found: no route\n", true},
      {"", "git clone http://h/gone", "git: remote HTTP 404\n", true},
      {"", "git clone http://h/bad", "git: remote object hash mismatch\n", true},
  };
  for (const Case& c : cases) {
    GitShell sh;
    sh.host.pages["http://h/api/git/repos/gone"] = answer("", 404);
    Published p = publish({}, {{"a", "a"}}, "m");
    p.id[0] = p.id[0] == 'a' ? 'b' : 'a';
    sh.host.pages["http://h/api/git/repos/bad"] = answer(remote_body({}, {p}));
    if (*c.setup) sh.ok(c.setup);
    EXPECT_EQ(sh.fails(c.line), c.err) << c.line;
    EXPECT_EQ(sh.host.sent.empty(), !c.requested) << c.line;
    if (!*c.setup) {
      for (const char* dir : {"/w/proj", "/w/gone", "/w/bad"}) {
        EXPECT_FALSE(sh.exists(dir)) << c.line;
      }
    }
  }
}

TEST(GitRemote, AddsListsAndRefuses) {
  GitShell sh;
  sh.ok("git init");
  EXPECT_EQ(sh.ok("git remote"), "");
  EXPECT_EQ(sh.ok("git remote add origin http://h/a"), "");
  sh.ok("git remote add backup http://h/b");
  sh.ok("git remote add origin http://h/c");  // replaces
  EXPECT_EQ(sh.ok("git remote"), "backup\thttp://h/b\norigin\thttp://h/c\n");
  EXPECT_EQ(sh.ok("git remote -v"), sh.ok("git remote"));
  EXPECT_EQ(sh.fails("git remote add"), "git: missing name\n");
  EXPECT_EQ(sh.fails("git remote add x"), "git: missing URL\n");
}

TEST(GitPush, SendsEveryCommitAndOnlyLocalBranches) {
  Cloned sh;
  sh.ok("git fetch");  // leaves the tracking refs origin/dev and origin/main
  sh.write("/w/proj/a.txt", "mine\n");
  sh.ok("git commit -am mine");
  sh.host.pages[std::string(k_api) + "/push"] = answer("{}");
  EXPECT_EQ(sh.ok("git push"), "Pushed main to origin\n");
  const protocol::HttpRequest& sent = sh.host.sent.back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url, std::string(k_api) + "/push");
  EXPECT_EQ(sent.headers,
            (std::map<std::string, std::string>{{"content-type", "application/json"}}));
  const std::string body(sent.body.begin(), sent.body.end());
  const Repository repo = sh.repository("/w/proj");
  EXPECT_TRUE(body.starts_with(R"({"force":false,"objects":{)")) << body;
  EXPECT_TRUE(body.ends_with(R"("refs":{"refs/heads/dev":")" + sh.service.c1.id +
                             R"(","refs/heads/main":")" + repo.refs.at("main") + "\"}}"))
      << body;
  for (const auto& [id, commit] : repo.commits) EXPECT_NE(body.find(id), std::string::npos);
  EXPECT_EQ(repo.refs.at("origin/main"), sh.service.c1.id);  // a push moves no tracking ref
}

TEST(GitPush, Refusals) {
  struct Case {
    const char* line;
    const char* err;
    bool requested;
  };
  const std::vector<Case> cases = {
      {"git push nowhere", "git: unknown remote\n", false},
      {"git push ftp", "git: unsupported remote scheme\n", false},
      {"git push refused", "git: remote HTTP 409\n", true},
      {"git push down", "git: not_found: no route\n", true},
  };
  for (const Case& c : cases) {
    Cloned sh;
    sh.ok(
        "git remote add ftp ftp://h/p; git remote add refused http://h/r; "
        "git remote add down http://h/d");
    sh.host.pages["http://h/api/git/repos/r/push"] =
        answer("{\"error\":\"non-fast-forward\"}", 409);
    sh.host.sent.clear();
    EXPECT_EQ(sh.fails(c.line), c.err) << c.line;
    EXPECT_EQ(sh.host.sent.empty(), !c.requested) << c.line;
  }
  GitShell binary;
  binary.ok("git init; git remote add origin http://h/p");
  binary.write(
      ".git/state.json",
      R"({"branch":"main","refs":{"main":"x"},"commits":{"x":{"parents":[],"files":{"f":[255]},)"
      R"("message":"m","author":"a","tick":1}},"index":{},"remotes":{"origin":"http://h/p"}})");
  EXPECT_EQ(binary.fails("git push"), "git: remote Git supports UTF-8 files\n");
  EXPECT_TRUE(binary.host.sent.empty());
}

TEST(GitFetch, StoresCommitsAndTrackingRefsOnly) {
  Cloned sh;
  sh.host.pages[k_api] = answer(sh.service.at_c2());
  EXPECT_EQ(sh.ok("git fetch"), "Fetched remote\n");
  const Repository repo = sh.repository("/w/proj");
  EXPECT_EQ(repo.refs.at("main"), sh.service.c1.id);
  EXPECT_EQ(repo.refs.at("origin/main"), sh.service.c2.id);
  EXPECT_TRUE(repo.commits.contains(sh.service.c2.id));
  EXPECT_EQ(sh.file("/w/proj/a.txt"), "one\n");
  EXPECT_EQ(sh.ok("git branch"), "  dev\n* main\n  origin/dev\n  origin/main\n");
  EXPECT_EQ(sh.ok("git switch origin/main"), "Switched to branch origin/main\n");
  EXPECT_EQ(sh.file("/w/proj/a.txt"), "two\n");
  EXPECT_EQ(sh.fails("git fetch upstream"), "git: unknown remote\n");
}

TEST(GitPull, FastForwardsTheCurrentBranch) {
  Cloned sh;
  sh.host.pages[k_api] = answer(sh.service.at_c2());
  EXPECT_EQ(sh.ok("git pull"), "Fetched remote\n");
  const Repository repo = sh.repository("/w/proj");
  EXPECT_EQ(repo.refs.at("main"), sh.service.c2.id);
  EXPECT_EQ(repo.index, repo.commits.at(sh.service.c2.id).files);
  EXPECT_EQ(sh.file("/w/proj/a.txt"), "two\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
  EXPECT_EQ(sh.ok("git pull"), "Fetched remote\n");  // already equal: still fine

  // A branch the service does not publish only fetches.
  sh.ok("git switch -c solo");
  EXPECT_EQ(sh.ok("git pull"), "Fetched remote\n");
  EXPECT_EQ(sh.repository("/w/proj").refs.at("solo"), sh.service.c2.id);
}

TEST(GitPull, RefusesAnythingButAFastForwardAndWritesNothing) {
  struct Case {
    const char* setup;
    bool service_at_c2;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"echo mine > a.txt; git commit -am mine", true,
       "git: non-fast-forward pull requires merge\n"},
      {"echo loose > new.txt", true, "git: local changes would be overwritten\n"},
      {"echo two > a.txt; git add a.txt", true, "git: local changes would be overwritten\n"},
      {"", false, "git: non-fast-forward pull requires merge\n"},  // service behind us
  };
  for (const Case& c : cases) {
    Cloned sh;
    if (!c.service_at_c2) {
      sh.host.pages[k_api] = answer(sh.service.at_c2());
      sh.ok("git pull");
      sh.host.pages[k_api] = answer(sh.service.at_c1());
    } else {
      sh.host.pages[k_api] = answer(sh.service.at_c2());
    }
    if (*c.setup) sh.ok(c.setup);
    const std::string before = sh.state("/w/proj");
    EXPECT_EQ(sh.fails("git pull"), c.err) << c.setup;
    EXPECT_EQ(sh.state("/w/proj"), before) << c.setup;
  }
}

}  // namespace
}  // namespace zl::git
