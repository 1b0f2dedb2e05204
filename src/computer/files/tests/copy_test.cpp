// cp, mv, rm, ln, install and truncate through the shell, and the planning
// and path routines they share.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "computer/files/file_length.hpp"
#include "computer/files/plan.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::files {
namespace {

struct Ran {
  int32_t code = 0;
  std::string out;
  std::string err;
  bool operator==(const Ran&) const = default;
  friend void PrintTo(const Ran& r, std::ostream* os) {
    *os << "code=" << r.code << " out=\"" << r.out << "\" err=\"" << r.err << "\"";
  }
};
Ran ok(std::string out = "") { return {0, std::move(out), ""}; }
Ran failed(int32_t code, std::string err) { return {code, "", std::move(err)}; }

// The user is alice, working in /home/alice, umask 022.
struct Box : shell::testing::Shell {
  Ran line(std::string_view text) {
    shell::ExecResult r = run(text);
    return {r.exit_code, std::move(r.stdout), std::move(r.stderr)};
  }
  // Missing parent directories are made for alice.
  void put(std::string_view path, std::string_view content = "", std::string_view owner = "alice") {
    ASSERT_TRUE(machine.vfs.put_dir_all(computer::parent_path(path), "alice", 0)) << path;
    ASSERT_TRUE(machine.vfs.put_file(path, computer::Bytes(content.begin(), content.end()),
                                     std::string(owner), 0))
        << path;
  }
  void dir(std::string_view path, std::string_view owner = "alice") {
    ASSERT_TRUE(machine.vfs.put_dir_all(path, std::string(owner), 0)) << path;
  }
  void link(std::string_view target, std::string_view path) {
    ASSERT_TRUE(computer::create_symlink(machine.vfs, target, path, "alice", 0)) << path;
  }
  void chmod(std::string_view path, uint16_t bits) {
    ASSERT_TRUE(machine.vfs.set_mode(path, bits, "root")) << path;
  }
  std::optional<computer::Metadata> meta(std::string_view path) const {
    auto m = machine.vfs.metadata(path, false);
    return m ? std::optional(*m) : std::nullopt;
  }
  bool exists(std::string_view path) const { return meta(path).has_value(); }
  uint16_t mode(std::string_view path) const {
    const auto m = meta(path);
    return m ? m->mode : 0xFFFF;
  }
  std::string link_text(std::string_view path) const {
    const auto m = meta(path);
    return m && m->target ? *m->target : "<no link>";
  }
};

// ---- shared planning and paths ----------------------------------------------

TEST(CopyPlan, OperandErrorsOfEveryCopyLikeCommand) {
  struct Case {
    std::string_view line;
    Ran expected;
  };
  const Case cases[] = {
      {"cp a", failed(2, "cp: missing destination file operand after 'a'\n")},
      {"cp", failed(2, "cp: missing file operand\n")},
      {"cp -t /tmp", failed(2, "cp: missing file operand\n")},
      {"cp -t /nope a b", failed(1, "cp: target '/nope': Not a directory\n")},
      {"cp -t f a", failed(1, "cp: target 'f': Not a directory\n")},
      {"cp -T a b c", failed(2, "cp: extra operand 'b'\n")},
      {"cp a b c", failed(1, "cp: target 'c': Not a directory\n")},
      {"mv a", failed(2, "mv: missing destination file operand after 'a'\n")},
      {"install a b nope", failed(1, "install: target 'nope': Not a directory\n")},
      {"ln -s a b c", failed(1, "ln: target 'c': Not a directory\n")},
      // The command word as typed goes in front of the planner's own "cp: ".
      {"Copy-Item a", failed(2, "Copy-Item: cp: missing destination file operand after 'a'\n")},
  };
  for (const Case& c : cases) {
    Box box;
    box.machine.dialect = "winshell";
    box.put("/home/alice/f");
    EXPECT_EQ(box.line(c.line), c.expected) << c.line;
  }
}

TEST(CopyPlan, TargetDirectoryOptions) {
  Box box;
  box.put("/home/alice/a", "A");
  box.put("/home/alice/b", "B");
  box.dir("/tmp/x");
  box.dir("/home/alice/dir");
  box.link("/tmp", "/home/alice/tlink");
  // The last -t counts, -T is then ignored, a link to a directory is one.
  EXPECT_EQ(box.line("cp -t /nope -T -t tlink a b"), ok());
  EXPECT_EQ(box.file("/tmp/a"), "A");
  EXPECT_EQ(box.file("/tmp/b"), "B");
  // -T makes an existing directory the copy's own path.
  EXPECT_EQ(box.line("cp -T a dir"), failed(1, "cp: is a directory: /home/alice/dir\n"));
  EXPECT_EQ(box.line("cp a x/../c"), ok());
  EXPECT_EQ(box.file("/home/alice/c"), "A");
}

TEST(CopyPlan, PathPieces) {
  const std::pair<std::string_view, std::string_view> parents[] = {
      {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"},  {"/", "/"},
      {"", "/"},      {"name", "/"},   {"a/b", "a"}, {"/a//b", "/a/"},
  };
  for (const auto& [path, parent] : parents) EXPECT_EQ(parent_path(path), parent) << path;
  EXPECT_EQ(last_component("/a/b//"), "b");
  EXPECT_EQ(last_component("/"), "/");
  EXPECT_EQ(last_component("name"), "name");
}

// ---- cp -----------------------------------------------------------------------

TEST(Cp, RefusalsNameTheOperandAsTyped) {
  Box box;
  box.dir("/home/alice/dir/sub");
  box.put("/home/alice/file");
  struct Case {
    std::string_view line;
    Ran expected;
  };
  const Case cases[] = {
      {"cp a b", failed(1, "cp: cannot stat 'a': No such file or directory\n")},
      {"cp dir x", failed(1, "cp: -r not specified; omitting directory 'dir'\n")},
      {"cp -r dir dir/new",
       failed(1, "cp: cannot copy a directory, 'dir', into itself, '/home/alice/dir/new'\n")},
      {"cp -r dir dir/sub",
       failed(1, "cp: cannot copy a directory, 'dir', into itself, '/home/alice/dir/sub/dir'\n")},
      {"cp -rT dir/ dir",
       failed(1, "cp: cannot copy a directory, 'dir/', into itself, '/home/alice/dir'\n")},
      {"cp -rT dir file",
       failed(1, "cp: cannot overwrite non-directory '/home/alice/file' with directory 'dir'\n")},
      {"cp -Z a b",
       failed(2, "cp: invalid option -- 'Z'\nUsage: cp [OPTION]... SOURCE... DIRECTORY\n")},
      {"cp --bogus a b",
       failed(2, "cp: unrecognized option '--bogus'\nUsage: cp [OPTION]... SOURCE... DIRECTORY\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(box.line(c.line), c.expected) << c.line;
  EXPECT_EQ(box.machine.vfs.read_dir("/home/alice/dir/sub")->size(), 0u);
}

// A destination that reaches into the source through a link would have the
// walk copy its own copies without end; it is refused like a direct one.
TEST(Cp, CopyIntoItselfThroughALinkIsRefused) {
  Box box;
  box.put("/home/alice/d/f", "F");
  box.link("/home/alice/d", "/home/alice/l");
  EXPECT_EQ(box.line("cp -r d l/new"),
            failed(1, "cp: cannot copy a directory, 'd', into itself, '/home/alice/l/new'\n"));
  EXPECT_FALSE(box.exists("/home/alice/d/new"));
  EXPECT_EQ(box.line("cp -rT d l"),
            failed(1, "cp: cannot copy a directory, 'd', into itself, '/home/alice/l'\n"));

  // The same loop one level down, through a link inside the destination.
  box.dir("/home/alice/s/x/z");
  box.dir("/home/alice/e");
  box.link("/home/alice/s/x/z", "/home/alice/e/x");
  const Ran ran = box.line("cp -rT s e");
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err,
            "cp: cannot copy a directory, 's/x/z/z', into itself, '/home/alice/e/x/z/z'\n");
}

TEST(Cp, TreesMergeAndReportEntriesBeforeTheirDirectory) {
  Box box;
  box.put("/home/alice/d/x", "X");
  box.put("/home/alice/d/y/z", "Z");
  EXPECT_EQ(box.line("cp -rv d e"), ok("'d/x' -> '/home/alice/e/x'\n"
                                       "'d/y/z' -> '/home/alice/e/y/z'\n"
                                       "'d/y' -> '/home/alice/e/y'\n"
                                       "'d' -> '/home/alice/e'\n"));
  EXPECT_EQ(box.file("/home/alice/e/y/z"), "Z");
  // An existing destination directory receives the source under its name...
  EXPECT_EQ(box.line("cp -r d/ e"), ok());
  EXPECT_EQ(box.file("/home/alice/e/d/y/z"), "Z");
  // ...and with -T the contents are merged, entry by entry, where -n keeps
  // what is there.
  box.put("/home/alice/d/x", "X2");
  box.put("/home/alice/d/w", "W");
  EXPECT_EQ(box.line("cp -rnT d e"), ok());
  EXPECT_EQ(box.file("/home/alice/e/x"), "X");
  EXPECT_EQ(box.file("/home/alice/e/w"), "W");
}

TEST(Cp, ExistingDestinations) {
  Box box;
  box.put("/home/alice/a", "new");
  box.put("/home/alice/b", "old");
  for (const std::string_view line : {"cp -n a b", "cp -i a b", "cp -nv a b", "cp -iv a b"}) {
    EXPECT_EQ(box.line(line), ok()) << line;
    EXPECT_EQ(box.file("/home/alice/b"), "old") << line;
  }
  EXPECT_EQ(box.line("cp -v a b"), ok("'a' -> '/home/alice/b'\n"));
  EXPECT_EQ(box.file("/home/alice/b"), "new");

  // A read-only file of another user in a writable directory: only -f gets
  // past it, by removing it first; the new file gets the source's bits.
  box.put("/home/alice/ro", "theirs", "bob");
  box.chmod("/home/alice/ro", 0444);
  box.chmod("/home/alice/a", 0640);
  EXPECT_EQ(box.line("cp a ro"), failed(1, "cp: permission denied: /home/alice/ro\n"));
  EXPECT_EQ(box.line("cp -f a ro"), ok());
  EXPECT_EQ(box.file("/home/alice/ro"), "new");
  EXPECT_EQ(box.meta("/home/alice/ro")->owner, "alice");
  EXPECT_EQ(box.mode("/home/alice/ro"), 0640);
}

// -f removes the destination first; when that is the very file being copied
// it would be gone before it is read.
TEST(Cp, ForceOntoTheSourceKeepsIt) {
  Box box;
  box.put("/home/alice/a", "data");
  box.link("a", "/home/alice/l");
  EXPECT_EQ(box.line("cp -f a a"), ok());
  EXPECT_EQ(box.file("/home/alice/a"), "data");
  EXPECT_EQ(box.line("cp -f l a"), ok());
  EXPECT_EQ(box.file("/home/alice/a"), "data");
  ASSERT_TRUE(box.machine.vfs.hard_link("/home/alice/a", "/home/alice/h"));
  EXPECT_EQ(box.line("cp -f h a"), ok());
  EXPECT_EQ(box.file("/home/alice/a"), "data");
}

TEST(Cp, NewCopiesTakeSourceBitsUnderTheUmask) {
  struct Case {
    uint16_t source;
    uint16_t umask;
    std::string_view options;
    uint16_t expected;
  };
  const Case cases[] = {
      {0755, 022, "", 0755}, {0755, 077, "", 0700},     {04755, 022, "", 0755},
      {0604, 022, "", 0604}, {04755, 022, "-p", 04755},
  };
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/a", "x");
    box.chmod("/home/alice/a", c.source);
    box.machine.vfs.umask = c.umask;
    EXPECT_EQ(box.line("cp " + std::string(c.options) + " a b"), ok());
    EXPECT_EQ(box.mode("/home/alice/b"), c.expected) << std::oct << c.source << " " << c.umask;
  }
  // An existing destination keeps its own bits.
  Box box;
  box.put("/home/alice/a", "x");
  box.put("/home/alice/b", "y");
  box.chmod("/home/alice/b", 0600);
  EXPECT_EQ(box.line("cp a b"), ok());
  EXPECT_EQ(box.mode("/home/alice/b"), 0600);
}

TEST(Cp, PreserveCopiesTimesAndTheDirectoryModeLast) {
  Box box;
  box.put("/home/alice/d/f", "x");
  box.chmod("/home/alice/d", 0700);
  ASSERT_TRUE(box.machine.vfs.set_times("/home/alice/d/f", 5, 7, "root", 9, false));
  box.now = 5000;
  EXPECT_EQ(box.line("cp -a d e"), ok());
  EXPECT_EQ(box.meta("/home/alice/e/f")->modified, 7u);
  EXPECT_EQ(box.mode("/home/alice/e"), 0700);
}

TEST(Cp, SymbolicLinks) {
  Box box;
  box.put("/home/alice/t", "T");
  box.link("t", "/home/alice/l");
  box.put("/home/alice/d/f");
  box.link("/home/alice/d", "/home/alice/dl");
  box.put("/home/alice/tree/f", "F");
  box.link("f", "/home/alice/tree/fl");

  EXPECT_EQ(box.line("cp -P l l2"), ok());
  EXPECT_EQ(box.link_text("/home/alice/l2"), "t");
  EXPECT_EQ(box.line("cp l c"), ok());
  EXPECT_EQ(box.file("/home/alice/c"), "T");
  EXPECT_FALSE(box.meta("/home/alice/c")->is_symlink);
  // A link to a directory is not a directory to copy.
  EXPECT_EQ(box.line("cp -r dl x"), failed(1, "cp: is a directory: /home/alice/dl\n"));
  EXPECT_EQ(box.line("cp -a tree a1"), ok());
  EXPECT_EQ(box.link_text("/home/alice/a1/fl"), "f");
  EXPECT_EQ(box.line("cp -La tree a2"), ok());
  EXPECT_EQ(box.file("/home/alice/a2/fl"), "F");
  EXPECT_FALSE(box.meta("/home/alice/a2/fl")->is_symlink);
}

TEST(Cp, FirstFailureEndsTheCommandAndDropsItsOutput) {
  Box box;
  box.put("/home/alice/a", "A");
  box.put("/home/alice/c", "C");
  box.dir("/home/alice/dir");
  EXPECT_EQ(box.line("cp -v a b c dir"),
            failed(1, "cp: cannot stat 'b': No such file or directory\n"));
  EXPECT_EQ(box.file("/home/alice/dir/a"), "A");
  EXPECT_FALSE(box.exists("/home/alice/dir/c"));
  // The WinShell switches read as -r and -f.
  box.machine.dialect = "winshell";
  EXPECT_EQ(box.line("Copy-Item -Recurse -Force dir dir2"), ok());
  EXPECT_EQ(box.file("/home/alice/dir2/a"), "A");
}

// ---- mv -----------------------------------------------------------------------

// The texts are compared before -n or -i are looked at.
TEST(Mv, SameFileComesFirst) {
  Box box;
  box.put("/home/alice/a");
  EXPECT_EQ(box.line("mv a a"), failed(1, "mv: 'a' and '/home/alice/a' are the same file\n"));
  EXPECT_EQ(box.line("mv -n a ./a"), failed(1, "mv: 'a' and '/home/alice/a' are the same file\n"));
  EXPECT_EQ(box.line("mv -i /home/alice/a a"),
            failed(1, "mv: '/home/alice/a' and '/home/alice/a' are the same file\n"));
  EXPECT_TRUE(box.exists("/home/alice/a"));
}

TEST(Mv, ExistingDestinations) {
  struct Case {
    std::string_view options;
    std::string_view b_after;  // b's content; "A" when a replaced it
  };
  const Case cases[] = {{"", "A"}, {"-n", "B"}, {"-i", "B"}, {"-i -f", "A"}, {"-n -f", "B"}};
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/a", "A");
    box.put("/home/alice/b", "B");
    EXPECT_EQ(box.line("mv " + std::string(c.options) + " a b"), ok()) << c.options;
    EXPECT_EQ(box.file("/home/alice/b"), c.b_after) << c.options;
    EXPECT_EQ(box.exists("/home/alice/a"), c.b_after == "B") << c.options;
  }
}

TEST(Mv, KindsAndDirectories) {
  Box box;
  box.put("/home/alice/file");
  box.put("/home/alice/d1/x");
  box.put("/home/alice/d2/file/y");
  box.dir("/home/alice/d2/d1");
  box.put("/home/alice/full/z");
  box.dir("/home/alice/full/inner");
  box.dir("/home/alice/plain");
  box.link("/home/alice/plain", "/home/alice/dlink");
  struct Case {
    std::string_view line;
    std::string_view err;
  };
  const Case refusals[] = {
      {"mv file d2", "mv: cannot overwrite directory '/home/alice/d2/file' with non-directory\n"},
      {"mv -T d1 file", "mv: cannot overwrite non-directory '/home/alice/file' with directory\n"},
      {"mv -T d1 full", "mv: cannot move 'd1' to '/home/alice/full': Directory not empty\n"},
      {"mv -T file plain",
       "mv: cannot overwrite directory '/home/alice/plain' with non-directory\n"},
      {"mv -T d1 dlink", "mv: cannot overwrite non-directory '/home/alice/dlink' with directory\n"},
      {"mv full full/inner", "mv: invalid path: /home/alice/full/inner/full\n"},
  };
  for (const Case& c : refusals)
    EXPECT_EQ(box.line(c.line), failed(1, std::string(c.err))) << c.line;
  // An empty directory of the same name is replaced, with everything moving along.
  EXPECT_EQ(box.line("mv -v d1 d2"), ok("renamed 'd1' -> '/home/alice/d2/d1'\n"));
  EXPECT_TRUE(box.exists("/home/alice/d2/d1/x"));
  box.put("/home/alice/d1/q");
  EXPECT_EQ(box.line("mv d1 d2"),
            failed(1, "mv: cannot move 'd1' to '/home/alice/d2/d1': Directory not empty\n"));
  // A link moves as itself.
  EXPECT_EQ(box.line("mv dlink l2"), ok());
  EXPECT_EQ(box.link_text("/home/alice/l2"), "/home/alice/plain");
}

TEST(Mv, StopsAtTheFirstFailure) {
  Box box;
  box.put("/home/alice/a");
  box.put("/home/alice/b");
  box.dir("/home/alice/c");
  EXPECT_EQ(box.line("mv -v a missing b c"),
            failed(1, "mv: cannot stat 'missing': No such file or directory\n"));
  EXPECT_TRUE(box.exists("/home/alice/c/a"));
  EXPECT_TRUE(box.exists("/home/alice/b"));
  EXPECT_EQ(box.line("mv -r a c"),
            failed(2, "mv: invalid option -- 'r'\nUsage: mv [OPTION]... SOURCE... DIRECTORY\n"));
}

// ---- rm -----------------------------------------------------------------------

TEST(Rm, Cases) {
  struct Case {
    std::string_view line;
    Ran expected;
    std::vector<std::string_view> gone;
    std::vector<std::string_view> kept;
  };
  const std::vector<Case> cases = {
      {"rm", failed(2, "rm: missing operand\n"), {}, {}},
      {"rm -f", ok(), {}, {}},
      {"rm -i", failed(2, "rm: missing operand\n"), {}, {}},
      {"rm -if", ok(), {}, {}},
      {"rm -i a", ok(), {}, {"a"}},
      {"rm missing", failed(1, "rm: cannot remove 'missing': No such file or directory\n"), {}, {}},
      {"rm -f missing a", ok(), {"a"}, {}},
      {"rm -v a b", ok("removed 'a'\nremoved 'b'\n"), {"a", "b"}, {}},
      {"rm a full b", failed(1, "rm: cannot remove 'full': Is a directory\n"), {"a"}, {"b"}},
      {"rm -f full", failed(1, "rm: cannot remove 'full': Is a directory\n"), {}, {"full"}},
      {"rm -d empty", ok(), {"empty"}, {}},
      {"rm -d full", failed(1, "rm: cannot remove 'full': Directory not empty\n"), {}, {"full"}},
      {"rm -rv full", ok("removed 'full'\n"), {"full"}, {}},
      {"rm -r link", ok(), {"link"}, {"full/f"}},
      {"rm sticky/theirs",
       failed(1,
              "rm: cannot remove 'sticky/theirs': permission denied: /home/alice/sticky/theirs\n"),
       {},
       {"sticky/theirs"}},
      {"rm -f sticky/theirs a", ok(), {"a"}, {"sticky/theirs"}},
      {"rm -Z", failed(2, "rm: invalid option -- 'Z'\nUsage: rm [OPTION]... [FILE]...\n"), {}, {}},
  };
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/a");
    box.put("/home/alice/b");
    box.put("/home/alice/full/f");
    box.dir("/home/alice/empty");
    box.link("/home/alice/full", "/home/alice/link");
    box.dir("/home/alice/sticky", "bob");
    box.chmod("/home/alice/sticky", 01777);
    box.put("/home/alice/sticky/theirs", "", "bob");
    EXPECT_EQ(box.line(c.line), c.expected) << c.line;
    for (const std::string_view name : c.gone) {
      EXPECT_FALSE(box.exists("/home/alice/" + std::string(name))) << c.line << " " << name;
    }
    for (const std::string_view name : c.kept) {
      EXPECT_TRUE(box.exists("/home/alice/" + std::string(name))) << c.line << " " << name;
    }
  }
}

TEST(Rm, WinShellSwitches) {
  Box box;
  box.machine.dialect = "winshell";
  box.put("/home/alice/d/f");
  EXPECT_EQ(box.line("Remove-Item -Recurse -Force d missing"), ok());
  EXPECT_FALSE(box.exists("/home/alice/d"));
}

// ---- ln -----------------------------------------------------------------------

TEST(Ln, SymbolicLinkTargets) {
  struct Case {
    std::string_view line;
    std::string_view link;
    std::string_view target;
  };
  const Case cases[] = {
      {"ln -s /etc/hosts", "/home/alice/hosts", "/etc/hosts"},
      {"ln -s -t /tmp /etc/hosts", "/tmp/hosts", "/etc/hosts"},
      {"ln -s x l", "/home/alice/l", "x"},
      {"ln -sr /home/alice/f /home/alice/d/l", "/home/alice/d/l", "../f"},
      {"ln -sr /home/alice/d/f /home/alice/d/l", "/home/alice/d/l", "f"},
      {"ln -sr /home/alice/d /home/alice/d/l", "/home/alice/d/l", "."},
      {"ln -sr a/b/c /tmp/y", "/tmp/y", "../home/alice/a/b/c"},
      {"ln -s d/../f --", "/home/alice/f", "d/../f"},
  };
  for (const Case& c : cases) {
    Box box;
    box.dir("/home/alice/d");
    box.dir("/tmp");
    EXPECT_EQ(box.line(c.line), ok()) << c.line;
    EXPECT_EQ(box.link_text(c.link), c.target) << c.line;
  }
}

TEST(Ln, ExistingPathsAndHardLinks) {
  Box box;
  box.put("/home/alice/a", "A");
  box.put("/home/alice/b", "B");
  box.dir("/home/alice/dir");
  EXPECT_EQ(box.line("ln a b"),
            failed(1, "ln: failed to create link '/home/alice/b': File exists\n"));
  EXPECT_EQ(box.line("ln -fv a b"), ok("'/home/alice/b' -> 'a'\n"));
  EXPECT_EQ(box.meta("/home/alice/b")->inode, box.meta("/home/alice/a")->inode);
  EXPECT_EQ(box.line("ln missing l"),
            failed(1, "ln: failed to create hard link '/home/alice/l': not found: missing\n"));
  EXPECT_EQ(box.line("ln dir l"), failed(1, "ln: dir: hard link not allowed for directory\n"));
  // Onto its own name a forced hard link would delete the file first.
  EXPECT_EQ(box.line("ln -f a a"), failed(1, "ln: 'a' and '/home/alice/a' are the same file\n"));
  EXPECT_EQ(box.line("ln -f a b"), failed(1, "ln: 'a' and '/home/alice/b' are the same file\n"));
  EXPECT_EQ(box.file("/home/alice/a"), "A");
  // Unreadable source, then a directory the user may not write.
  box.put("/home/alice/secret", "s", "bob");
  box.chmod("/home/alice/secret", 0600);
  EXPECT_EQ(box.line("ln secret s2"),
            failed(1,
                   "ln: failed to create hard link '/home/alice/s2': permission denied: "
                   "/home/alice/secret\n"));
  box.dir("/home/alice/locked", "bob");
  EXPECT_EQ(box.line("ln a locked/x"),
            failed(1,
                   "ln: failed to create hard link '/home/alice/locked/x': permission denied: "
                   "/home/alice/locked\n"));
}

TEST(Ln, NoDereferenceReplacesALinkToADirectory) {
  Box box;
  box.dir("/home/alice/d");
  box.link("d", "/home/alice/link");
  EXPECT_EQ(box.line("ln -s new link"), ok());
  EXPECT_EQ(box.link_text("/home/alice/d/new"), "new");
  EXPECT_EQ(box.line("ln -snf new link"), ok());
  EXPECT_EQ(box.link_text("/home/alice/link"), "new");
  EXPECT_EQ(box.line("ln -sv /etc/hosts h"), ok("'/home/alice/h' -> '/etc/hosts'\n"));
}

// ---- install ------------------------------------------------------------------

TEST(Install, FilesEndWithTheModeApplied) {
  struct Case {
    std::string_view line;
    uint16_t mode;
  };
  const Case cases[] = {
      {"install a b", 0755},           {"install -m 600 a b", 0600},
      {"install -m u+x a b", 0744},    {"install --mode=go-rx a b", 0700},
      {"install -p -m 644 a b", 0644},
  };
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/a", "A");
    box.chmod("/home/alice/a", 0640);
    ASSERT_TRUE(box.machine.vfs.set_times("/home/alice/a", 3, 4, "root", 5, false));
    // Without -m the mode is absolute; for the symbolic ones b starts at 0644.
    if (c.line.find("u+x") != std::string_view::npos) box.put("/home/alice/b");
    if (c.line.find("go-rx") != std::string_view::npos) {
      box.put("/home/alice/b");
      box.chmod("/home/alice/b", 0755);
    }
    EXPECT_EQ(box.line(c.line), ok()) << c.line;
    EXPECT_EQ(box.file("/home/alice/b"), "A") << c.line;
    EXPECT_EQ(box.mode("/home/alice/b"), c.mode) << c.line;
    EXPECT_EQ(box.meta("/home/alice/b")->modified,
              c.line.find("-p") != std::string_view::npos ? 4u : 1000u)
        << c.line;
  }
}

