#include "computer/package_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::computer::packages {
namespace {

using Key = std::vector<uint64_t>;

TEST(PackageVersion, ParseVersion) {
  const std::vector<std::pair<std::string, Key>> cases = {
      {"1.2.3-beta.4", {1, 2, 3, 4}},
      {"2.x", {2, 0}},
      {"latest", {0}},
      {"", {0}},
      {"1..2", {1, 0, 2}},
      {"vv1.2", {1, 2}},
      {"V1.2", {0, 2}},
      {"+7.++8", {7, 0}},
      {"18446744073709551615.18446744073709551616", {18446744073709551615ull, 0}},
      {"1.2.0-rc.1", {1, 2, 0, 1}},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(parse_version(text), key) << text;
  EXPECT_LT(parse_version("1.2"), parse_version("1.2.0"));
  EXPECT_LT(parse_version("1.2.1"), parse_version("1.10"));
  EXPECT_GT(parse_version("2"), parse_version("1.99.99"));
}

TEST(PackageVersion, Constraints) {
  struct Case {
    const char* constraint;
    std::vector<const char*> accepted;
    std::vector<const char*> refused;
  };
  const std::vector<Case> cases = {
      {"~1.2.3", {"1.2.3", "1.2.9"}, {"1.3.0", "1.2.2"}},
      {"~1", {"1"}, {"1.9"}},
      {"^1.2.3", {"1.2.3", "1.9.0"}, {"2.0.0", "1.2.2"}},
      {"^0.2.3", {"0.2.9"}, {"0.3.0"}},
      {"^0", {"0"}, {"0.1"}},
      {">=1.2", {"1.2", "1.2.0", "2"}, {"1.1.9"}},
      {"<1.2", {"1.1"}, {"1.2.0", "1.2"}},
      {"=1.0", {"1.0", "v1.0"}, {"1.0.0"}},
      {">1", {"1.0", "2"}, {"1", "0.9"}},
      {"<=2", {"2", "1.9"}, {"2.0"}},
      {"1.x", {"1.0.0", "1.99", "1"}, {"v1.2", "2.0"}},
      {"1.2.x", {"1.2", "1.2.7"}, {"1.3.0"}},
      {"*.5", {"9.5"}, {"9.6"}},
      {"1.2", {"v1.2", "1.2"}, {"1.2.0"}},
      {"latest", {"anything", "1.0"}, {}},
      {"*", {"x-y-z"}, {}},
      {"", {"1.0"}, {}},
      {" \t\xE3\x80\x80 ", {"1.0"}, {}},
      {"2.x ||", {"1.0", "3"}, {}},
      {"^1.2 || >=2.0 <3.0", {"1.5", "2.9"}, {"3.0", "1.1"}},
      {">=1 <2", {"1.5"}, {"2.0", "0.5"}},
      {">= 1.0", {"1.0"}, {"1.0.0", "1.1"}},  // ">=" alone meets everything, "1.0" is equality
      {"\xC2\xA0^1.0\xC2\xA0", {"1.5"}, {"2.0"}},
  };
  for (const Case& c : cases) {
    for (const char* v : c.accepted) {
      EXPECT_TRUE(version_matches(v, c.constraint)) << v << " in " << c.constraint;
    }
    for (const char* v : c.refused) {
      EXPECT_FALSE(version_matches(v, c.constraint)) << v << " in " << c.constraint;
    }
  }
}

}  // namespace
}  // namespace zl::computer::packages
