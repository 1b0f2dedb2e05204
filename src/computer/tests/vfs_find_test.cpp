#include "computer/vfs_find.hpp"

#include <gtest/gtest.h>

namespace zl::computer {
namespace {

TEST(FindNumericArg, Accepted) {
  using find::Exactly, find::LessThan, find::MoreThan, find::NumericArg;
  const std::vector<std::pair<std::string, NumericArg>> cases = {
      {"7", Exactly{7}},    {"+7", MoreThan{7}},
      {"-7", LessThan{7}},  {"+0", MoreThan{0}},
      {"-+5", LessThan{5}}, {"18446744073709551615", Exactly{18446744073709551615u}},
  };
  for (const auto& [text, want] : cases) {
    const auto got = find::parse_numeric_arg(text, "-size");
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, want) << text;
  }
}

TEST(FindNumericArg, RefusedWithTheTextAsPassed) {
  for (const std::string text : {"+", "-", "", "--3", "1.5", "3x", " 3", "+-3", "-+",
                                 "18446744073709551616", "99999999999999999999"}) {
    const auto got = find::parse_numeric_arg(text, "-mtime");
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_EQ(got.error(), "find: `-mtime' expects a number, got `" + text + "'");
  }
}

TEST(FindErrorLine, UsesTheStandardTextAndThePathAsNamed) {
  std::vector<std::string> lines;
  find::error_line(lines, "/root", VfsError::Kind::PermissionDenied);
  find::error_line(lines, "missing/dir", VfsError::Kind::NotFound);
  find::error_line(lines, "./loop", VfsError::Kind::TooManySymlinks);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "find: '/root': Permission denied",
                       "find: 'missing/dir': No such file or directory",
                       "find: './loop': Too many levels of symbolic links",
                   }));
}

TEST(VfsError, PosixMessages) {
  using K = VfsError::Kind;
  const std::vector<std::pair<K, std::string>> cases = {
      {K::NotFound, "No such file or directory"},
      {K::AlreadyExists, "File exists"},
      {K::NotADirectory, "Not a directory"},
      {K::IsADirectory, "Is a directory"},
      {K::DirectoryNotEmpty, "Directory not empty"},
      {K::TooManySymlinks, "Too many levels of symbolic links"},
      {K::PermissionDenied, "Permission denied"},
      {K::InvalidPath, "Invalid argument"},
  };
  for (const auto& [kind, text] : cases) {
    EXPECT_EQ((VfsError{kind, "/some/path"}.posix_message()), text);
  }
}

}  // namespace
}  // namespace zl::computer
