#include "protocol/address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zl::protocol {
namespace {

TEST(IpAddress, AcceptedAndRefusedTexts) {
  const struct {
    const char* text;
    bool v4;
    bool v6;
  } cases[] = {
      {"0.0.0.0", true, false},
      {"10.0.0.2", true, false},
      {"255.255.255.255", true, false},
      {"256.0.0.1", false, false},
      {"01.2.3.4", false, false},
      {"1.2.3", false, false},
      {"1.2.3.4.", false, false},
      {"1.2.3.4.5", false, false},
      {" 1.2.3.4", false, false},
      {"1.2.3.-4", false, false},
      {"", false, false},
      {"::", false, true},
      {"::1", false, true},
      {"fd00::1", false, true},
      {"FD00:0:0:0:0:0:0:1", false, true},
      {"1:2:3:4:5:6:7:8", false, true},
      {"1:2:3:4:5:6:7::", false, true},
      {"::2:3:4:5:6:7:8", false, true},
      {"1:2:3:4:5:6:7:8:9", false, false},
      {"1:2:3:4:5:6:7::8", false, false},
      {"1::2::3", false, false},
      {":1::", false, false},
      {"1:::2", false, false},
      {"12345::", false, false},
      {"g::", false, false},
      {"1:2:3:4:5:6:7", false, false},
      {"::ffff:1.2.3.4", false, true},
      {"1:2:3:4:5:6:1.2.3.4", false, true},
      {"1:2:3:4:5:6:7:1.2.3.4", false, false},
      {"1.2.3.4::", false, false},
      {"::1.2.3.4:1", false, false},
      {"[::1]", false, false},
      {"fe80::1%eth0", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_ipv4(c.text).has_value(), c.v4) << c.text;
    EXPECT_EQ(parse_ipv6(c.text).has_value(), c.v6) << c.text;
    EXPECT_EQ(is_ip_address(c.text), c.v4 || c.v6) << c.text;
  }
}

TEST(IpAddress, SpellingsOfOneAddressCompareEqual) {
  EXPECT_EQ(parse_ip("::1"), parse_ip("0:0:0:0:0:0:0:1"));
  EXPECT_EQ(parse_ip("fd00::a"), parse_ip("FD00:0::000A"));
  EXPECT_EQ(parse_ip("::ffff:1.2.3.4"), parse_ip("::ffff:102:304"));
  EXPECT_NE(parse_ip("1.2.3.4"), parse_ip("::ffff:1.2.3.4"));
  EXPECT_NE(parse_ip("::1"), parse_ip("::2"));
}

TEST(HostName, Labels) {
  const std::string label63(63, 'a');
  const std::string long_name =
      label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  ASSERT_EQ(long_name.size(), 253u);
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"mail.test", true},
      {"mail.test.", true},
      {"A-1.b2", true},
      {"localhost", true},
      {label63, true},
      {label63 + "a", false},
      {long_name, true},
      {long_name + ".", true},
      {long_name + "c", false},
      {"", false},
      {".", false},
      {"a..b", false},
      {"mail.test..", false},
      {"-a.test", false},
      {"a-.test", false},
      {"a_b.test", false},
      {"caf\xc3\xa9.test", false},
      {"a b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_host_name(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace zl::protocol