TEST(Install, DirectoriesAndFailures) {
  Box box;
  box.put("/home/alice/a", "A");
  box.put("/home/alice/secret", "s", "bob");
  box.chmod("/home/alice/secret", 0600);
  box.dir("/home/alice/opt");
  EXPECT_EQ(box.line("install -m 999 a b"), failed(2, "install: invalid mode '999'\n"));
  EXPECT_FALSE(box.exists("/home/alice/b"));
  EXPECT_EQ(box.line("install missing b"),
            failed(1, "install: cannot stat 'missing': No such file or directory\n"));
  EXPECT_EQ(box.line("install secret b"),
            failed(1, "install: cannot stat 'secret': No such file or directory\n"));
  EXPECT_EQ(box.line("install a opt/x/y/a"), failed(1, "install: not found: x\n"));
  EXPECT_EQ(box.line("install -Dv a opt/x/y/a"), ok("'a' -> '/home/alice/opt/x/y/a'\n"));
  EXPECT_EQ(box.mode("/home/alice/opt/x/y/a"), 0755);

  EXPECT_EQ(box.line("install -d"), ok());
  EXPECT_EQ(box.line("install -dv -m 700 p/q r"),
            ok("creating directory 'p/q'\ncreating directory 'r'\n"));
  EXPECT_EQ(box.mode("/home/alice/p/q"), 0700);
  EXPECT_EQ(box.mode("/home/alice/p"), 0755);  // parents keep the file system's default
  EXPECT_EQ(box.mode("/home/alice/r"), 0700);
  EXPECT_EQ(box.line("install -d a/x"), failed(1, "install: permission denied: /home/alice/a\n"));
}

