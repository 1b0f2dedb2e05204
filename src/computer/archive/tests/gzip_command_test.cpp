// gzip, gunzip and zcat through the shell: the files they write and keep,
// their per-operand messages and statuses, listing and testing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/archive/gzip_member.hpp"
#include "computer/archive/gzipcmd.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::archive {
namespace {

using shell::ExecResult;
using shell::testing::make_machine;
using shell::testing::Shell;

constexpr uint64_t k_second = 1000000;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Shell with_files() {
  Shell sh;
  sh.machine = make_machine({{"/home/alice/a.txt", "alpha alpha alpha alpha\n"},
                             {"/home/alice/b", "bee"},
                             {"/home/alice/b.gz", "old"},
                             {"/home/alice/notes.txt", "n"}});
  return sh;
}

void put(Shell& sh, const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(sh.machine.vfs.write_file(path, bytes, "alice", 0));
}

TEST(GzipCommand, DecompressedNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"a.tar.gz", "a.tar"}, {"x.tgz", "x.tar"},     {"x.taz", "x.tar"},
      {"a.gz", "a"},         {"a.z", "a"},           {"a.Z", "a"},
      {"a-gz", "a"},         {"a-z", "a"},           {".gz", std::nullopt},
      {".tar.gz", ".tar"},   {"a.GZ", std::nullopt}, {"notes.txt", std::nullopt},
      {"/d/.gz", "/d/"}};
  for (const auto& [text, name] : cases) EXPECT_EQ(gzipcmd::decompressed_name(text), name) << text;
}

TEST(GzipCommand, CompressWritesTheNamedMemberAndCopiesMetadata) {
  Shell sh = with_files();
  auto& vfs = sh.machine.vfs;
  ASSERT_TRUE(vfs.set_times("/home/alice/a.txt", 3 * k_second, 4 * k_second, "alice", 0, true));
  ASSERT_TRUE(vfs.set_mode("/home/alice/a.txt", 0440, "alice"));  // read-only source
  sh.now = 99 * k_second;
  const ExecResult r = sh.run("gzip a.txt");
  EXPECT_EQ(r.stderr, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(vfs.exists("/home/alice/a.txt"));
  const Bytes gz = vfs.read_file("/home/alice/a.txt.gz").value();
  const uint32_t mtime = 1789635604;
  EXPECT_EQ(Bytes(gz.begin(), gz.begin() + 16),
            (Bytes{0x1F, 0x8B, 8, 0x08, uint8_t(mtime), uint8_t(mtime >> 8), uint8_t(mtime >> 16),
                   uint8_t(mtime >> 24), 0, 3, 'a', '.', 't', 'x', 't', 0}));
  const auto meta = vfs.metadata("/home/alice/a.txt.gz", false).value();
  EXPECT_EQ(meta.mode, 0440);
  EXPECT_EQ(meta.accessed, 3 * k_second);
  EXPECT_EQ(meta.modified, 4 * k_second);

  // gunzip restores the text with the compressed file's mode and times.
  ASSERT_TRUE(vfs.set_mode("/home/alice/a.txt.gz", 0604, "alice"));
  EXPECT_EQ(sh.run("gunzip a.txt.gz").stderr, "");
  EXPECT_EQ(sh.file("/home/alice/a.txt"), "alpha alpha alpha alpha\n");
  EXPECT_FALSE(vfs.exists("/home/alice/a.txt.gz"));
  EXPECT_EQ(vfs.metadata("/home/alice/a.txt", false).value().mode, 0604);
  EXPECT_EQ(vfs.metadata("/home/alice/a.txt", false).value().modified, 4 * k_second);

  // -k keeps the source; levels set XFL.
  EXPECT_EQ(sh.run("gzip -k --best a.txt").stderr, "");
  EXPECT_TRUE(vfs.exists("/home/alice/a.txt"));
  EXPECT_EQ(vfs.read_file("/home/alice/a.txt.gz").value()[8], 2);
  EXPECT_EQ(sh.run("gzip -kf1 a.txt").stderr, "");
  EXPECT_EQ(vfs.read_file("/home/alice/a.txt.gz").value()[8], 4);
}

TEST(GzipCommand, RefusalsLeaveFilesUntouched) {
  Shell sh = with_files();
  put(sh, "/home/alice/x.tgz", gzip_compress(bytes_of("tar bytes"), 0));
  put(sh, "/home/alice/.gz", gzip_compress(bytes_of("hidden"), 0));
  struct Case {
    std::string line;
    std::string err;
    int32_t code;
  };
  const std::string no_stdout =
      ": compressed data not written to stdout. This shell's stdout is text, so name an output "
      "file instead.\n";
  const std::vector<Case> cases = {
      {"gzip b.gz", "gzip: b.gz already has .gz suffix -- unchanged\n", 2},
      {"gzip -f x.tgz", "gzip: x.tgz already has .gz suffix -- unchanged\n", 2},
      {"gzip b", "gzip: b.gz already exists; not overwritten\n", 2},
      {"gzip ./b", "gzip: b.gz already exists; not overwritten\n", 2},
      {"gunzip notes.txt", "gunzip: notes.txt: unknown suffix -- ignored\n", 2},
      {"gunzip .gz", "gunzip: .gz: unknown suffix -- ignored\n", 2},
      {"gzip -x a.txt", "gzip: invalid option -- 'x'\n", 2},
      {"gzip -0 a.txt", "gzip: invalid option -- '0'\n", 2},
      {"gzip --best=9 a.txt", "gzip: unrecognized option '--best=9'\n", 2},
      {"gzip", "gzip" + no_stdout, 2},
      {"gzip -", "gzip" + no_stdout, 2},
      {"gzip -c a.txt", "gzip" + no_stdout, 2},
      {"gzip -lc a.txt", "gzip" + no_stdout, 2},
      {"gzip -t", "gzip" + no_stdout, 2},
      {"zcat", "zcat: stdin: not in gzip format\n", 1},
      {"gunzip -", "gunzip: stdin: not in gzip format\n", 1},
  };
  for (const Case& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stdout, "") << c.line;
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.exit_code, c.code) << c.line;
  }
  EXPECT_EQ(sh.file("/home/alice/b"), "bee");
  EXPECT_EQ(sh.file("/home/alice/b.gz"), "old");
  EXPECT_EQ(sh.file("/home/alice/notes.txt"), "n");
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/a.txt"));
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/a.txt.gz"));

  // force replaces the existing output
  EXPECT_EQ(sh.run("gzip -f b").stderr, "");
  EXPECT_EQ(sh.out("zcat b.gz"), "bee");
  EXPECT_FALSE(sh.machine.vfs.exists("/home/alice/b"));
}

