#include "common/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zl {
namespace {

TEST(Utf8, LossyRepairsEachIllFormedPartAndKeepsTheRest) {
  const std::string long_ascii(20, 'a');
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {long_ascii + "\xC3\xA9" + long_ascii, long_ascii + "\xC3\xA9" + long_ascii},
      {long_ascii + "\xFF" + long_ascii, long_ascii + "\xEF\xBF\xBD" + long_ascii},
      {"abcdefg\x80", "abcdefg\xEF\xBF\xBD"},                   // a stray continuation at a word edge
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // a truncated sequence is one part
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: three parts
      {"\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out);
    EXPECT_EQ(is_utf8(c.in), c.in == c.out);
  }
}

}  // namespace
}  // namespace zl