// ---- truncate -----------------------------------------------------------------

TEST(Truncate, SizeSpecifications) {
  struct Case {
    std::string_view options;
    uint64_t size;  // of the 5-byte file afterwards
  };
  const Case cases[] = {
      {"-s 0", 0},     {"-s 10", 10},       {"-s +5", 10},  {"-s -7", 0},    {"-s -2", 3},
      {"-s '<2'", 2},  {"-s '>2'", 5},      {"-s %4", 8},   {"-s /4", 4},    {"-s 1K", 1024},
      {"-s 2k", 2048}, {"-s 1M", 1048576},  {"-s ++3", 8},  {"--size=7", 7}, {"-s 5 -s 6", 6},
      {"-r ref", 3},   {"-r ref -s +1", 4}, {"-s '%5'", 5},
  };
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/f", "hello");
    box.put("/home/alice/ref", "abc");
    EXPECT_EQ(box.line("truncate " + std::string(c.options) + " f"), ok()) << c.options;
    const std::string content = box.file("/home/alice/f");
    EXPECT_EQ(content.size(), c.size) << c.options;
    EXPECT_EQ(content.substr(0, 5), std::string("hello").substr(0, c.size)) << c.options;
    EXPECT_EQ(content.find_first_not_of('\0', 5), std::string::npos) << c.options;
  }
}

