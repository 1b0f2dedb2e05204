#include "computer/computer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.hpp"

namespace zl::computer {
namespace {

protocol::OsProfile profile(std::string family = "ubuntu", std::string home = "",
                            std::string shell = "", bool case_sensitive = true) {
  protocol::OsProfile p;
  p.id = "p";
  p.family = std::move(family);
  p.home = std::move(home);
  p.shell = std::move(shell);
  p.case_sensitive = case_sensitive;
  return p;
}

protocol::ComputerDefinition machine(std::string user = "alice") {
  protocol::ComputerDefinition d;
  d.id = "pc1";
  d.profile = "p";
  d.address = "10.0.0.1";
  d.user = std::move(user);
  return d;
}

std::string text_of(const Vfs& vfs, std::string_view path) {
  const auto bytes = vfs.read_file(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(NormalizePath, JoinsAndCleans) {
  struct Case {
    const char* cwd;
    const char* path;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"/home/u", "docs/../a.txt", "/home/u/a.txt"},
      {"/x", "C:\\Users\\me", "/C:/Users/me"},
      {"/x", "..//..", "/"},
      {"/home/u", "", "/home/u"},
      {"/home/u", "/etc/./hosts/", "/etc/hosts"},
      {"/", "../../a", "/a"},
      {"/a/b", ".", "/a/b"},
      {"/a", "a\\b", "/a/a/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_path(c.cwd, c.path), c.want) << c.cwd << " + " << c.path;
  }
}

TEST(ComputerCreate, DefaultMachine) {
  const auto built = Computer::create(machine(), profile());
  ASSERT_TRUE(built.has_value()) << built.error().display();
  const Computer& m = *built;
  EXPECT_EQ(m.id, "pc1");
  EXPECT_EQ(m.user, "alice");
  EXPECT_EQ(m.os_family, "ubuntu");
  EXPECT_EQ(m.dialect, "posix");
  EXPECT_EQ(m.cwd, "/home/alice");
  const std::map<std::string, std::string> env = {
      {"HOME", "/home/alice"}, {"PATH", "/bin:/usr/bin"}, {"USER", "alice"}};
  EXPECT_EQ(m.env, env);

  const Inode& tmp = m.vfs.node(*m.vfs.resolve("/tmp", true));
  EXPECT_EQ(tmp.mode, 01777);
  EXPECT_EQ(tmp.owner, "alice");
  for (const char* dir : {"/usr", "/usr/bin", "/bin", "/etc", "/home/alice"}) {
    const auto id = m.vfs.resolve(dir, true);
    ASSERT_TRUE(id.has_value()) << dir;
    EXPECT_TRUE(m.vfs.node(*id).is_dir()) << dir;
    EXPECT_EQ(m.vfs.node(*id).mode, 0755) << dir;
  }
  EXPECT_EQ(m.vfs.node(Vfs::k_root).owner, "root");

  EXPECT_EQ(m.processes.next_pid, 2u);
  ASSERT_EQ(m.processes.processes->size(), 1u);
  const Process& init = m.processes.processes->at(1);
  EXPECT_EQ(init.parent, 0u);
  EXPECT_EQ(init.owner, "root");
  EXPECT_EQ(init.command, "init");
  EXPECT_EQ(init.rss_bytes, 2097152u);
  EXPECT_TRUE(init.fds.empty());
  EXPECT_EQ(m.hardware.memory_bytes, 8589934592u);
  EXPECT_FALSE(m.session.has_value());
  EXPECT_TRUE(m.debug.empty());
}

TEST(ComputerCreate, ShellDialect) {
  struct Case {
    const char* family;
    const char* shell;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"windows", "", "winshell"}, {"Windows", "", "posix"},           {"macos", "", "posix"},
      {"windows", "zsh", "zsh"},   {"ubuntu", "winshell", "winshell"},
  };
  for (const Case& c : cases) {
    const auto m = Computer::create(machine(), profile(c.family, "", c.shell));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->dialect, c.want) << c.family << "/" << c.shell;
    EXPECT_EQ(m->os_family, c.family);
  }
}

TEST(ComputerCreate, HomeTemplate) {
  const auto m = Computer::create(machine("bob"), profile("macos", "/Users/{user}/./"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->cwd, "/Users/bob");
  EXPECT_EQ(m->env.at("HOME"), "/Users/bob");
  EXPECT_EQ(m->vfs.node(*m->vfs.resolve("/Users", true)).owner, "bob");
  EXPECT_TRUE(m->vfs.exists("/Users/bob"));
  EXPECT_TRUE(m->vfs.exists("/home/bob"));

  // Every occurrence is replaced, and the result is normalised from the root.
  const auto twice = Computer::create(machine("bob"), profile("macos", "x/{user}/../{user}{user}"));
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->cwd, "/x/bobbob");
}

TEST(ComputerCreate, InitialFiles) {
  auto d = machine();
  d.initial_files = {{"notes/plan.txt", "plan"}, {"/etc/motd", "hello"}, {"/top", "t"}};
  const auto m = Computer::create(d, profile());
  ASSERT_TRUE(m.has_value()) << m.error().display();
  EXPECT_EQ(text_of(m->vfs, "/home/alice/notes/plan.txt"), "plan");
  EXPECT_EQ(text_of(m->vfs, "/etc/motd"), "hello");
  EXPECT_EQ(text_of(m->vfs, "/top"), "t");
  const Inode& plan = m->vfs.node(*m->vfs.resolve("/home/alice/notes/plan.txt", true));
  EXPECT_EQ(plan.owner, "alice");
  EXPECT_EQ(plan.group, "alice");
  EXPECT_EQ(plan.mode, 0644);
  EXPECT_EQ(plan.created + plan.accessed + plan.modified + plan.changed, 0u);
  EXPECT_TRUE(m->vfs.node(*m->vfs.resolve("/home/alice/notes", true)).is_dir());
}

TEST(ComputerCreate, BinaryFilesReplaceTextFiles) {
  auto d = machine();
  d.initial_files = {{"/data/a", "text"}};
  d.initial_binary_files = {{"/data/a", "aGk="}, {"/data/b", "AAEC\n/w"}};
  const auto m = Computer::create(d, profile());
  ASSERT_TRUE(m.has_value()) << m.error().display();
  EXPECT_EQ(text_of(m->vfs, "/data/a"), "hi");
  EXPECT_EQ(*m->vfs.read_file("/data/b"), (Bytes{0, 1, 2, 255}));
}

TEST(ComputerCreate, Failures) {
  struct Case {
    std::map<std::string, std::string> text;
    std::map<std::string, std::string> binary;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"/etc", "x"}}, {}, "is a directory: /etc"},
      {{{"/", "x"}}, {}, "is a directory: /"},
      {{{"/etc/motd", "x"}, {"/etc/motd/inner", "y"}}, {}, "not a directory: /etc/motd"},
      {{}, {{"/bin/tool", "ab*c"}}, "/bin/tool: invalid base64 character '*'"},
  };
  for (const Case& c : cases) {
    auto d = machine();
    d.initial_files = c.text;
    d.initial_binary_files = c.binary;
    const auto m = Computer::create(d, profile());
    ASSERT_FALSE(m.has_value()) << c.message;
    EXPECT_EQ(m.error().code, ErrorCode::invalid);
    EXPECT_EQ(m.error().message, c.message);
  }
}

