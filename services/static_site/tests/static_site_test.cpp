// The static site service driven through its service interface: the state
// that initialisation accepts, and every route with its answers.

#include "services/static_site/static_site.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "protocol/http.hpp"
#include "protocol/service.hpp"

namespace zl::services::static_site {
namespace {

using protocol::HttpRequest;
using protocol::HttpResponse;

constexpr const char* k_page_type = "application/vnd.zephyrlattice.page+json";
constexpr const char* k_json_type = "application/json";

Json parse(std::string_view text) {
  auto value = json::parse(text);
  if (!value) ADD_FAILURE() << "bad test JSON: " << text;
  return value ? *value : Json();
}

protocol::ServiceContext context(std::string actor) {
  protocol::ServiceContext c;
  c.actor = std::move(actor);
  c.service_id = "site";
  c.now = 42;
  c.seed = 7;
  return c;
}

HttpRequest request(std::string method, std::string path, std::string body = "",
                    std::optional<std::string> type = std::nullopt) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = "http://site.test" + path;
  r.body.assign(body.begin(), body.end());
  if (type) r.headers.emplace("Content-Type", *type);
  return r;
}

std::string text_of(const std::vector<uint8_t>& body) {
  return std::string(body.begin(), body.end());
}

const StaticSiteService& service() {
  static const StaticSiteService s;
  return s;
}

// The stored state after initialisation, or "! code: message".
std::string init_outcome(std::string_view initial) {
  const auto state = service().init(parse(initial), context(""));
  if (!state) {
    EXPECT_EQ(state.error().reason, std::nullopt);
    return "! " + state.error().display();
  }
  return json::to_text(*state);
}

TEST(StaticSiteInit, StateChecks) {
  const std::string asset_fault =
      "! invalid: assets need absolute paths, content_type and json or bytes";
  const std::pair<const char*, std::string> cases[] = {
      {"null", R"({"assets":{},"pages":{},"records":{}})"},
      {R"({"readers":"alice","extra":[1],"records":{"a/b":null,"":5}})",
       R"({"assets":{},"extra":[1],"pages":{},"readers":"alice","records":{"":5,"a/b":null}})"},
      {R"({"pages":{"/":{"title":"t"},"/x":{"title":"x","version":1,"elements":[["text","a","b"]]}}})",
       R"({"assets":{},"pages":{"/":{"title":"t"},"/x":{"elements":[["text","a","b"]],"title":"x","version":1}},"records":{}})"},
      {R"({"assets":{"/e":{"content_type":"a/b","bytes":[]},"/n":{"content_type":"","json":null}}})",
       R"({"assets":{"/e":{"bytes":[],"content_type":"a/b"},"/n":{"content_type":"","json":null}},"pages":{},"records":{}})"},
      {R"("site")", "! invalid: static-site state must be an object"},
      {"5", "! invalid: static-site state must be an object"},
      {"true", "! invalid: static-site state must be an object"},
      {"[]", "! invalid: static-site state must be an object"},
      {R"({"pages":null})", "! invalid: pages must be an object"},
      {R"({"pages":{},"records":[]})", "! invalid: records must be an object"},
      {R"({"records":5})", "! invalid: records must be an object"},
      {R"({"assets":"x"})", "! invalid: assets must be an object"},
      {R"({"pages":{"about":{"title":"t"}}})", "! invalid: page paths must be absolute"},
      {R"({"pages":{"":{"title":"t"}}})", "! invalid: page paths must be absolute"},
      {R"({"pages":{"/a":{}}})", "! serialization: missing field `title`"},
      {R"({"pages":{"/a":{"title":"t","version":2}}})",
       "! invalid: unsupported native page version"},
      {R"({"pages":{"/a":{"title":"t","elements":[{"kind":"card","id":"c","children":[5]}]}}})",
       "! serialization: invalid type: integer `5`, expected internally tagged enum PageElement"},
      // Pages are checked before assets.
      {R"({"pages":{"/a":{"title":"t"},"/b":{}},"assets":{"x":{}}})",
       "! serialization: missing field `title`"},
      {R"({"assets":{"x":{"content_type":"a","json":1}}})", asset_fault},
      {R"({"assets":{"/x":{}}})", asset_fault},
      {R"({"assets":{"/x":"text"}})", asset_fault},
      {R"({"assets":{"/x":{"json":1}}})", asset_fault},
      {R"({"assets":{"/x":{"content_type":5,"json":1}}})", asset_fault},
      {R"({"assets":{"/x":{"content_type":"a"}}})", asset_fault},
      {R"({"assets":{"/x":{"content_type":"a","bytes":[1,256]}}})",
       "! serialization: invalid value: integer `256`, expected u8"},
      {R"({"assets":{"/x":{"content_type":"a","bytes":[-1]}}})",
       "! serialization: invalid value: integer `-1`, expected u8"},
      {R"({"assets":{"/x":{"content_type":"a","bytes":[1.5]}}})",
       "! serialization: invalid type: floating point `1.5`, expected u8"},
      {R"({"assets":{"/x":{"content_type":"a","bytes":[true]}}})",
       "! serialization: invalid type: boolean `true`, expected u8"},
      // The bytes are checked even when json is there as well.
      {R"({"assets":{"/x":{"content_type":"a","bytes":"abc","json":1}}})",
       "! serialization: invalid type: string \"abc\", expected a sequence"},
  };
  for (const auto& [initial, expected] : cases)
    EXPECT_EQ(init_outcome(initial), expected) << initial;
}

constexpr const char* k_site = R"({
  "pages": {
    "/about": {"title": "About", "author": "me", "elements": [["text", "t", "hi"]]},
    "/records": {"title": "never served"},
    "/both": {"title": "the page"}
  },
  "assets": {
    "/both": {"content_type": "text/plain", "bytes": [104, 105]},
    "/data.json": {"content_type": "application/json", "json": {"b": 1, "a": [true, "x"]}},
    "/mixed": {"content_type": "x/y", "bytes": [0, 255], "json": "ignored"}
  },
  "records": {"b": 1, "a": true, "s": "text", "o": {"z": null, "y": 1.5}},
  "writers": ["alice"]
})";

