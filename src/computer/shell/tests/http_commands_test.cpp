#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::plain;

constexpr std::string_view k_url = "http://site.test/";

protocol::HttpResponse page(uint16_t status, std::string_view body) {
  protocol::HttpResponse r;
  r.status = status;
  r.body.assign(body.begin(), body.end());
  return r;
}

struct Http : testing::Shell {
  Http() {
    host.pages[std::string(k_url)] = page(200, "hello\n");
    host.pages["http://site.test/missing"] = page(404, "no such page\n");
  }
};

TEST(Curl, BuildsTheRequestFromItsOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string method;
    std::string body;
    std::map<std::string, std::string> headers;
  };
  const std::string u(k_url);
  const std::vector<Case> cases = {
      {{"curl", u}, "GET", "", {}},
      {{"curl", "-d", "a=1", u}, "POST", "a=1", {}},
      {{"curl", "-X", "PUT", "-d", "a=1", u}, "PUT", "a=1", {}},
      {{"curl", "-X", "GET", "--data-raw", "a=1", u}, "POST", "a=1", {}},
      {{"curl", "--data", "a=1", "--request", "GET", u}, "GET", "a=1", {}},
      {{"curl", "-d", "a", "-d", "b", u}, "POST", "b", {}},
      {{"curl", "-X", "get", "-d", "a", u}, "get", "a", {}},
      {{"curl", "-d", "-X", u}, "POST", "-X", {}},  // a value is taken whatever it looks like
      {{"curl", "-H", "Accept: text/plain", "--header", " accept :x ", u},
       "GET",
       "",
       {{"accept", "x"}}},
      {{"curl", "-H", "X-A:", "-s", "-S", "--silent", "--show-error", u}, "GET", "", {{"x-a", ""}}},
      {{"wget", "-H", "Content-Type: a:b", u}, "GET", "", {{"content-type", "a:b"}}},
      {{"curl", "http://other/", u}, "GET", "", {}},  // the last URL wins
  };
  for (const Case& c : cases) {
    Http sh;
    EXPECT_EQ(sh.dispatch(c.args), plain("hello\n")) << c.args[1];
    ASSERT_EQ(sh.host.sent.size(), 1u);
    const protocol::HttpRequest& sent = sh.host.sent[0];
    EXPECT_EQ(sent.url, u);
    EXPECT_EQ(sent.method, c.method) << c.args[1];
    EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), c.body) << c.args[1];
    EXPECT_EQ(sent.headers, c.headers) << c.args[1];
  }
}

TEST(Curl, OptionAndValueErrors) {
  const std::string u(k_url);
  const std::string usage = "\nUsage: curl [OPTION]... [FILE]...";
  Http sh;
  EXPECT_EQ(sh.dispatch({"curl", "-H", "NoColon", u}), failed(1, "invalid header"));
  EXPECT_EQ(sh.dispatch({"curl", u, "-o"}), failed(1, "missing output path"));
  EXPECT_EQ(sh.dispatch({"curl", u, "-X"}), failed(1, "missing method"));
  EXPECT_EQ(sh.dispatch({"curl", u, "--data"}), failed(1, "missing data"));
  EXPECT_EQ(sh.dispatch({"curl", u, "-H"}), failed(1, "missing header"));
  EXPECT_EQ(sh.dispatch({"curl", "-s"}), failed(1, "missing URL"));
  EXPECT_EQ(sh.dispatch({"curl", "--data=a", u}),
            failed(2, "curl: unrecognized option '--data=a'" + usage));
  EXPECT_EQ(sh.dispatch({"curl", "-L", u}), failed(2, "curl: invalid option -- 'L'" + usage));
  EXPECT_EQ(sh.dispatch({"WGET", "-O", "file", u}),
            failed(2, "wget: invalid option -- 'O'\nUsage: wget [OPTION]... [FILE]..."));
  EXPECT_EQ(sh.dispatch({"curl", "-é", u}), failed(2, "curl: invalid option -- 'é'" + usage));
  EXPECT_TRUE(sh.host.sent.empty());
  // "-" and the empty text are addresses, not options.
  EXPECT_EQ(sh.dispatch({"curl", "-"}), failed(1, "not_found: no route"));
  EXPECT_EQ(sh.dispatch({"curl", ""}), failed(1, "not_found: no route"));
  ASSERT_EQ(sh.host.sent.size(), 2u);
  EXPECT_EQ(sh.host.sent[0].url, "-");
  EXPECT_EQ(sh.host.sent[1].url, "");
}

TEST(Curl, FailModeAndErrorPages) {
  Http sh;
  const std::string missing = "http://site.test/missing";
  EXPECT_EQ(sh.dispatch({"curl", missing}), plain("no such page\n"));
  EXPECT_EQ(sh.dispatch({"curl", "--fail", missing, "-o", "out"}), failed(1, "HTTP 404"));
  EXPECT_EQ(sh.file("/home/alice/out"), "<missing>");
  // -f counts even where it is the value of another option.
  EXPECT_EQ(sh.dispatch({"curl", "-H", "-f", missing}), failed(1, "invalid header"));
  EXPECT_EQ(sh.dispatch({"curl", "-d", "-f", missing}), failed(1, "HTTP 404"));
  EXPECT_EQ(sh.dispatch({"curl", "-f", std::string(k_url)}), plain("hello\n"));
}

TEST(Curl, OutputFilesAndBodiesAsText) {
  Http sh;
  sh.host.pages["http://site.test/bin"] = page(200,
                                               "a\xff"
                                               "b");
  EXPECT_EQ(sh.dispatch({"curl", "http://site.test/bin"}), plain("a\xEF\xBF\xBD"
                                                                 "b"));
  EXPECT_EQ(sh.dispatch({"curl", "-o", "../alice/bin.dat", "http://site.test/bin"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/bin.dat"),
            "a\xff"
            "b");  // bytes kept as sent
  const auto meta = sh.machine.vfs.metadata("/home/alice/bin.dat", false);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->owner, "alice");

  // Written as the machine's user: a folder the user may not write refuses.
  ASSERT_TRUE(sh.machine.vfs.put_dir_all("/root", "root", 0));
  EXPECT_EQ(sh.dispatch({"curl", "-o", "/root/x", std::string(k_url)}),
            failed(1, "permission denied: /root"));
  EXPECT_EQ(sh.file("/root/x"), "<missing>");
  EXPECT_EQ(sh.dispatch({"curl", "-o", "/nowhere/x", std::string(k_url)}),
            failed(1, "not found: nowhere"));
}

}  // namespace
}  // namespace zl::shell
