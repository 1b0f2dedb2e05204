#include "services/common/request_readers.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"

namespace zl::services::common {

using namespace zl::protocol;
namespace {

HttpRequest to(std::string url) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  return r;
}

HttpRequest post(std::string body, std::optional<std::string> type) {
  HttpRequest r = to("http://x.test/p");
  r.method = "POST";
  r.body.assign(body.begin(), body.end());
  if (type) r.headers.emplace("Content-Type", *type);
  return r;
}

TEST(RequestPath, SerialisedOrRawBeforeQuery) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://x.test", "/"},
      {"http://x.test/a/b?", "/a/b"},
      {"https://x.test/a b/%7e?q#f", "/a%20b/%7e"},
      {"http://x.test/a/./b/../c", "/a/c"},
      {"http://x.test/a/%2e%2E/c", "/c"},
      {"HTTP://X.TEST:80/\xc3\xa9", "/%C3%A9"},
      {"http://x.test\\a\\b", "/a/b"},
      {"/relative/path?x=1", "/relative/path"},
      {"no url at all", "no url at all"},
      {"http://[::1]:8080/v6", "/v6"},
      {"http:///host/p", "/p"},
      {"http://?x=1", "http://"},  // no host: not a web address
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(request_path(to(url)), path) << url;
}

TEST(QueryParam, FirstPairDecoded) {
  const HttpRequest r = to("http://x.test/s?a=1&a=2&m=hello+world%21&e=&bare&%C3%A9=%ZZ#a=9");
  EXPECT_EQ(query_param(r, "a"), "1");
  EXPECT_EQ(query_param(r, "m"), "hello world!");
  EXPECT_EQ(query_param(r, "e"), "");
  EXPECT_EQ(query_param(r, "bare"), "");
  EXPECT_EQ(query_param(r, "\xc3\xa9"), "%ZZ");
  EXPECT_EQ(query_param(r, "A"), std::nullopt);
  EXPECT_EQ(query_param(to("http://x.test/s#a=1"), "a"), std::nullopt);
  EXPECT_EQ(query_param(to("/s?a=1"), "a"), std::nullopt);  // does not parse
  EXPECT_EQ(query_param(to("http://x.test/?v=%FF"), "v"), "\xef\xbf\xbd");
}

TEST(ParseBody, FormsJsonAndFaults) {
  EXPECT_EQ(*parse_body(to("http://x.test/")), Json::object());
  const auto form =
      parse_body(post("a=1&b=x+y&a=2&x", "application/x-www-form-urlencoded; charset=utf-8"));
  ASSERT_TRUE(form);
  EXPECT_EQ(*form, (Json{{"a", "2"}, {"b", "x y"}, {"x", ""}}));

  const auto json = parse_body(post(" {\"a\": [1]}\r\n", std::nullopt));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, (Json{{"a", Json::array({1})}}));
  EXPECT_EQ(*parse_body(post("[1,2]", "application/json")), Json::array({1, 2}));
  EXPECT_EQ(*parse_body(post("7", std::nullopt)), Json(7u));

  const auto trailing = parse_body(post("{} x", std::nullopt));
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error(),
            SimError::make(ErrorCode::serialization, "trailing characters at line 1 column 4"));
  // The form type is matched byte for byte; anything else is read as JSON.
  const auto shouted = parse_body(post("a=1", "APPLICATION/X-WWW-FORM-URLENCODED"));
  ASSERT_FALSE(shouted);
  EXPECT_EQ(shouted.error().code, ErrorCode::serialization);
}

}  // namespace
}  // namespace zl::services::common
