#include "protocol/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::protocol {
namespace {

struct Decoding {
  std::string text;
  std::vector<uint8_t> bytes;
};

class Base64Decode : public ::testing::TestWithParam<Decoding> {};

TEST_P(Base64Decode, Bytes) {
  const auto result = decode_base64(GetParam().text);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(*result, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Base64Decode,
    ::testing::Values(Decoding{"", {}}, Decoding{"AAE=", {0, 1}}, Decoding{"AAE", {0, 1}},
                      Decoding{"AA E=", {0, 1}}, Decoding{" A\tA\r\nE ", {0, 1}},
                      Decoding{"AAE=*not read", {0, 1}}, Decoding{"=AAAA", {}}, Decoding{"A", {}},
                      Decoding{"AA", {0}}, Decoding{"/w==", {255}},
                      Decoding{"+/+/", {0xfb, 0xff, 0xbf}},
                      Decoding{"aGVsbG8", {'h', 'e', 'l', 'l', 'o'}}, Decoding{"AAAA", {0, 0, 0}}));

TEST(Base64Decode, RefusedCharactersAreShownAsLiterals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AA*=", "'*'"},       {"-", "'-'"},          {"A_", "'_'"},
      {"A'", "'\\''"},       {"\\", "'\\\\'"},      {std::string("A\0", 2), "'\\0'"},
      {"\x01", "'\\u{1}'"},  {"\x0b", "'\\u{b}'"},  {"\x7f", "'\\u{7f}'"},
      {"\xa0", "'\\u{a0}'"}, {"\xad", "'\\u{ad}'"}, {"\xc3\xa9", "'\xc3\x83'"},
      {"\"", "'\"'"}};
  for (const auto& [text, literal] : cases) {
    const auto result = decode_base64(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), SimError::make(ErrorCode::invalid, "invalid base64 character " + literal));
  }
}

TEST(DecodeBinaryFiles, InPathOrderOrFirstFailure) {
  ComputerDefinition c;
  c.initial_binary_files = {{"/z", "AQ=="}, {"/a", "AAE="}};
  const auto files = decode_binary_files(c);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].first, "/a");
  EXPECT_EQ((*files)[0].second, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ((*files)[1].first, "/z");
  EXPECT_EQ((*files)[1].second, (std::vector<uint8_t>{1}));

  c.initial_binary_files = {{"/tmp/b", "AA*="}, {"/tmp/c", "!"}};
  const auto refused = decode_binary_files(c);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SimError::make(ErrorCode::invalid, "/tmp/b: invalid base64 character '*'"));
}

}  // namespace
}  // namespace zl::protocol