TEST(GzipCommand, DecodingOutputsAndFailures) {
  Shell sh = with_files();
  Bytes two = gzip_compress(bytes_of("one "), 0);
  const Bytes second = gzip_compress(bytes_of("two"), 0);
  two.insert(two.end(), second.begin(), second.end());
  put(sh, "/home/alice/two.gz", two);
  put(sh, "/home/alice/x.tgz", gzip_compress(bytes_of("tar bytes"), 0));
  put(sh, "/home/alice/plain", gzip_compress(bytes_of("no suffix \xff"), 0));
  put(sh, "/home/alice/cut.gz", Bytes(second.begin(), second.end() - 2));
  Bytes bad = second;
  bad[bad.size() - 6] ^= 1;
  put(sh, "/home/alice/bad.gz", bad);
  ASSERT_TRUE(sh.machine.vfs.put_dir_all("/home/alice/d.gz", "alice", 0));

  EXPECT_EQ(sh.run("gunzip two.gz x.tgz").stderr, "");
  EXPECT_EQ(sh.file("/home/alice/two"), "one two");
  EXPECT_EQ(sh.file("/home/alice/x.tar"), "tar bytes");
  EXPECT_EQ(sh.out("zcat plain"), "no suffix \xEF\xBF\xBD");
  EXPECT_EQ(sh.out("gzip -dc plain"), "no suffix \xEF\xBF\xBD");
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/plain"));

  struct Case {
    const char* line;
    const char* err;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"gunzip cut.gz", "gunzip: cut.gz: unexpected end of file\n", 1},
      {"gunzip notes.txt.gz", "gunzip: notes.txt.gz: No such file or directory\n", 1},
      {"zcat notes.txt", "zcat: notes.txt: unexpected end of file\n", 1},
      {"zcat b", "zcat: b: not in gzip format\n", 1},
      {"zcat bad.gz", "zcat: bad.gz: invalid compressed data--incorrect data check\n", 1},
      // every operand is tried; the status is that of the last failure
      {"gunzip missing.gz d.gz",
       "gunzip: missing.gz: No such file or directory\n"
       "gunzip: d.gz is a directory -- ignored\n",
       2},
      {"gunzip d.gz missing.gz",
       "gunzip: d.gz is a directory -- ignored\n"
       "gunzip: missing.gz: No such file or directory\n",
       1},
  };
  for (const Case& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stdout, "") << c.line;
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.exit_code, c.code) << c.line;
  }
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/cut.gz"));
  EXPECT_TRUE(sh.machine.vfs.exists("/home/alice/bad.gz"));
}

TEST(GzipCommand, ListTestAndVerbose) {
  Shell sh = with_files();
  Bytes padded = gzip_compress(Bytes(1000, 'a'), 0);
  ASSERT_LT(padded.size(), 100u);
  padded.resize(100, 0);  // trailing zeros count toward the compressed size
  put(sh, "/home/alice/p.gz.gz", padded);
  put(sh, "/home/alice/e.gz", gzip_compress({}, 0));
  ExecResult r = sh.run("gzip -l p.gz.gz e.gz");
  EXPECT_EQ(r.stdout,
            "         compressed        uncompressed  ratio uncompressed_name\n"
            "                100                1000  90.0% p\n"
            "                 20                   0   0.0% e\n");
  EXPECT_EQ(r.exit_code, 0);

  r = sh.run("gzip -tv e.gz notes.txt");
  EXPECT_EQ(r.stdout, "");
  EXPECT_EQ(r.stderr, "e.gz:\t OK\ngzip: notes.txt: unexpected end of file\n");
  EXPECT_EQ(r.exit_code, 1);

  r = sh.run("gzip -v notes.txt && gunzip --verbose notes.txt.gz");
  EXPECT_EQ(r.stderr,
            "notes.txt:\t-3000.0% -- replaced with notes.txt.gz\n"
            "notes.txt.gz:\t-3000.0% -- replaced with notes.txt\n");
}

}  // namespace
}  // namespace zl::archive