Json site(std::string_view text = k_site) {
  auto state = service().init(parse(text), context(""));
  EXPECT_TRUE(state) << state.error().display();
  return state ? *state : Json();
}

struct Exchange {
  const char* actor;
  const char* method;
  const char* path;
  uint16_t status;
  const char* type;  // the one content-type header
  std::string body;
};

void expect_answers(const Json& state, const std::vector<Exchange>& exchanges) {
  for (const auto& e : exchanges) {
    Json copy = state;
    const auto reply =
        service().handle_with_effects(copy, context(e.actor), request(e.method, e.path));
    const std::string what = std::string(e.actor) + " " + e.method + " " + e.path;
    ASSERT_TRUE(reply) << what << ": " << reply.error().display();
    EXPECT_TRUE(reply->effects.empty()) << what;
    EXPECT_EQ(reply->response.status, e.status) << what;
    EXPECT_EQ(reply->response.headers,
              (std::map<std::string, std::string>{{"content-type", e.type}}))
        << what;
    EXPECT_EQ(text_of(reply->response.body), e.body) << what;
    EXPECT_EQ(copy, state) << what << " changed the state";
  }
}

std::string error_body(std::string_view message) {
  return R"({"error":")" + std::string(message) + R"("})";
}

TEST(StaticSiteRequests, ReadsAndRefusals) {
  const std::string records_page =
      R"({"version":1,"title":"Records","elements":[)"
      R"({"kind":"heading","id":"records","text":"Shared records","level":1},)"
      R"({"kind":"text","id":"record-a","text":"a: true"},{"kind":"text","id":"record-b","text":"b: 1"},)"
      R"({"kind":"text","id":"record-o","text":"o: {\"y\":1.5,\"z\":null}"},)"
      R"({"kind":"text","id":"record-s","text":"s: \"text\""}]})";
  const std::string not_found = error_body("page not found");
  const std::string no_record = error_body("record not found");
  const std::string not_allowed = error_body("method not allowed");
  const std::string write_denied = error_body("site write denied");
  expect_answers(
      site(),
      {
          // Served from the stored document: defaults filled in, unknown keys dropped.
          {"bob", "GET", "/about", 200, k_page_type,
           R"({"version":1,"title":"About","elements":[{"kind":"text","id":"t","text":"hi"}]})"},
          {"bob", "GET", "/about?x=1#top", 200, k_page_type,
           R"({"version":1,"title":"About","elements":[{"kind":"text","id":"t","text":"hi"}]})"},
          {"bob", "GET", "/records", 200, k_page_type, records_page},
          {"bob", "GET", "/both", 200, "text/plain", "hi"},
          {"bob", "GET", "/data.json", 200, k_json_type, R"({"a":[true,"x"],"b":1})"},
          {"bob", "GET", "/mixed", 200, "x/y", std::string("\0\xff", 2)},
          {"bob", "GET", "/", 404, k_json_type, not_found},
          {"bob", "GET", "/about/", 404, k_json_type, not_found},
          {"bob", "GET", "/abou%74", 404, k_json_type, not_found},
          {"bob", "GET", "/api/records?x=1", 200, k_json_type,
           R"({"a":true,"b":1,"o":{"y":1.5,"z":null},"s":"text"})"},
          {"bob", "GET", "/api/records/s", 200, k_json_type, R"("text")"},
          {"bob", "GET", "/api/records/zz", 404, k_json_type, no_record},
          {"bob", "GET", "/api/records/a/b", 404, k_json_type, no_record},
          {"bob", "GET", "/api/records/", 404, k_json_type, no_record},
          {"bob", "PUT", "/api/records/", 404, k_json_type, no_record},
          {"bob", "POST", "/api/records", 405, k_json_type, not_allowed},
          {"bob", "PUT", "/about", 405, k_json_type, not_allowed},
          {"bob", "PUT", "/api/records/a", 403, k_json_type, write_denied},
          {"bob", "DELETE", "/api/records/a", 403, k_json_type, write_denied},
          {"bob", "PATCH", "/api/records/a", 403, k_json_type, write_denied},
          {"alice", "PATCH", "/api/records/a", 405, k_json_type, not_allowed},
          // Methods are compared exactly: "get" is no GET.
          {"alice", "get", "/records", 405, k_json_type, not_allowed},
          {"alice", "get", "/about", 405, k_json_type, not_allowed},
          {"alice", "get", "/both", 405, k_json_type, not_allowed},
          {"alice", "get", "/api/records", 405, k_json_type, not_allowed},
          {"alice", "get", "/api/records/a", 405, k_json_type, not_allowed},
          {"bob", "get", "/api/records/a", 403, k_json_type, write_denied},
          {"alice", "DELETE", "/api/records/zz", 404, k_json_type, no_record},
      });
  expect_answers(
      site(R"({"records":{}})"),
      {{"x", "GET", "/records", 200, k_page_type,
        R"({"version":1,"title":"Records","elements":[{"kind":"heading","id":"records","text":"Shared records","level":1}]})"}});
}

