#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/archive/tests/zip_fixture.hpp"
#include "computer/archive/zip_format.hpp"
#include "computer/shell/tests/shell_fixture.hpp"
#include "zlib/zlib.hpp"

namespace zl::archive {
namespace {

using shell::ExecResult;
using shell::testing::make_machine;
using shell::testing::Shell;

constexpr uint64_t k_second = 1000000;

Shell zip_shell() {
  Shell sh;
  sh.machine = make_machine({
      {"/home/alice/a.txt", "hi"},
      {"/home/alice/dir/a.txt", "text"},
      {"/home/alice/dir/a/x", "xx"},
      {"/srv/data.txt", "served"},
  });
  sh.now = 7 * k_second;
  EXPECT_TRUE(sh.machine.vfs.put_dir_all("/locked", "root", 0));  // 0755, not alice's
  return sh;
}

std::vector<ZipEntry> archive_at(const Shell& sh, const std::string& path) {
  const auto bytes = sh.machine.vfs.read_file(path);
  EXPECT_TRUE(bytes) << path;
  if (!bytes) return {};
  auto entries = read_zip(*bytes);
  EXPECT_TRUE(entries) << entries.error();
  return entries ? *entries : std::vector<ZipEntry>{};
}

std::vector<std::string> names_in(const Shell& sh, const std::string& path) {
  std::vector<std::string> names;
  for (const ZipEntry& entry : archive_at(sh, path)) names.push_back(entry.name);
  return names;
}

void expect_run(Shell& sh, const std::string& line, const std::string& out,
                const std::string& err = "", int32_t code = 0) {
  const ExecResult r = sh.run(line);
  EXPECT_EQ(r.stdout, out) << line;
  EXPECT_EQ(r.stderr, err) << line;
  EXPECT_EQ(r.exit_code, code) << line;
}

void put(Shell& sh, const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(sh.machine.vfs.write_file(path, bytes, "alice", 0));
}

TEST(Zip, StoresOperandsWithTheirModesAndTimes) {
  Shell sh = zip_shell();
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/a.txt", 0640, "alice"));
  ASSERT_TRUE(
      sh.machine.vfs.set_times("/home/alice/a.txt", std::nullopt, 4 * k_second, "alice", 0, true));
  expect_run(sh, "zip out a.txt", "  adding: a.txt (stored 0%)\n");
  const auto entries = archive_at(sh, "/home/alice/out.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (ZipEntry{"a.txt", {'h', 'i'}, 4 * k_second, 0640, false, false}));
  EXPECT_EQ(sh.machine.vfs.metadata("/home/alice/out.zip", false)->modified, sh.now);

  // Quiet, an absolute operand, and a second run replacing the archive.
  expect_run(sh, "zip -q out.zip /srv/data.txt", "");
  EXPECT_EQ(names_in(sh, "/home/alice/out.zip"), std::vector<std::string>{"srv/data.txt"});
  expect_run(sh, "zip --quiet backup.ZIP a.txt a.txt", "");
  EXPECT_EQ(names_in(sh, "/home/alice/backup.ZIP.zip"),
            (std::vector<std::string>{"a.txt", "a.txt"}));
}

TEST(Zip, DirectoriesNeedRecursionAndFollowPathOrder) {
  Shell sh = zip_shell();
  expect_run(sh, "zip out.zip dir", "  adding: dir/ (stored 0%)\n");
  EXPECT_EQ(names_in(sh, "/home/alice/out.zip"), std::vector<std::string>{"dir/"});
  expect_run(sh, "zip out.zip ./dir/ -r",
             "  adding: dir/ (stored 0%)\n"
             "  adding: dir/a/ (stored 0%)\n"
             "  adding: dir/a.txt (stored 0%)\n"
             "  adding: dir/a/x (stored 0%)\n");
  const auto entries = archive_at(sh, "/home/alice/out.zip");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[1].is_dir);
  EXPECT_EQ(entries[3].data, (std::vector<uint8_t>{'x', 'x'}));
}

TEST(Zip, SymbolicLinksAreStoredAsTheirTargetText) {
  Shell sh = zip_shell();
  ASSERT_TRUE(
      computer::create_symlink(sh.machine.vfs, "dir/a.txt", "/home/alice/link", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "loop", "/home/alice/loop", "alice", 0));
  // The command table ignores case, and so does the choice of zip over unzip.
  expect_run(sh, "ZIP -q l.zip link loop", "");
  const auto entries = archive_at(sh, "/home/alice/l.zip");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), "dir/a.txt");
  EXPECT_EQ(std::string(entries[1].data.begin(), entries[1].data.end()), "loop");
  expect_run(sh, "mkdir x && cd x && unzip -q ../l.zip", "");
  const auto restored = sh.machine.vfs.metadata("/home/alice/x/link", false);
  ASSERT_TRUE(restored);
  EXPECT_FALSE(restored->is_symlink);
  EXPECT_EQ(sh.file("/home/alice/x/link"), "dir/a.txt");
}

