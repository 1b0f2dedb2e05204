#include <gtest/gtest.h>

#include <string>

#include "computer/git/identity.hpp"
#include "computer/git/wire.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::git {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
GitResult<std::string> fails(const char* message) { return std::unexpected(std::string(message)); }

Commit sample_commit() {
  Commit c;
  c.parents = {"p1"};
  c.files = {{"b", bytes("x\n")}, {"a", {}}};
  c.message = "m";
  c.author = "al";
  c.tick = 5;
  return c;
}

TEST(GitIdentity, IdentifierIsTheDigestOfTheCompactIdentityText) {
  const Commit c = sample_commit();
  const WireCommit wire = *to_wire_commit(c);
  EXPECT_EQ(
      wire.serialize(),
      R"({"parents":["p1"],"files":{"a":"","b":"x\n"},"message":"m","author":"al","tick":5})");
  EXPECT_EQ(commit_id(c), "17002e82f5fcb5cd72301b702b6591b7084e4d9637bc7c9b57a23c5c43f18bab");
  EXPECT_EQ(from_wire_commit(wire), c);

  // Every field takes part.
  const std::string id = *commit_id(c);
  std::vector<Commit> variants(5, c);
  variants[0].parents.push_back("p2");
  variants[1].files["a"] = bytes("y");
  variants[2].message = "n";
  variants[3].author = "bo";
  variants[4].tick = 6;
  for (const Commit& v : variants) EXPECT_NE(commit_id(v), id);

  Commit binary = c;
  binary.files["z"] = {0xff};
  EXPECT_EQ(commit_id(binary), fails("remote Git supports UTF-8 files"));
  EXPECT_EQ(to_wire_commit(binary),
            std::unexpected(std::string("remote Git supports UTF-8 files")));
}

TEST(GitWire, RemoteApiUrl) {
  struct Case {
    const char* url;
    GitResult<std::string> want;
  };
  const Case cases[] = {
      {"http://h/owner/project.git", "http://h/api/git/repos/owner/project"},
      {"https://h:8080/owner/project.git/", "https://h:8080/api/git/repos/owner/project"},
      {"http://h/project.git.git", "http://h/api/git/repos/project"},
      {"http://h/repos/project", "http://h/api/git/repos/project"},
      {"http://h/api/git/repos/owner/project", "http://h/api/git/repos/owner/project"},
      {"http://h/repos/api/git/repos/x", "http://h/api/git/repos/api/git/repos/x"},
      {"http://h/x/.git", "http://h/api/git/repos/x/"},
      {"http://h/", "http://h/api/git/repos/"},
      {"http:///p", "http:///api/git/repos/p"},
      {"http://u@h/p?q=1#f", "http://u@h/api/git/repos/p?q=1#f"},
      {"http://h/a://b", "http://h/api/git/repos/a://b"},
      {"h:owner/project", fails("remote requires HTTP URL")},
      {"ftp://h/p", fails("unsupported remote scheme")},
      {"HTTP://h/p", fails("unsupported remote scheme")},
      {"https://h", fails("remote requires repository path")},
  };
  for (const Case& c : cases) EXPECT_EQ(remote_api_url(c.url), c.want) << c.url;
}

TEST(GitExchange, PushBodySortsMembersAndSendsOnlyLocalBranches) {
  Repository repo;
  repo.commits["c1"] = sample_commit();
  repo.refs = {{"main", "c1"}, {"origin/main", "c1"}};
  EXPECT_EQ(push_body(repo),
            R"({"force":false,"objects":{"c1":{"author":"al","files":{"a":"","b":"x\n"},)"
            R"("message":"m","parents":["p1"],"tick":5}},"refs":{"refs/heads/main":"c1"}})");
  repo.commits["c2"].files["bin"] = {0x80};
  EXPECT_EQ(push_body(repo), fails("remote Git supports UTF-8 files"));
}

// A hosting service answering one repository's record.
struct FetchFixture {
  shell::testing::RecordingHost host;
  const std::string url = "http://forge/o/p.git";
  const std::string api = "http://forge/api/git/repos/o/p";

  void answer(std::string body, uint16_t status = 200) {
    protocol::HttpResponse r;
    r.status = status;
    r.body = bytes(body);
    host.pages[api] = r;
  }
};

std::string object_text(const WireCommit& w) { return w.serialize(); }