TEST(Truncate, Refusals) {
  struct Case {
    std::string_view line;
    Ran expected;
  };
  const Case cases[] = {
      {"truncate -s 1", failed(2, "truncate: missing file operand\n")},
      {"truncate f", failed(2, "truncate: you must specify either -s or -r\n")},
      {"truncate -r nope f",
       failed(1, "truncate: cannot stat 'nope': No such file or directory\n")},
      {"truncate -s 1T f", failed(2, "truncate: invalid number '1T'\n")},
      {"truncate -s K f", failed(2, "truncate: invalid number 'K'\n")},
      {"truncate -s + f", failed(2, "truncate: invalid number '+'\n")},
      {"truncate -s '' f", failed(2, "truncate: invalid number ''\n")},
      {"truncate -s %0 f", failed(2, "truncate: invalid number '%0'\n")},
      {"truncate -s /0 f", failed(2, "truncate: invalid number '/0'\n")},
      {"truncate -s 99999999999999999999 f",
       failed(2, "truncate: invalid number '99999999999999999999'\n")},
      {"truncate -s 16777216T f", failed(2, "truncate: invalid number '16777216T'\n")},
      {"truncate -s 17179869184G f", failed(2, "truncate: invalid number '17179869184G'\n")},
      {"truncate -s 10 d", failed(1, "truncate: is a directory: /home/alice/d\n")},
      {"truncate -s 1 wo", failed(1, "truncate: permission denied: /home/alice/wo\n")},
      {"truncate -s 1 nodir/x", failed(1, "truncate: not found: nodir\n")},
      // Held in memory whole, a file may not grow past 1G.
      {"truncate -s 1073741825 f",
       failed(1, "truncate: failed to truncate 'f' at 1073741825 bytes: File too large\n")},
      {"truncate -s +18446744073709551615 f",
       failed(1,
              "truncate: failed to truncate 'f' at 18446744073709551615 bytes: File too "
              "large\n")},
  };
  for (const Case& c : cases) {
    Box box;
    box.put("/home/alice/f", "hello");
    box.dir("/home/alice/d");
    box.put("/home/alice/wo", "secret");
    box.chmod("/home/alice/wo", 0200);
    EXPECT_EQ(box.line(c.line), c.expected) << c.line;
    EXPECT_EQ(box.file("/home/alice/f"), "hello") << c.line;
    EXPECT_EQ(box.file("/home/alice/wo"), "secret") << c.line;
  }
}