TEST(Zip, FailuresWriteNoArchive) {
  struct Case {
    const char* line;
    const char* err;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"zip out", "zip: ARCHIVE and at least one FILE are required\n", 2},
      {"zip -9 out a.txt", "zip: invalid option -- '9'\nUsage: zip [OPTION]... [FILE]...\n", 2},
      {"zip --recurse out a.txt",
       "zip: unrecognized option '--recurse'\nUsage: zip [OPTION]... [FILE]...\n", 2},
      {"zip out a.txt .", "zip: .: not a valid member name\n", 2},
      {"zip out a.txt ./", "zip: ./: not a valid member name\n", 2},
      {"zip out a.txt nope", "zip: nope: No such file or directory\n", 1},
      {"zip out secret", "zip: secret: permission denied: /home/alice/secret\n", 1},
      {"zip /locked/out a.txt", "zip: /locked/out.zip: permission denied: /locked\n", 1},
  };
  for (const Case& c : cases) {
    Shell sh = zip_shell();
    put(sh, "/home/alice/secret", {'s'});
    ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/secret", 0200, "alice"));
    expect_run(sh, c.line, "", c.err, c.code);
    EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/out.zip")) << c.line;
  }
}

TEST(Unzip, ExtractsWithModesTimesAndParents) {
  Shell sh = zip_shell();
  ASSERT_TRUE(sh.machine.vfs.set_mode("/home/alice/dir/a/x", 0600, "alice"));
  ASSERT_TRUE(sh.machine.vfs.set_times("/home/alice/dir/a/x", std::nullopt, 5 * k_second + 1,
                                       "alice", 0, true));
  expect_run(sh, "zip -qr d.zip dir", "");
  expect_run(sh, "unzip -d out/deep d.zip",
             "Archive:  /home/alice/d.zip\n"
             "   creating: dir/\n"
             "   creating: dir/a/\n"
             "  extracting: dir/a.txt\n"
             "  extracting: dir/a/x\n");
  EXPECT_EQ(sh.file("/home/alice/out/deep/dir/a/x"), "xx");
  const auto meta = sh.machine.vfs.metadata("/home/alice/out/deep/dir/a/x", false);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->mode & 07777, 0600);
  EXPECT_EQ(meta->modified, 4 * k_second);
  EXPECT_EQ(meta->accessed, 4 * k_second);

  // A second run stops at the first file; -o rewrites; -q prints nothing.
  expect_run(sh, "unzip -d out/deep d.zip", "",
             "unzip: dir/a.txt already exists; use -o to overwrite\n", 1);
  ASSERT_TRUE(sh.machine.vfs.write_file("/home/alice/out/deep/dir/a/x", {'c'}, "alice", 0));
  expect_run(sh, "unzip -oq d.zip -d out/deep", "");
  EXPECT_EQ(sh.file("/home/alice/out/deep/dir/a/x"), "xx");

  // Named members only, in archive order; unknown names are ignored.
  expect_run(sh, "unzip -d sel d.zip dir/a/x nothing dir/a.txt",
             "Archive:  /home/alice/d.zip\n"
             "  extracting: dir/a.txt\n"
             "  extracting: dir/a/x\n");
}

TEST(Unzip, InflatesDeflatedMembers) {
  Shell sh = zip_shell();
  const std::string text(5000, 'z');
  auto stream = zlib::deflate_init2(9, -15, 8, zlib::Strategy::Default, false);
  ASSERT_TRUE(stream);
  size_t cursor = 0;
  const auto packed =
      zlib::deflate_to_vec(*stream, testing::text_bytes(text), zlib::Flush::Finish, {}, cursor);
  ASSERT_TRUE(packed);
  testing::RawMember member;
  member.name = "z.txt";
  member.method = 8;
  member.data = *packed;
  member.crc = zlib::crc32(0, text);
  member.size = static_cast<uint32_t>(text.size());
  put(sh, "/home/alice/z.zip", testing::raw_archive({member}));
  expect_run(sh, "unzip z.zip", "Archive:  /home/alice/z.zip\n   inflating: z.txt\n");
  EXPECT_EQ(sh.file("/home/alice/z.txt"), text);

  // Declared one byte short: the member is refused and nothing is written.
  member.size -= 1;
  put(sh, "/home/alice/short.zip", testing::raw_archive({member}));
  expect_run(sh, "unzip -d out short.zip", "", "unzip: short.zip: z.txt: bad CRC or length\n", 1);
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/out"));
}