TEST(ComputerCreate, PackagesAndApps) {
  auto d = machine();
  d.packages = {"git", "python3", "git"};
  d.installed_apps = {"notes", "browser", "notes"};
  const auto m = Computer::create(d, profile());
  ASSERT_TRUE(m.has_value()) << m.error().display();
  const std::map<std::string, std::string> installed = {{"git", "1.0.0"}, {"python3", "1.0.0"}};
  EXPECT_EQ(m->packages.installed, installed);
  ASSERT_EQ(m->packages.catalog.at("git").size(), 1u);
  EXPECT_EQ(m->packages.catalog.at("git")[0].executables, std::vector<std::string>{"git"});
  EXPECT_EQ(m->packages.receipts.at("python3").files, std::vector<std::string>{"/usr/bin/python3"});
  EXPECT_EQ(text_of(m->vfs, "/usr/bin/git"), "#!qx-package\ngit\ngit\n");
  EXPECT_EQ(m->vfs.node(*m->vfs.resolve("/usr/bin/git", true)).mode, 0755);
  EXPECT_EQ(m->installed_apps, (std::set<std::string>{"browser", "notes"}));
  EXPECT_TRUE(m->has_app("notes"));
  EXPECT_TRUE(m->has_app("git"));
  EXPECT_FALSE(m->has_app("Git"));
  EXPECT_FALSE(m->has_app("other"));
}

TEST(ComputerCreate, NamesThatAreNoPlainEntryAreRefused) {
  // The user becomes the home folder and a package an executable of
  // /usr/bin: neither may leave its folder, or the machine could not be
  // restored (cwd "/home/..") or would write over its own initial files.
  // A user longer than one file name gets no home folder at all.
  for (const std::string& user :
       std::vector<std::string>{"..", ".", "/", "a/..", "../x", std::string("a\0b", 3), "a\\..", "",
                                std::string(256, 'u')}) {
    const auto m = Computer::create(machine(user), profile());
    ASSERT_FALSE(m.has_value()) << user;
    EXPECT_EQ(m.error(), SimError::make(ErrorCode::invalid, "invalid computer user")) << user;
  }
  for (const char* package : {"../../home/alice/notes.txt", "/etc/passwd", "..", ".", "a/b"}) {
    auto d = machine();
    d.initial_files = {{"notes.txt", "mine"}};
    d.packages = {"git", package};
    const auto m = Computer::create(d, profile());
    ASSERT_FALSE(m.has_value()) << package;
    EXPECT_EQ(m.error(), SimError::make(ErrorCode::invalid, "invalid package name")) << package;
  }
  // Unusual but plain names still build, and the machine passes its own check.
  for (const std::string& user :
       std::vector<std::string>{"a b", "é", "a-b.c", "...", std::string(255, 'u')}) {
    auto d = machine(user);
    d.packages = {"..x", "a.b"};
    const auto m = Computer::create(d, profile());
    ASSERT_TRUE(m.has_value()) << user << ": " << m.error().display();
    EXPECT_EQ(m->cwd, "/home/" + user);
    EXPECT_TRUE(m->vfs.exists(m->cwd)) << user;
    EXPECT_TRUE(m->validate().has_value()) << user;
    EXPECT_TRUE(m->vfs.exists("/usr/bin/..x"));
  }
}

