#include "protocol/web_url.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace zl::protocol {
namespace {

TEST(WebUrl, Parts) {
  const auto url = parse_web_url("  HTTPS://u:p%41@Example.COM:443/a?x='#y z\t ");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p%41");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, std::nullopt);
  EXPECT_EQ(url->path, "/a");
  EXPECT_EQ(url->query, "x=%27");
  EXPECT_EQ(url->fragment, "y%20z");

  const std::pair<const char*, const char*> hosts[] = {
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://3232235777/", "192.168.1.1"},
      {"http://[0:0:0:0:0:ffff:1.2.3.4]/", "[::ffff:102:304]"},
      {"http://[2001:db8:0:0:1:0:0:1]/", "[2001:db8::1:0:0:1]"},
      {"http://b\xc3\xbc"
       "cher.test/",
       "xn--bcher-kva.test"},
      {"http://x%2Etest/", "x.test"},
  };
  for (const auto& [text, host] : hosts) {
    const auto u = parse_web_url(text);
    ASSERT_TRUE(u) << text;
    EXPECT_EQ(u->host, host) << text;
  }
  EXPECT_EQ(parse_web_url("http://x.test:8080/")->port, 8080);
  EXPECT_EQ(parse_web_url("mailto:a@b")->path, "a@b");

  for (const char* bad : {"", "x.test/a", "1http://x", "http://", "http://a b/", "http://x:99999/",
                          "http://x:8o/", "http://1.2.3.256/", "http://[::1/", "http://u@/",
                          "http://a<b/", "http://[1:2:3:4:5:6:7:8:9]/"})
    EXPECT_FALSE(parse_web_url(bad)) << bad;
}

}  // namespace
}  // namespace zl::protocol
