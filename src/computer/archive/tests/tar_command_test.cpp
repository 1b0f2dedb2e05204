// tar through the shell: usage errors, what create stores, listing and
// extraction, and archives that try to leave the target directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/archive/gzip_member.hpp"
#include "computer/archive/member_name.hpp"
#include "computer/archive/ustar.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::archive {
namespace {

using shell::ExecResult;
using shell::testing::make_machine;
using shell::testing::Shell;

constexpr uint64_t k_second = 1000000;

Shell with_tree() {
  Shell sh;
  sh.machine = make_machine({{"/home/alice/dir/b", "bee"},
                             {"/home/alice/dir/a", "ay"},
                             {"/home/alice/dir/s/deep", "deep"},
                             {"/home/alice/f", "hello"}});
  return sh;
}

std::vector<TarEntry> members(const Shell& sh, const std::string& path, bool gz = false) {
  auto bytes = sh.machine.vfs.read_file(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  if (!bytes) return {};
  Bytes data = *bytes;
  if (gz) data = gzip_decompress(data).value();
  auto entries = read_tar(data);
  EXPECT_TRUE(entries.has_value()) << entries.error();
  return entries ? *entries : std::vector<TarEntry>{};
}

std::vector<std::string> names(const std::vector<TarEntry>& entries) {
  std::vector<std::string> out;
  for (const TarEntry& e : entries) out.push_back(e.name);
  return out;
}

void put(Shell& sh, const std::string& path, const std::vector<TarEntry>& entries) {
  ASSERT_TRUE(sh.machine.vfs.write_file(path, write_tar(entries).value(), "alice", 0));
}

TarEntry member(std::string name, std::string data = "x", char kind = '0') {
  TarEntry e;
  e.name = std::move(name);
  e.data.assign(data.begin(), data.end());
  e.size = e.data.size();
  e.owner = "root";
  e.group = "root";
  e.mode = 0644;
  e.mtime = 1789635600;
  e.kind = kind;
  return e;
}

TEST(TarCommand, MemberNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dir", "dir"},     {"./dir/", "dir"}, {"/home/u/dir", "home/u/dir"},
      {"a//./b/", "a/b"}, {"../x", "../x"},  {".", ""},
      {"/", ""},          {"", ""}};
  for (const auto& [operand, name] : cases) EXPECT_EQ(member_name(operand), name) << operand;
}

TEST(TarCommand, UsageAndOperandErrors) {
  const std::string tape = "tar: -f ARCHIVE is required: this world has no default tape device\n";
  const std::string modes = "tar: exactly one of -c, -x or -t must be given\n";
  shell::testing::expect_lines({
      {"tar -cx -f a.tar f", "", modes.c_str(), 2},
      {"tar xf a.tar", "", modes.c_str(), 2},  // old form: xf is an operand
      {"tar --get --list -f a.tar", "", modes.c_str(), 2},
      {"tar -c f", "", tape.c_str(), 2},
      {"tar -cf - f", "", "tar: -f -: reading or writing the archive on a pipe is not supported\n",
       2},
      {"tar -xf a.tar --strip-components=x", "", "tar: --strip-components=x: invalid number\n", 2},
      {"tar -tf a.tar --strip-components -1", "", "tar: --strip-components=-1: invalid number\n",
       2},
      {"tar -xf a.tar --strip-components=18446744073709551616", "",
       "tar: --strip-components=18446744073709551616: invalid number\n", 2},
      {"tar -cf a.tar", "", "tar: cowardly refusing to create an empty archive\n", 2},
      {"tar -cf a.tar .", "", "tar: .: not a valid member name\n", 2},
      {"tar -cf a.tar nope", "", "tar: nope: Cannot stat: No such file or directory\n", 1},
      {"tar -cf a.tar -C /nowhere f", "",
       "tar: /nowhere: Cannot chdir: No such file or directory\n", 1},
      {"tar -q", "", "tar: invalid option -- 'q'\nUsage: tar [OPTION]... [FILE]...\n", 2},
      {"tar --bogus", "", "tar: unrecognized option '--bogus'\nUsage: tar [OPTION]... [FILE]...\n",
       2},
      {"tar -tf a.tar -C", "",
       "tar: option requires an argument -- 'C'\nUsage: tar [OPTION]... [FILE]...\n", 2},
  });
  Shell sh;
  EXPECT_EQ(sh.run("tar -cf a.tar nope; ls a.tar").stderr,
            "tar: nope: Cannot stat: No such file or directory\n"
            "ls: cannot access 'a.tar': No such file or directory\n");
}

TEST(TarCommand, CreateGzipStoresTheWalkInByteOrder) {
  Shell sh = with_tree();
  sh.now = 7 * k_second;
  const ExecResult r = sh.run("tar -czvf b.tgz ./dir/ f");
  EXPECT_EQ(r.stdout, "dir/\ndir/a\ndir/b\ndir/s/\ndir/s/deep\nf\n");
  EXPECT_EQ(r.exit_code, 0);
  const auto bytes = sh.machine.vfs.read_file("/home/alice/b.tgz").value();
  // tar's member: no name, MTIME the current time.
  const uint32_t now_s = 1789635607;
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
            (Bytes{0x1F, 0x8B, 8, 0, uint8_t(now_s), uint8_t(now_s >> 8), uint8_t(now_s >> 16),
                   uint8_t(now_s >> 24), 0, 3}));
  const auto entries = members(sh, "/home/alice/b.tgz", true);
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"dir/", "dir/a", "dir/b", "dir/s/", "dir/s/deep", "f"}));
  EXPECT_EQ(entries[0].kind, '5');
  EXPECT_EQ(entries[2].kind, '0');
  EXPECT_EQ(std::string(entries[2].data.begin(), entries[2].data.end()), "bee");
  EXPECT_EQ(entries[2].owner, "alice");

  // Absolute operands keep their path below the root; -C changes the base.
  EXPECT_EQ(sh.run("tar -cf /tmp/abs.tar /home/alice/dir/s").exit_code, 0);
  EXPECT_EQ(names(members(sh, "/tmp/abs.tar")),
            (std::vector<std::string>{"home/alice/dir/s/", "home/alice/dir/s/deep"}));
  EXPECT_EQ(sh.run("tar --create --file=/tmp/c.tar --directory dir s").exit_code, 0);
  EXPECT_EQ(names(members(sh, "/tmp/c.tar")), (std::vector<std::string>{"s/", "s/deep"}));
}