TEST(StaticSiteRequests, ReadersList) {
  const std::string denied = error_body("site read denied");
  const std::string page = R"({"version":1,"title":"t","elements":[]})";
  struct Row {
    const char* readers;  // the members after "readers":
    const char* actor;
    bool admitted;
  };
  const Row rows[] = {
      {R"(["alice"])", "alice", true},  {R"(["alice"])", "bob", false},
      {R"([])", "bob", true},           {R"("alice")", "bob", true},
      {R"({"alice":1})", "bob", true},  {R"([5,"alice"])", "alice", true},
      {R"([5,"alice"])", "bob", false}, {R"(["*"])", "bob", false},
      {R"(["*"])", "*", true},          {R"(["Alice"])", "alice", false},
      {R"([null])", "", false},
  };
  for (const auto& row : rows) {
    const Json state =
        site(std::string(R"({"pages":{"/":{"title":"t"}},"writers":["bob"],"readers":)") +
             row.readers + "}");
    const char* status_type = row.admitted ? k_page_type : k_json_type;
    SCOPED_TRACE(row.readers);
    // Writes are refused as well, even for a listed writer.
    expect_answers(state, {{row.actor, "GET", "/", uint16_t(row.admitted ? 200 : 403), status_type,
                            row.admitted ? page : denied}});
    if (!row.admitted)
      expect_answers(state, {{row.actor, "PUT", "/api/records/a", 403, k_json_type, denied},
                             {row.actor, "GET", "/nothing", 403, k_json_type, denied}});
  }
  // No readers list at all: everyone.
  expect_answers(site(R"({"pages":{"/":{"title":"t"}}})"),
                 {{"bob", "GET", "/", 200, k_page_type, page}});
}

