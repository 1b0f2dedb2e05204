#include <gtest/gtest.h>

#include <string>

#include "computer/git/repository.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::git {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(GitStateFile, NewRepositoryIsSeventySixCompactBytes) {
  const std::string text = write_repository(Repository{});
  EXPECT_EQ(text,
            R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{},"config":{}})");
  EXPECT_EQ(text.size(), 76u);
}

TEST(GitStateFile, WritesEveryMapInByteOrderAndContentsAsByteArrays) {
  Repository repo;
  repo.branch = "dev";
  repo.refs = {{"dev", "c1"}, {"origin/dev", "c1"}};
  Commit c;
  c.files = {{"a", bytes("hi\n")}, {"B", {}}, {"a/b", {0}}};
  c.message = "say \"hi\"\n\t\x01/é";
  c.author = "alice";
  c.tick = 18446744073709551615u;
  repo.commits["c1"] = c;
  repo.index = c.files;
  repo.remotes = {{"origin", "http://h/x.git"}};
  repo.config = {{"user.name", "Al"}};
  const std::string expected =
      R"({"branch":"dev","refs":{"dev":"c1","origin/dev":"c1"},"commits":{"c1":{"parents":[],)"
      R"("files":{"B":[],"a":[104,105,10],"a/b":[0]},"message":"say \"hi\"\n\t\u0001/é",)"
      R"("author":"alice","tick":18446744073709551615}},"index":{"B":[],"a":[104,105,10],"a/b":[0]},)"
      R"("remotes":{"origin":"http://h/x.git"},"config":{"user.name":"Al"}})";
  EXPECT_EQ(write_repository(repo), expected);
  // The same bytes read back and written again.
  auto loaded = load_repository(expected);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(*loaded, repo);
  EXPECT_EQ(write_repository(*loaded), expected);
}

TEST(GitStateFile, ToleratedFormsLoadAndSaveCompact) {
  const std::string compact_new = write_repository(Repository{});
  struct Case {
    const char* name;
    std::string text;
    std::string saved;
  };
  const Case cases[] = {
      {"no config", R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{}})",
       compact_new},
      {"extra member and any order",
       R"({"config":{},"x":[1,{"y":2}],"remotes":{},"index":{},"commits":{},"refs":{},"branch":"main"})",
       compact_new},
      {"white space",
       " {\n\t\"branch\" : \"main\",\r\n \"refs\":{}, \"commits\":{},\"index\":{},"
       "\"remotes\":{},\"config\":{} }\n",
       compact_new},
      {"array form without config", R"(["main",{},{},{},{}])", compact_new},
      {"repeated map key keeps the later value",
       R"({"branch":"b","refs":{"m":"1","m":"2"},"commits":{"i":[["p"],{},"m","a",3]},"index":{},"remotes":{}})",
       R"({"branch":"b","refs":{"m":"2"},"commits":{"i":{"parents":["p"],"files":{},"message":"m","author":"a","tick":3}},"index":{},"remotes":{},"config":{}})"},
  };
  for (const Case& c : cases) {
    auto loaded = load_repository(c.text);
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error();
    EXPECT_EQ(write_repository(*loaded), c.saved) << c.name;
  }
}

TEST(GitStateFile, RefusalsCarryTheReadersMessageAndPosition) {
  const std::string head = R"({"branch":"main","refs":{},"commits":{"c":)";
  const std::string tail = R"(},"index":{},"remotes":{}})";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {head + R"({"parents":[],"files":{},"message":"","author":""})" + tail,
       "missing field `tick` at line 1 column 92"},
      {head + R"({"parents":[],"files":{"a":[256]},"message":"","author":"","tick":1})" + tail,
       "invalid value: integer `256`, expected u8 at line 1 column 73"},
      {head + R"([["p"],{},"m","a"])" + tail,
       "invalid length 4, expected struct Commit with 5 elements at line 1 column 60"},
      {R"({"branch":"main","branch":"x"})", "duplicate field `branch` at line 1 column 25"},
      {R"({"branch":"main"})", "missing field `refs` at line 1 column 17"},
      {R"(["main",{},{}])",
       "invalid length 3, expected struct Repository with 6 elements at line 1 column 14"},
      {write_repository(Repository{}) + "x", "trailing characters at line 1 column 77"},
      {R"({"branch":"main","refs":[],"commits":{},"index":{},"remotes":{}})",
       "invalid type: sequence, expected a map at line 1 column 24"},
      {head + R"({"parents":[],"files":{},"message":"","author":"","tick":-1})" + tail,
       "invalid value: integer `-1`, expected u64 at line 1 column 101"},
  };
  for (const Case& c : cases) {
    auto loaded = load_repository(c.text);
    ASSERT_FALSE(loaded) << c.text;
    EXPECT_EQ(loaded.error(), c.message) << c.text;
  }
}

TEST(GitStateFile, SaveWritesTheStateFileAndFindSearchesUpwards) {
  shell::testing::Shell sh;
  auto& m = sh.machine;
  ASSERT_TRUE(m.vfs.create_dir_all("/home/alice/repo/sub/deep", "alice", 5));
  Repository repo;
  repo.config["k"] = "v";
  ASSERT_TRUE(save_repository(m, "/home/alice/repo", repo, 7));
  EXPECT_EQ(sh.file("/home/alice/repo/.git/state.json"), write_repository(repo));
  EXPECT_EQ(m.vfs.metadata("/home/alice/repo/.git/state.json", false)->modified, 7u);

  // A ".git" without a state file in between does not stop the search.
  ASSERT_TRUE(m.vfs.create_dir_all("/home/alice/repo/sub/.git", "alice", 5));
  EXPECT_EQ(find_repository(m, "/home/alice/repo/sub/deep"), "/home/alice/repo");
  EXPECT_EQ(find_repository(m, "/home/alice/repo"), "/home/alice/repo");
  EXPECT_EQ(find_repository(m, "/home/alice"),
            std::unexpected(std::string("not a git repository")));

  // An unreadable state file is passed over too.
  ASSERT_TRUE(m.vfs.set_mode("/home/alice/repo/.git/state.json", 0, "alice"));
  EXPECT_EQ(find_repository(m, "/home/alice/repo/sub"),
            std::unexpected(std::string("not a git repository")));
}

TEST(GitStateFile, FailedSaveReportsTheFileSystemErrorAndKeepsTheOldFile) {
  shell::testing::Shell sh;
  auto& m = sh.machine;
  ASSERT_TRUE(m.vfs.create_dir_all("/home/alice/locked", "alice", 1));
  ASSERT_TRUE(m.vfs.set_mode("/home/alice/locked", 0555, "alice"));
  EXPECT_EQ(save_repository(m, "/home/alice/locked/repo", Repository{}, 1),
            std::unexpected(std::string("permission denied: /home/alice/locked")));
  ASSERT_TRUE(save_repository(m, "/home/alice/r", Repository{}, 1));
  const std::string before = sh.file("/home/alice/r/.git/state.json");
  ASSERT_TRUE(m.vfs.set_mode("/home/alice/r/.git/state.json", 0444, "alice"));
  Repository changed;
  changed.branch = "x";
  auto saved = save_repository(m, "/home/alice/r", changed, 2);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "permission denied: /home/alice/r/.git/state.json");
  EXPECT_EQ(sh.file("/home/alice/r/.git/state.json"), before);
}

}  // namespace
}  // namespace zl::git