TEST(Unzip, ListsEntriesWithSizesAndDates) {
  Shell sh = zip_shell();
  put(sh, "/home/alice/empty.zip", write_zip({}));
  const char* header =
      "  Length      Date    Time    Name\n"
      "---------  ---------- -----   ----\n";
  expect_run(sh, "unzip -l empty.zip",
             std::string("Archive:  /home/alice/empty.zip\n") + header +
                 "---------                     -------\n"
                 "        0                     0 files\n");
  const std::vector<ZipEntry> entries = {
      ZipEntry{"d/", {}, 0, 0755, true, false},
      ZipEntry{"d/big", std::vector<uint8_t>(1234567, 'b'),
               86400 * k_second + 3600 * k_second + 59 * k_second, 0644, false, false},
  };
  put(sh, "/home/alice/two.zip", write_zip(entries));
  expect_run(sh, "unzip -l two.zip -d nowhere",
             std::string("Archive:  /home/alice/two.zip\n") + header +
                 "        0  2026-09-17 09:00   d/\n"
                 "  1234567  2026-09-18 10:00   d/big\n"
                 "---------                     -------\n"
                 "  1234567                     2 files\n");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/nowhere"));
  expect_run(sh, "unzip --list two.zip d/big",
             std::string("Archive:  /home/alice/two.zip\n") + header +
                 "  1234567  2026-09-18 10:00   d/big\n"
                 "---------                     -------\n"
                 "  1234567                     1 file\n");
}

TEST(Unzip, RefusesMembersThatEscapeTheDestination) {
  for (const char* name : {"../evil", "/etc/passwd", "..\\evil", "C:x", "a/../../b", "\\abs"}) {
    Shell sh = zip_shell();
    put(sh, "/home/alice/bad.zip",
        write_zip(std::vector<ZipEntry>{ZipEntry{"first", {'1'}, 0, 0644, false, false},
                                        ZipEntry{name, {'!'}, 0, 0644, false, false},
                                        ZipEntry{"last", {'2'}, 0, 0644, false, false}}));
    expect_run(sh, "unzip -d out bad.zip", "",
               std::string("unzip: ") + name + ": refusing a member that escapes the destination\n",
               1);
    EXPECT_EQ(sh.file("/home/alice/out/first"), "1") << name;
    EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/out/last")) << name;
    EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/evil")) << name;
    EXPECT_FALSE(sh.machine.vfs.exists("/home/b")) << name;
  }
}

TEST(Unzip, FailuresNameTheArchiveOrMember) {
  struct Case {
    const char* line;
    const char* err;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"unzip", "unzip: an ARCHIVE is required\n", 2},
      {"unzip -x a.zip", "unzip: invalid option -- 'x'\nUsage: unzip [OPTION]... [FILE]...\n", 2},
      {"unzip a.zip -d",
       "unzip: option requires an argument -- 'd'\nUsage: unzip [OPTION]... [FILE]...\n", 2},
      {"unzip missing", "unzip: cannot find or open missing, missing.zip or missing.ZIP.\n", 1},
      {"unzip dir", "unzip: cannot find or open dir, dir.zip or dir.ZIP.\n", 1},
      {"unzip a.txt", "unzip: a.txt: cannot find the end-of-central-directory record\n", 1},
      {"unzip -d a.txt/sub a.zip",
       "unzip: /home/alice/a.txt/sub: permission denied: /home/alice/a.txt\n", 1},
      {"unzip -d /locked/x a.zip", "unzip: /locked/x: permission denied: /locked\n", 1},
      {"cd /locked && unzip /home/alice/a.zip", "unzip: f: permission denied: /locked\n", 1},
      // A link loop where the member lands is not "existing" and cannot be written through.
      {"ln -s f f && unzip a.zip", "unzip: f: too many symbolic links\n", 1},
      {"ln -s l.zip l.zip && unzip l.zip",
       "unzip: cannot find or open l.zip, l.zip.zip or l.zip.ZIP.\n", 1},
  };
  for (const Case& c : cases) {
    Shell sh = zip_shell();
    put(sh, "/home/alice/a.zip",
        write_zip(std::vector<ZipEntry>{ZipEntry{"f", {'1'}, 0, 0644, false, false}}));
    expect_run(sh, c.line, "", c.err, c.code);
  }
}

}  // namespace
}  // namespace zl::archive