TEST(GitExchange, FetchChecksAndConvertsTheRemoteRecord) {
  FetchFixture f;
  WireCommit root = *to_wire_commit(sample_commit());
  root.parents.clear();
  const std::string root_id = wire_commit_id(root);
  WireCommit child = root;
  child.parents = {root_id};
  child.files["c"] = "é";
  const std::string child_id = wire_commit_id(child);
  // Members in another order, white space and unknown members do not
  // change the identity, which is recomputed from the parsed record.
  const std::string child_sorted = R"({ "tick":5, "author":"al", "extra":[1], "message":"m",)"
                                   R"( "files":{"c":"é","b":"x\n","a":""}, "parents":[")" +
                                   root_id + "\"]}";
  f.answer(R"({"refs":{"refs/heads/main":")" + child_id + R"(","refs/heads/":")" + root_id +
           R"(","refs/tags/v1":")" + root_id + R"("},"objects":{")" + root_id +
           "\":" + object_text(root) + ",\"" + child_id + "\":" + child_sorted + "}}\n");
  auto repo = fetch_remote(f.url, f.host);
  ASSERT_TRUE(repo) << repo.error();
  ASSERT_EQ(f.host.sent.size(), 1u);
  EXPECT_EQ(f.host.sent[0].method, "GET");
  EXPECT_EQ(f.host.sent[0].url, f.api);
  EXPECT_TRUE(f.host.sent[0].headers.empty());
  EXPECT_TRUE(f.host.sent[0].body.empty());
  EXPECT_EQ(repo->branch, "main");
  EXPECT_EQ(repo->refs, (std::map<std::string, std::string>{{"", root_id}, {"main", child_id}}));
  ASSERT_EQ(repo->commits.size(), 2u);
  EXPECT_EQ(repo->commits.at(child_id), from_wire_commit(child));
  EXPECT_EQ(repo->commits.at(child_id).files.at("c"), bytes("é"));
  EXPECT_TRUE(repo->index.empty() && repo->remotes.empty() && repo->config.empty());
  // What was fetched hashes to the same identifiers when stored.
  EXPECT_EQ(commit_id(repo->commits.at(child_id)), child_id);

  f.answer(R"([{}, {}])", 304);
  EXPECT_EQ(fetch_remote(f.url, f.host), GitResult<Repository>(Repository{}));
}

TEST(GitExchange, FetchFailures) {
  WireCommit good = *to_wire_commit(sample_commit());
  const std::string id = wire_commit_id(good);
  WireCommit unsafe = good;
  unsafe.files["a/../b"] = "";
  const std::string unsafe_id = wire_commit_id(unsafe);
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string missing(64, 'e');

  struct Case {
    const char* name;
    std::string body;
    uint16_t status;
    std::string message;
  };
  const Case cases[] = {
      {"not found", "", 404, "remote HTTP 404"},
      {"upper-case identifier",
       R"({"refs":{},"objects":{")" + upper + "\":" + good.serialize() + "}}", 200,
       "remote object hash mismatch"},
      {"unsafe path without a ref",
       R"({"refs":{},"objects":{")" + unsafe_id + "\":" + unsafe.serialize() + "}}", 200,
       "unsafe remote tree path"},
      {"tag to a missing object",
       R"({"refs":{"refs/tags/t":")" + missing + R"("},"objects":{")" + id +
           "\":" + good.serialize() + "}}",
       200, "remote ref has missing object"},
      {"short record", "[{}]", 200,
       "invalid length 1, expected struct Remote with 2 elements at line 1 column 4"},
      {"binary file text",
       R"({"refs":{},"objects":{"x":{"parents":[],"files":{"a":[1]},"message":"","author":"","tick":0}}})",
       200, "invalid type: sequence, expected a string at line 1 column 53"},
  };
  for (const Case& c : cases) {
    FetchFixture f;
    f.answer(c.body, c.status);
    auto got = fetch_remote(f.url, f.host);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error(), c.message) << c.name;
  }

  // Transport failures and refused addresses.
  FetchFixture f;
  EXPECT_EQ(fetch_remote(f.url, f.host),
            GitResult<Repository>(std::unexpected(std::string("not_found: no route"))));
  EXPECT_EQ(fetch_remote("ftp://forge/o/p", f.host),
            GitResult<Repository>(std::unexpected(std::string("unsupported remote scheme"))));
  EXPECT_EQ(f.host.sent.size(), 1u);  // the refused address sent nothing
}

}  // namespace
}  // namespace zl::git