TEST(StaticSiteRequests, RecordWrites) {
  Json state = site();
  const Json pages = state["pages"];
  const Json assets = state["assets"];
  struct Step {
    const char* method;
    const char* path;
    std::string body;
    std::optional<std::string> type;
    uint16_t status;
    const char* answer_type;
    std::string answer;
  };
  const Step steps[] = {
      {"PUT", "/api/records/n", R"({"n":1})", std::nullopt, 201, k_json_type, R"({"n":1})"},
      {"PUT", "/api/records/n", R"({"n":2})", k_json_type, 200, k_json_type, R"({"n":2})"},
      {"GET", "/api/records/n", "", std::nullopt, 200, k_json_type, R"({"n":2})"},
      {"DELETE", "/api/records/n", "", std::nullopt, 204, "text/plain; charset=utf-8", ""},
      {"DELETE", "/api/records/n", "", std::nullopt, 404, k_json_type,
       error_body("record not found")},
      {"POST", "/api/records/p", "[1, 2]", std::nullopt, 201, k_json_type, "[1,2]"},
      {"POST", "/api/records/p", "null", std::nullopt, 200, k_json_type, "null"},
      {"PUT", "/api/records/e", "", std::nullopt, 201, k_json_type, "{}"},
      {"PUT", "/api/records/f", "a=1&b=2", "application/x-www-form-urlencoded", 201, k_json_type,
       R"({"a":"1","b":"2"})"},
      {"PUT", "/api/records/k", R"({"b":1,"a":2})", std::nullopt, 201, k_json_type,
       R"({"a":2,"b":1})"},
      {"PUT", "/api/records/bad", "{not json", std::nullopt, 400, k_json_type,
       error_body("malformed request body")},
      {"PUT", "/api/records/bad", "{} {}", k_json_type, 400, k_json_type,
       error_body("malformed request body")},
  };
  for (const auto& s : steps) {
    const std::string what = std::string(s.method) + " " + s.path + " " + s.body;
    const Json before = state;
    auto reply = service().handle_with_effects(state, context("alice"),
                                               request(s.method, s.path, s.body, s.type));
    ASSERT_TRUE(reply) << what << ": " << reply.error().display();
    EXPECT_TRUE(reply->effects.empty());
    EXPECT_EQ(reply->response.status, s.status) << what;
    EXPECT_EQ(reply->response.headers,
              (std::map<std::string, std::string>{{"content-type", s.answer_type}}))
        << what;
    EXPECT_EQ(text_of(reply->response.body), s.answer) << what;
    if (s.status >= 400) {
      EXPECT_EQ(state, before) << what;
    }
  }
  // Only the written records changed; the listing shows them in key order.
  EXPECT_EQ(state["pages"], pages);
  EXPECT_EQ(state["assets"], assets);
  EXPECT_EQ(
      json::to_text(state["records"]),
      R"({"a":true,"b":1,"e":{},"f":{"a":"1","b":"2"},"k":{"a":2,"b":1},"o":{"y":1.5,"z":null},"p":null,"s":"text"})");
}

TEST(StaticSiteRequests, BrokenStoredDataFailsTheCall) {
  const auto failure = [](Json state, const char* actor, const char* method, const char* path) {
    const auto reply = service().handle(state, context(actor), request(method, path));
    return reply ? "status " + std::to_string(reply->status) : reply.error().display();
  };
  Json no_records = site();
  no_records["records"] = 5;
  EXPECT_EQ(failure(no_records, "alice", "GET", "/api/records/a"),
            "invalid: site records must be an object");
  EXPECT_EQ(failure(no_records, "alice", "PUT", "/api/records/a"),
            "invalid: site records must be an object");
  // The checks that come first still answer.
  EXPECT_EQ(failure(no_records, "bob", "PUT", "/api/records/a"), "status 403");
  EXPECT_EQ(failure(no_records, "bob", "GET", "/api/records/"), "status 404");
  EXPECT_EQ(failure(no_records, "bob", "GET", "/api/records"), "status 200");
  no_records.erase("records");
  EXPECT_EQ(failure(no_records, "alice", "GET", "/api/records/a"),
            "invalid: site records must be an object");

  Json broken = site();
  broken["pages"]["/bad"] = parse(R"({"title":"t","elements":[["text","a"]]})");
  EXPECT_EQ(
      failure(broken, "bob", "GET", "/bad"),
      "serialization: invalid length 1, expected struct variant PageElement::Text with 2 elements");
  broken["assets"]["/bad"] = parse(R"({"content_type":"a","bytes":[300]})");
  EXPECT_EQ(failure(broken, "bob", "GET", "/bad"),
            "serialization: invalid value: integer `300`, expected u8");

  // Assets that initialisation would refuse still get an answer of their own.
  Json odd = site();
  odd["assets"]["/untyped"] = parse(R"({"json":[1]})");
  odd["assets"]["/empty"] = parse(R"({})");
  expect_answers(odd, {{"bob", "GET", "/untyped", 200, "application/octet-stream", "[1]"},
                       {"bob", "GET", "/empty", 200, "application/octet-stream", "null"}});
}

TEST(StaticSiteService, InterfaceAndRegistration) {
  EXPECT_EQ(service().kind(), "static-site");
  EXPECT_EQ(service().version(), 1u);
  protocol::ServiceRegistry registry;
  ASSERT_TRUE(register_service(registry));
  const auto found = registry::service(registry, "static-site");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->kind(), "static-site");
  const auto again = register_service(registry);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "invalid: empty or duplicate service kind static-site");
  // No timers of its own: a callback changes nothing.
  Json state = site();
  const Json before = state;
  const auto effects =
      service().on_timer(state, context("x"), "t", protocol::effect_result::Timer{Json(nullptr)});
  ASSERT_TRUE(effects);
  EXPECT_TRUE(effects->empty());
  EXPECT_EQ(state, before);
}

}  // namespace
}  // namespace zl::services::static_site