TEST(Truncate, MissingFilesAndLinks) {
  Box box;
  box.put("/home/alice/t", "abcdef");
  box.link("t", "/home/alice/l");
  EXPECT_EQ(box.line("truncate -c -s 5 new"), ok());
  EXPECT_FALSE(box.exists("/home/alice/new"));
  // -c skips before the size is read, so even a bad one passes.
  EXPECT_EQ(box.line("truncate -c -s K new"), ok());
  EXPECT_EQ(box.line("truncate -s 4 new"), ok());
  EXPECT_EQ(box.file("/home/alice/new"), std::string(4, '\0'));
  EXPECT_EQ(box.line("truncate -s -2 l"), ok());
  EXPECT_EQ(box.file("/home/alice/t"), "abcd");
  EXPECT_TRUE(box.meta("/home/alice/l")->is_symlink);
  // A failure ends the command; the files before it keep their new size.
  EXPECT_EQ(box.line("truncate -s 2 t nodir/x new"), failed(1, "truncate: not found: nodir\n"));
  EXPECT_EQ(box.file("/home/alice/t"), "ab");
  EXPECT_EQ(box.file("/home/alice/new").size(), 4u);
}

TEST(Truncate, SetFileLength) {
  computer::Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/w", "u", 0));
  ASSERT_TRUE(vfs.put_file("/w/f", computer::Bytes{'a', 'b'}, "u", 0));
  ASSERT_TRUE(set_file_length(vfs, "/w/f", 2, "u", 7));
  EXPECT_EQ(vfs.metadata("/w/f", false)->modified, 7u);  // rewritten even when equal
  EXPECT_EQ(*vfs.read_file("/w/f"), (computer::Bytes{'a', 'b'}));
  ASSERT_TRUE(set_file_length(vfs, "/w/f", 0, "u", 8));
  EXPECT_TRUE(vfs.read_file("/w/f")->empty());
}

}  // namespace
}  // namespace zl::files