TEST(TarCommand, CreateFailuresLeaveTheArchiveAlone) {
  Shell sh = with_tree();
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/old.tar", Bytes{'o', 'l', 'd'}, "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/dir/b", 0, "alice"));
  const ExecResult r = sh.run("tar -cf old.tar dir");
  EXPECT_EQ(r.stderr, "tar: dir/b: Cannot read: permission denied: /home/alice/dir/b\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(sh.file("/home/alice/old.tar"), "old");
  ASSERT_TRUE(sh.machine.vfs.put_dir_all("/srv", "root", 0));
  const ExecResult w = sh.run("tar -cf /srv/x.tar f");
  EXPECT_EQ(w.stderr, "tar: /srv/x.tar: Cannot write: permission denied: /srv\n");
  EXPECT_EQ(w.exit_code, 1);
}

TEST(TarCommand, LinksAreStoredNeverFollowed) {
  Shell sh = with_tree();
  auto& vfs = sh.machine.vfs;
  ASSERT_TRUE(computer::create_symlink(vfs, "loop2", "/home/alice/dir/loop1", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(vfs, "loop1", "/home/alice/dir/loop2", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(vfs, "..", "/home/alice/dir/up", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(vfs, "gone", "/home/alice/dangling", "alice", 0));
  ASSERT_EQ(sh.run("tar -cf l.tar dir dangling").stderr, "");
  const auto entries = members(sh, "/home/alice/l.tar");
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"dir/", "dir/a", "dir/b", "dir/loop1", "dir/loop2", "dir/s/",
                                      "dir/s/deep", "dir/up", "dangling"}));
  EXPECT_EQ(entries[3].kind, '2');
  EXPECT_EQ(entries[3].link_target, "loop2");

  ASSERT_EQ(sh.run("mkdir out && tar -xf l.tar -C out").stderr, "");
  EXPECT_EQ(vfs.read_link("/home/alice/out/dir/up").value(), "..");
  EXPECT_EQ(vfs.read_link("/home/alice/out/dangling").value(), "gone");
  EXPECT_EQ(sh.file("/home/alice/out/dir/s/deep"), "deep");
}

TEST(TarCommand, SymlinkLoopsAsArchiveDirectoryOrParent) {
  Shell sh = with_tree();
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "loop", "/home/alice/loop", "alice", 0));
  put(sh, "/home/alice/a.tar", {member("loop/x")});
  struct Case {
    const char* line;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"tar -tf loop", "tar: loop: Cannot open: No such file or directory\n"},
      {"tar -cf a2.tar -C loop f",
       "tar: /home/alice/loop: Cannot chdir: No such file or directory\n"},
      {"tar -xf a.tar", "tar: loop/x: Cannot mkdir: already exists: /home/alice/loop\n"},
      {"gzip loop", "gzip: loop: No such file or directory\n"},
      {"zcat loop", "zcat: loop: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.exit_code, 1) << c.line;
  }
}

