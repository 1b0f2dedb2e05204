#include <gtest/gtest.h>

#include "computer/datautils/tests/data_fixture.hpp"
#include "computer/vfs.hpp"

namespace zl::datautils {
namespace {

using testing::fails;
using testing::ok;

class FileType : public testing::DataToolTest {};

std::string png(int width, int height, int depth, int colour, std::string_view extra = "") {
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const int v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
  }
  out.push_back(static_cast<char>(depth));
  out.push_back(static_cast<char>(colour));
  out.append(7, '\0');
  out.append(extra);
  return out;
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']') + "\n"; }

TEST_F(FileType, ContentDescriptionsAndMimeTypes) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string content;
    std::string description;
    std::string mime;
  };
  const std::vector<Case> cases = {
      {"empty", "", "empty", "inode/x-empty"},
      {"t1", "hello\n", "ASCII text", "text/plain"},
      {"t2", "hello", "ASCII text, with no line terminators", "text/plain"},
      {"t3", "page\fbreak\r\n", "ASCII text", "text/plain"},
      {"u", "caf\xc3\xa9\n", "Unicode text, UTF-8 text", "text/plain"},
      {"bin1", "\xff\xfe", "data", "application/octet-stream"},
      {"bin2", "a\x1b[0m\n", "data", "application/octet-stream"},
      {"bin3", "a\vb\n", "data", "application/octet-stream"},
      {"bin4", "a\xc2\x85\n", "data", "application/octet-stream"},
      {"j1", "{\"a\": 1}\n", "JSON text data", "text/plain"},
      {"j2", " \n[1, 2]", "JSON text data, with no line terminators", "text/plain"},
      {"j3", "{oops}\n", "ASCII text", "text/plain"},
      {"j4", "[1, 2] x\n", "ASCII text", "text/plain"},
      {"j5", nested(127), "JSON text data", "text/plain"},
      {"j6", nested(128), "ASCII text", "text/plain"},
      {"data.csv", "a,b\n1,2\n", "CSV text", "text/plain"},
      {"data.CSV", "a,b\n", "ASCII text", "text/plain"},
      {"x.csv", "[1]\n", "JSON text data", "text/plain"},
      {"csv", "a,b", "CSV text, with no line terminators", "text/plain"},
      {"p1", png(2, 3, 8, 6), "PNG image data, 2 x 3, 8-bit/color RGBA, non-interlaced",
       "image/png"},
      {"p2", png(640, 70000, 16, 0, "..acTL.."),
       "PNG image data, 640 x 70000, 16-bit/color grayscale, non-interlaced, APNG", "image/png"},
      {"p3", png(1, 1, 8, 3), "PNG image data, 1 x 1, 8-bit/color colormap, non-interlaced",
       "image/png"},
      {"p4", "\x89PNG\r\n\x1a\n", "PNG image data, 0 x 0, 8-bit/color RGBA, non-interlaced",
       "image/png"},
      {"jpg", "\xff\xd8\xff\xe0", "JPEG image data, JFIF standard", "image/jpeg"},
      {"gif", "GIF89a...", "GIF image data", "image/gif"},
      {"wav", "RIFF\x01\x02\x03\x04WAVEf", "RIFF (little-endian) data, WAVE audio", "audio/x-wav"},
      {"wav12", "RIFF\x01\x02\x03\x04WAVE", "data", "application/octet-stream"},
      {"db", "SQLbox format 3\0tail"s, "SQLbox 3.x database", "application/vnd.sqlbox3"},
      {"pdf", "%PDF-1.7\n%...", "PDF document, version 1.7", "application/pdf"},
      {"pdf2", "%PDF-1", "PDF document, version 1", "application/pdf"},
      {"z1", "PK\x03\x04short", "Zip archive data", "application/zip"},
      {"z2", "PK\x03\x04....word/document.xml....", "Office Open XML document",
       "application/octet-stream"},
      {"z3", "PK\x05\x06 word/document.xml xl/workbook.xml", "Office Open XML spreadsheet",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"z4", "PK\x03\x04 mimetypeapplication/vnd.oasis.opendocument.text", "OpenDocument Text",
       "application/octet-stream"},
      {"z5", "PK\x03\x04 nothing to see here", "Zip archive data", "application/zip"},
      {"elf",
       "\x7f"
       "ELF\x02\x01",
       "ELF binary (this world runs no native executables)", "application/octet-stream"},
      {"s1", "#!/bin/sh\necho hi\n", "sh script, ASCII text executable", "text/plain"},
      {"s2", "#!/usr/bin/env python3\r\nprint()\n", "env python3 script, ASCII text executable",
       "text/plain"},
      {"s3", "#!", " script, ASCII text executable", "text/plain"},
      {"s4", "#!#! /opt/x/run  ", "run script, ASCII text executable", "text/plain"},
      {"hash", "#", "ASCII text, with no line terminators", "text/plain"},
  };
  for (const Case& c : cases) {
    put(c.name, c.content);
    EXPECT_EQ(run({"file", c.name}), ok(c.name + ": " + c.description + "\n")) << c.name;
    EXPECT_EQ(run({"file", "-b", "--mime-type", c.name}), ok(c.mime + "\n")) << c.name;
  }
}

TEST_F(FileType, MetadataLinksAndFailures) {
  mkdir("d");
  put("target", "hello\n");
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "target", "/home/alice/l", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "text.md", "/home/alice/t", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "d", "/home/alice/ld", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "gone", "/home/alice/dangling", "alice", 0));
  EXPECT_EQ(run({"file", "d", "nope", "l", "-i", "t"}),
            ok("d: inode/directory\nnope: cannot open `nope' (No such file or directory)\n"
               "l: application/octet-stream\nt: text/plain\n"));
  EXPECT_EQ(run({"file", "l", "dangling", "--brief"}),
            ok("symbolic link to target\nsymbolic link to gone\n"));
  EXPECT_EQ(run({"file", "-L", "l", "-h"}), ok("l: ASCII text\n"));
  EXPECT_EQ(run({"file", "target/x"}), ok("target/x: cannot open `target/x' (Not a directory)\n"));
  // Content that cannot be read ends the whole command.
  EXPECT_EQ(run({"file", "target", "-L", "ld"}), fails(1, "file: ld: Is a directory"));
  EXPECT_EQ(run({"file", "-L", "dangling"}), fails(1, "file: dangling: No such file or directory"));
  put("/srv/secret", "x");
  ASSERT_TRUE(sh.machine.vfs.set_mode("/srv/secret", 0600, "root"));
  ASSERT_TRUE(sh.machine.vfs.set_owner("/srv/secret", "root", "root", "root", 0, true));
  EXPECT_EQ(run({"file", "/srv/secret"}), fails(1, "file: /srv/secret: Permission denied"));
  EXPECT_EQ(run({"file"}), fails(2, "file: missing operand\nUsage: file [OPTION]... FILE..."));
  EXPECT_EQ(run({"file", "-z", "x"}).err,
            "file: invalid option -- 'z'\nUsage: file [OPTION]... FILE...");
}

}  // namespace
}  // namespace zl::datautils
