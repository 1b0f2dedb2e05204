#include "protocol/service.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "protocol/serialization.hpp"

namespace zl::protocol {
namespace {

// Counts requests in its state; answers 201 with the count.
class Counter : public Service {
 public:
  explicit Counter(std::string kind, uint32_t version = 1)
      : kind_(std::move(kind)), version_(version) {}
  std::string_view kind() const override { return kind_; }
  uint32_t version() const override { return version_; }
  Result<Json> init(Json initial_state, const ServiceContext&) const override {
    if (!initial_state.is_null()) return initial_state;
    return Json{{"count", 0}};
  }
  Result<HttpResponse> handle(Json& state, const ServiceContext& context,
                              const HttpRequest& request) const override {
    if (request.method == "DELETE") return fail(ErrorCode::forbidden, "no");
    state["count"] = state["count"].get<uint64_t>() + 1;
    state["last"] = context.actor;
    return HttpResponse{201, {}, {'o', 'k'}};
  }

 private:
  std::string kind_;
  uint32_t version_;
};

class Module : public ApplicationModule {
 public:
  std::string_view kind() const override { return "notes"; }
  uint32_t version() const override { return 3; }
};

TEST(Service, DefaultsAnswerThroughHandleWithoutEffects) {
  const Counter counter("counter");
  EXPECT_EQ(counter.version(), 1u);
  const ServiceContext context{"agent", "laptop", "c1", 5, 9};
  Json state = *counter.init(Json(), context);
  const auto reply =
      counter.handle_with_effects(state, context, HttpRequest{"GET", "http://c/", {}, {}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->response.status, 201);
  EXPECT_TRUE(reply->effects.empty());
  EXPECT_EQ(state["count"], 1);
  EXPECT_EQ(state["last"], "agent");

  const auto refused =
      counter.handle_with_effects(state, context, HttpRequest{"DELETE", "http://c/", {}, {}});
  EXPECT_EQ(refused.error(), SimError::make(ErrorCode::forbidden, "no"));

  const Json before = state;
  const auto timer = counter.on_timer(state, context, "t", effect_result::Timer{Json{1, 2}});
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->empty());
  EXPECT_EQ(state, before);
}

// Only a successful change is announced, whatever the letter case of its
// method; the event carries the method as sent.
TEST(Service, AnnouncesSuccessfulMutations) {
  struct Case {
    const char* method;
    uint16_t status;
    bool announced;
  };
  const Case cases[] = {
      {"POST", 201, true},   {"post", 200, true},  {"Put", 299, true},    {"PATCH", 204, true},
      {"DELETE", 200, true}, {"POST", 404, false}, {"POST", 300, false},  {"PUT", 199, false},
      {"GET", 200, false},   {"HEAD", 200, false}, {"POSTS", 200, false},
  };
  const ServiceContext context{"agent", "laptop", "m1", 42, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    const HttpRequest request{c.method, "http://mail.test/api/x?y=1", {}, {}};
    const HttpResponse response{c.status, {{"x", "y"}}, {'b'}};
    const ServiceReply reply = announce_mutation("mail", context, request, "/api/x", response);
    EXPECT_EQ(reply.response, response);
    if (!c.announced) {
      EXPECT_TRUE(reply.effects.empty());
      continue;
    }
    ASSERT_EQ(reply.effects.size(), 1u);
    const auto* emit = std::get_if<effect::Emit>(&reply.effects[0]);
    ASSERT_NE(emit, nullptr);
    EXPECT_EQ(emit->name, "mail.mutated");
    EXPECT_EQ(json::to_text(emit->data), R"({"actor":"agent","method":")" + std::string(c.method) +
                                             R"(","path":"/api/x","tick":42})");
  }
}