TEST(TarCommand, ListingPlainAndVerbose) {
  Shell sh;
  TarEntry big = member("big", std::string(12345, 'b'));
  big.mtime = 1789635600 + 86400 * 30 + 3600 * 5 + 60 * 7;
  TarEntry link = member("ln", "", '2');
  link.link_target = "big";
  link.mode = 0777;
  TarEntry dir = member("d/", "", '5');
  dir.mode = 0755;
  TarEntry early = member("early", "");
  early.mtime = 5;
  put(sh, "/home/alice/a.tar", {member("f", "hello"), big, link, dir, early});
  EXPECT_EQ(sh.out("tar -tf a.tar"), "f\nbig\nln\nd/\nearly\n");
  EXPECT_EQ(sh.out("tar -tt --verbose -f a.tar"),
            "-rw-r--r-- root/root     5 2026-09-17 09:00 f\n"
            "-rw-r--r-- root/root 12345 2026-10-17 14:07 big\n"
            "lrwxrwxrwx root/root     0 2026-09-17 09:00 ln -> big\n"
            "drwxr-xr-x root/root     0 2026-09-17 09:00 d/\n"
            "-rw-r--r-- root/root     0 2026-09-17 09:00 early\n");
}

TEST(TarCommand, OpeningAndDecodingFailures) {
  Shell sh = with_tree();
  put(sh, "/home/alice/plain.tar", {member("f")});
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/secret.tar", Bytes(1024, 0), "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/secret.tar", 0, "alice"));
  std::string noise;  // incompressible, so the gzip data passes 512 bytes
  for (uint32_t x = 1; noise.size() < 4000;) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  const Bytes big_gz =
      gzip_compress(write_tar(std::vector<TarEntry>{member("x", noise)}).value(), 0);
  ASSERT_GE(big_gz.size(), 512u);
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/big.tgz", big_gz, "alice", 0));
  ASSERT_TRUE(sh.machine.vfs.write_file(
      "/home/alice/small.tgz", gzip_compress(write_tar(std::vector<TarEntry>{}).value(), 0),
      "alice", 0));
  Bytes cut = big_gz;
  cut.resize(cut.size() - 10);
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/cut.tgz", cut, "alice", 0));
  struct Case {
    const char* line;
    const char* err;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"tar -tf missing.tar", "tar: missing.tar: Cannot open: No such file or directory\n", 1},
      {"tar -tf dir", "tar: dir: Cannot open: No such file or directory\n", 1},
      {"tar -xf ./secret.tar", "tar: ./secret.tar: Cannot open: No such file or directory\n", 1},
      {"tar -tzf plain.tar", "tar: plain.tar: not in gzip format\n", 1},
      {"tar -tzf cut.tgz", "tar: cut.tgz: unexpected end of file\n", 1},
      {"tar -tf big.tgz", "tar: This does not look like a tar archive\n", 1},
      {"tar -tf small.tgz", "", 0},
  };
  for (const Case& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.stdout, "") << c.line;
    EXPECT_EQ(r.exit_code, c.code) << c.line;
  }
  EXPECT_EQ(sh.out("tar -tzf big.tgz"), "x\n");
}

TEST(TarCommand, RoundTripRestoresContentModesAndTimes) {
  Shell sh = with_tree();
  auto& vfs = sh.machine.vfs;
  ASSERT_TRUE(vfs.set_mode("/home/alice/dir/a", 0600, "alice"));
  ASSERT_TRUE(vfs.set_times("/home/alice/dir/a", std::nullopt, 42 * k_second, "alice", 0, true));
  ASSERT_TRUE(vfs.set_times("/home/alice/dir/s", std::nullopt, 9 * k_second, "alice", 0, true));
  ASSERT_TRUE(vfs.set_mode("/home/alice/dir/s", 0555, "alice"));
  ASSERT_EQ(sh.run("tar -czf t.tgz dir && mkdir x && cd x && tar -xzvf ../t.tgz").stdout,
            "dir/\ndir/a\ndir/b\ndir/s/\ndir/s/deep\n");
  EXPECT_EQ(sh.file("/home/alice/x/dir/b"), "bee");
  EXPECT_EQ(sh.file("/home/alice/x/dir/s/deep"), "deep");
  const auto a = vfs.metadata("/home/alice/x/dir/a", false).value();
  EXPECT_EQ(a.mode, 0600);
  EXPECT_EQ(a.modified, 42 * k_second);
  // The read-only directory received its entry first, its mode and time last.
  const auto s = vfs.metadata("/home/alice/x/dir/s", false).value();
  EXPECT_EQ(s.mode, 0555);
  EXPECT_EQ(s.modified, 9 * k_second);
  EXPECT_EQ(s.owner, "alice");
  // Extracting again replaces the files in place (once the directory is
  // writable again).
  ASSERT_TRUE(vfs.set_mode("/home/alice/x/dir/s", 0755, "alice"));
  ASSERT_TRUE(vfs.write_file("/home/alice/x/dir/b", Bytes{'n'}, "alice", 0));
  EXPECT_EQ(sh.run("tar -xzf /home/alice/t.tgz -C /home/alice/x").stderr, "");
  EXPECT_EQ(sh.file("/home/alice/x/dir/b"), "bee");
}