TEST(ComputerCreate, PackageWithEmptyNameFails) {
  auto d = machine();
  d.packages = {""};
  const auto m = Computer::create(d, profile());
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(m.error().code, ErrorCode::invalid);
  EXPECT_EQ(m.error().message, "is a directory: /usr/bin/");
}

TEST(ComputerCreate, CaseRuleComesFromProfile) {
  const auto m = Computer::create(machine(), profile("macos", "", "", false));
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->vfs.case_sensitive);
  EXPECT_TRUE(m->vfs.exists("/HOME/Alice"));
  const auto strict = Computer::create(machine(), profile());
  EXPECT_FALSE(strict->vfs.exists("/HOME/Alice"));
}

TEST(ComputerCreate, CopiesAreIndependent) {
  auto d = machine();
  d.initial_files = {{"/f", "one"}};
  const Computer original = *Computer::create(d, profile());
  Computer copy = original;
  ASSERT_TRUE(copy.vfs.put_file("/f", Bytes{'2'}, "alice", 5).has_value());
  copy.processes.spawn(1, "alice", "sh", 5, "");
  EXPECT_EQ(text_of(original.vfs, "/f"), "one");
  EXPECT_EQ(text_of(copy.vfs, "/f"), "2");
  EXPECT_EQ(original.processes.processes->size(), 1u);
  EXPECT_EQ(original.processes.next_pid, 2u);
}

TEST(ComputerValidate, ChecksInOrder) {
  const Computer built = *Computer::create(machine(), profile());
  EXPECT_TRUE(built.validate().has_value());
  struct Case {
    void (*damage)(Computer&);
    const char* message;
  };
  const std::vector<Case> cases = {
      {[](Computer& m) { m.cwd = "/home/alice/"; }, "computer cwd is not canonical"},
      {[](Computer& m) { m.cwd = "/home/./alice"; }, "computer cwd is not canonical"},
      {[](Computer& m) { m.cwd = "home"; }, "computer cwd is not canonical"},
      {[](Computer& m) { m.cwd = "/"; }, nullptr},
      {[](Computer& m) {
         m.processes.next_pid = 1;
         m.cwd = "x/";
       },
       "invalid process identity/parent"},
  };
  for (const Case& c : cases) {
    Computer m = built;
    c.damage(m);
    const auto r = m.validate();
    if (c.message == nullptr) {
      EXPECT_TRUE(r.has_value()) << m.cwd;
    } else {
      ASSERT_FALSE(r.has_value()) << c.message;
      EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, c.message));
    }
  }
}

TEST(ComputerJson, KeysAndRoundTrip) {
  auto d = machine();
  d.packages = {"git"};
  d.installed_apps = {"notes"};
  Computer m = *Computer::create(d, profile());
  const Json plain = json::to_json(m);
  std::vector<std::string> keys;
  for (const auto& [key, value] : plain.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"cwd", "dialect", "env", "hardware", "id", "installed_apps",
                                      "os_family", "packages", "processes", "user", "vfs"}));
  EXPECT_EQ(plain["hardware"]["memory_bytes"], 8589934592u);
  EXPECT_EQ(plain["processes"]["processes"]["1"]["state"], "Running");

  m.debug.next = 3;
  m.session = RuntimeSession{"python3", {"-i"}, "1\n", "00ff", 13, ">>> ", "/home/alice"};
  const std::string text = json::write_text(m);
  EXPECT_NE(text.find(R"("session":{"runtime":"python3","args":["-i"],"input":"1\n",)"
                      R"("journal":"00ff","shown":13,"prompt":">>> ","cwd":"/home/alice"},)"
                      R"("debug":{"sessions":[],"next":3}})"),
            std::string::npos)
      << text;
  const auto back = json::read_text<Computer>(text);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(json::write_text(*back), text);
  EXPECT_TRUE(back->validate().has_value());
  EXPECT_EQ(back->packages, m.packages);
  EXPECT_EQ(back->processes, m.processes);

  // Absent hardware reads as the default; absent session and debug as none.
  Json trimmed = plain;
  trimmed.erase("hardware");
  const auto read = json::read_json<Computer>(trimmed);
  ASSERT_TRUE(read.has_value()) << read.error().display();
  EXPECT_EQ(read->hardware, Hardware{});
  EXPECT_FALSE(read->session.has_value());
  EXPECT_TRUE(read->debug.empty());
}

}  // namespace
}  // namespace zl::computer