// A kind without behaviour of its own keeps its state as given, changes
// nothing and knows no route.
TEST(Service, BareServiceKeepsItsStateAndKnowsNoRoute) {
  class Bare final : public BareService {
    std::string_view kind() const override { return "bare"; }
  } bare;
  const ServiceContext context{"agent", "laptop", "b1", 5, 9};
  for (const Json& initial : {Json(), Json{{"a", 1}}, Json::array({1, "x"})}) {
    Json state = *bare.init(initial, context);
    EXPECT_EQ(state, initial);
    for (const char* method : {"GET", "POST"}) {
      const auto reply = bare.handle_with_effects(state, context,
                                                  HttpRequest{method, "http://b.test/", {}, {'x'}});
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->response.status, 404);
      EXPECT_EQ(reply->response.headers,
                (std::map<std::string, std::string>{{"content-type", "application/json"}}));
      EXPECT_EQ(std::string(reply->response.body.begin(), reply->response.body.end()),
                R"({"error":"route not found"})");
      EXPECT_TRUE(reply->effects.empty());
      EXPECT_EQ(state, initial);
    }
  }
}

TEST(Registry, RegisterLookUpAndVersions) {
  ServiceRegistry registry;
  ASSERT_TRUE(registry::register_service(registry, std::make_shared<Counter>("mail")));
  ASSERT_TRUE(registry::register_service(registry, std::make_shared<Counter>("bank", 4)));

  const auto duplicate = registry::register_service(registry, std::make_shared<Counter>("mail", 9));
  EXPECT_EQ(duplicate.error(),
            SimError::make(ErrorCode::invalid, "empty or duplicate service kind mail"));
  const auto empty = registry::register_service(registry, std::make_shared<Counter>(""));
  EXPECT_EQ(empty.error(), SimError::make(ErrorCode::invalid, "empty or duplicate service kind "));
  EXPECT_EQ(registry.services.size(), 2u);
  EXPECT_EQ((*registry::service(registry, "mail"))->version(), 1u);

  const auto unknown = registry::service(registry, "Mail");
  EXPECT_EQ(unknown.error(),
            SimError::make(ErrorCode::unknown_service, "unregistered service Mail"));
  EXPECT_EQ(registry::application(registry, "notes").error(),
            SimError::make(ErrorCode::unknown_application, "unregistered application notes"));

  registry.applications.emplace("notes", std::make_shared<Module>());
  EXPECT_EQ((*registry::application(registry, "notes"))->version(), 3u);
  const std::map<std::string, uint32_t> versions{
      {"app:notes", 3}, {"service:bank", 4}, {"service:mail", 1}};
  EXPECT_EQ(registry::module_versions(registry), versions);
}

TEST(HttpValues, KeysBodiesAndExchangeTags) {
  const HttpRequest request{
      "POST", "https://a.test/x", {{"content-type", "a"}, {"Location", "b"}}, {0, 255}};
  EXPECT_EQ(
      json::to_text(request_to_value(request)),
      R"({"body":[0,255],"headers":{"Location":"b","content-type":"a"},"method":"POST","url":"https://a.test/x"})");
  const HttpExchange ok = HttpResponse{404, {}, {}};
  EXPECT_EQ(json::to_text(exchange_to_value(ok)),
            R"({"Ok":{"body":[],"headers":{},"status":404}})");
  const HttpExchange err =
      std::unexpected(SimError::with_reason(ErrorCode::denied, "no", "policy"));
  EXPECT_EQ(json::to_text(exchange_to_value(err)),
            R"({"Err":{"code":"denied","message":"no","reason":"policy"}})");
  EXPECT_EQ(json::to_text(error_to_value(SimError::make(ErrorCode::invalid, "b"))),
            R"({"code":"invalid","message":"b"})");
  EXPECT_EQ(json::to_text(effect_result_to_value(effect_result::Http{ok})),
            R"({"kind":"http","result":{"Ok":{"body":[],"headers":{},"status":404}}})");
  EXPECT_EQ(json::to_text(effect_result_to_value(effect_result::Timer{Json{{"n", -1}}})),
            R"({"data":{"n":-1},"kind":"timer"})");
}

TEST(SerializationError, CarriesThePosition) {
  const auto refused = json::parse("[1,\n 2 x]");
  ASSERT_FALSE(refused);
  const SimError error = serialization_error(refused.error());
  EXPECT_EQ(error.code, ErrorCode::serialization);
  EXPECT_EQ(error.message, refused.error().message + " at line 2 column " +
                               std::to_string(refused.error().column));
  EXPECT_EQ(serialization_error("cannot write"),
            SimError::make(ErrorCode::serialization, "cannot write"));
}

}  // namespace
}  // namespace zl::protocol
