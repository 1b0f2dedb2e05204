#include "network/request_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::network {
namespace {

TEST(RequestUrl, Parts) {
  struct Case {
    const char* url;
    std::string want;  // "scheme|user|password|host|port" or "error: text"
  };
  const std::vector<Case> cases = {
      {"http://shop.test/a?b#c", "http|||shop.test|-"},
      {"  HTTPS://Shop.TEST:8443\\x", "https|||shop.test|8443"},
      {"http:shop.test", "http|||shop.test|-"},
      {"http://u:p@a@shop.test:/", "http|u|p@a|shop.test|-"},
      {"http://:pw@shop.test", "http||pw|shop.test|-"},
      {"http://[FD00::1]:80/", "http|||[fd00::1]|80"},
      {"http://sh\top.test/", "http|||shop.test|-"},
      {"http://shop.test:0080", "http|||shop.test|80"},
      {"ftp://files.test/x", "ftp|||files.test|-"},
      {"mailto:someone@shop.test", "mailto||||-"},
      {"http://", "http||||-"},
      {"/relative", "error: relative URL without a base"},
      {"1http://x", "error: relative URL without a base"},
      {"http://shop.test:8x/", "error: invalid port number"},
      {"http://shop.test:65536/", "error: invalid port number"},
      {"http://[fd00::1/", "error: invalid IPv6 address"},
      {"http://[not-v6]/", "error: invalid IPv6 address"},
      {"http://[::1]x/", "error: invalid IPv6 address"},
      {"http://sh op.test/", "error: invalid host character"},
      {"http://shop|test/", "error: invalid host character"},
  };
  for (const Case& c : cases) {
    const auto url = read_request_url(c.url);
    const std::string got = url ? url->scheme + "|" + url->username + "|" + url->password + "|" +
                                      url->host + "|" +
                                      (url->port ? std::to_string(*url->port) : "-")
                                : "error: " + url.error();
    EXPECT_EQ(got, c.want) << c.url;
  }
}

}  // namespace
}  // namespace zl::network