TEST(TarCommand, StripComponentsAndDirectoryTarget) {
  Shell sh = with_tree();
  ASSERT_EQ(sh.run("tar -cf t.tar dir f").stderr, "");
  EXPECT_EQ(sh.run("tar -xvf t.tar --strip-components=1 -C /tmp/new/place").stdout,
            "dir/a\ndir/b\ndir/s/\ndir/s/deep\n");
  EXPECT_EQ(sh.file("/tmp/new/place/a"), "ay");
  EXPECT_EQ(sh.file("/tmp/new/place/s/deep"), "deep");
  EXPECT_FALSE(sh.machine.vfs.exists("/tmp/new/place/f"));
  EXPECT_FALSE(sh.machine.vfs.exists("/tmp/new/place/dir"));
}

TEST(TarCommand, MembersThatWouldLeaveTheDirectoryAreRefused) {
  struct Case {
    const char* name;
    const char* err;
  };
  const std::vector<Case> refused = {
      {"../evil", "tar: ../evil: Contains '..'; member not extracted\n"},
      {"a/../../evil", "tar: a/../../evil: Contains '..'; member not extracted\n"},
      {"a\\..\\..\\evil", "tar: a\\..\\..\\evil: Contains '..'; member not extracted\n"},
      {"C:/evil", "tar: C:/evil: Contains '..'; member not extracted\n"},
      {"\\C:\\evil", "tar: \\C:\\evil: Contains '..'; member not extracted\n"},
  };
  for (const Case& c : refused) {
    Shell sh;
    put(sh, "/home/alice/a.tar", {member("first"), member(c.name), member("last")});
    const ExecResult r = sh.run("mkdir out; tar -xf a.tar -C out");
    EXPECT_EQ(r.stderr, c.err) << c.name;
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/out/first")) << c.name;
    EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/out/last")) << c.name;
    EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/evil")) << c.name;
  }
  // Absolute names land below the directory, with either separator.
  Shell sh;
  put(sh, "/home/alice/a.tar", {member("/etc/x"), member("\\etc\\y"), member("//")});
  ASSERT_EQ(sh.run("mkdir out; tar -xf a.tar -C out").stderr, "");
  EXPECT_EQ(sh.file("/home/alice/out/etc/x"), "x");
  EXPECT_EQ(sh.file("/home/alice/out/etc/y"), "x");
  EXPECT_FALSE(sh.machine.vfs.exists("/etc/x"));
  EXPECT_FALSE(sh.machine.vfs.exists("/etc/y"));
}

TEST(TarCommand, ExtractionFileSystemFailures) {
  Shell sh = with_tree();
  put(sh, "/home/alice/a.tar", {member("dir"), member("f/sub")});
  ExecResult r = sh.run("tar -xf a.tar");
  EXPECT_EQ(r.stderr, "tar: dir: Cannot unlink: directory not empty: /home/alice/dir\n");
  EXPECT_EQ(r.exit_code, 1);
  put(sh, "/home/alice/b.tar", {member("f/sub")});
  r = sh.run("tar -xf b.tar");
  EXPECT_EQ(r.stderr.rfind("tar: f/sub: Cannot mkdir: ", 0), 0u) << r.stderr;
  put(sh, "/home/alice/c.tar", {member("x", "", '2')});
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice", 0555, "alice"));
  r = sh.run("tar -xf c.tar");
  EXPECT_EQ(r.stderr.rfind("tar: x: Cannot symlink: permission denied", 0), 0u) << r.stderr;
}

}  // namespace
}  // namespace zl::archive
