#include "kernel/value.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/kernel.hpp"

namespace zl::kernel {
namespace {

// Keys of an object in iteration order.
std::vector<std::string> keys(const Json& v) {
  std::vector<std::string> out;
  for (auto it = v.begin(); it != v.end(); ++it) out.push_back(it.key());
  return out;
}

protocol::HttpRequest sample_request() {
  protocol::HttpRequest r;
  r.method = "POST";
  r.url = "http://bank.test/pay";
  r.headers = {{"content-type", "text/plain"}, {"Location", "/x"}};
  r.body = {0, 1, 255};
  return r;
}

PendingHttp sample_pending(std::optional<ReplyTarget> reply) {
  PendingHttp p;
  p.id = "http:3";
  p.machine = "pc";
  p.actor = "agent";
  p.request = sample_request();
  p.resolved.source = "pc";
  p.resolved.destination = "bank";
  p.resolved.address = "10.0.0.2";
  p.resolved.port = 443;
  p.resolved.service_id = "bank";
  p.resolved.ready_at = std::numeric_limits<uint64_t>::max();
  p.reply = std::move(reply);
  return p;
}

TEST(KernelValues, ErrorsAndHttpRecords) {
  EXPECT_EQ(to_value(SimError::make(ErrorCode::dns, "DNS resolution failed: x")),
            (Json{{"code", "dns"}, {"message", "DNS resolution failed: x"}}));
  EXPECT_EQ(to_value(SimError::with_reason(ErrorCode::denied, "no", "policy")),
            (Json{{"code", "denied"}, {"message", "no"}, {"reason", "policy"}}));

  const Json request = to_value(sample_request());
  EXPECT_EQ(keys(request), (std::vector<std::string>{"body", "headers", "method", "url"}));
  EXPECT_EQ(keys(request["headers"]), (std::vector<std::string>{"Location", "content-type"}));
  EXPECT_EQ(request["body"], Json::array({0u, 1u, 255u}));

  protocol::HttpResponse response;
  response.status = 404;
  EXPECT_EQ(to_value(response),
            (Json{{"status", 404u}, {"headers", Json::object()}, {"body", Json::array()}}));

  EXPECT_EQ(result_to_value(protocol::HttpExchange(response)), (Json{{"Ok", to_value(response)}}));
  const SimError err = SimError::make(ErrorCode::packet_loss, "simulated packet loss");
  EXPECT_EQ(result_to_value(protocol::HttpExchange(std::unexpected(err))),
            (Json{{"Err", to_value(err)}}));
  EXPECT_EQ(variant_text_to_value("Dns", "nowhere.test"), (Json{{"Dns", "nowhere.test"}}));

  std::map<std::string, protocol::HttpExchange> responses;
  responses.emplace("http:1", std::unexpected(err));
  EXPECT_EQ(responses_to_value(responses), (Json{{"http:1", {{"Err", to_value(err)}}}}));
}

TEST(KernelValues, PendingRequestsAndTasks) {
  const Json without = to_value(sample_pending(std::nullopt));
  EXPECT_EQ(keys(without),
            (std::vector<std::string>{"actor", "id", "machine", "reply", "request", "resolved"}));
  EXPECT_TRUE(without["reply"].is_null());
  EXPECT_EQ(without["resolved"], (Json{{"source", "pc"},
                                       {"destination", "bank"},
                                       {"address", "10.0.0.2"},
                                       {"port", 443u},
                                       {"service_id", "bank"},
                                       {"ready_at", std::numeric_limits<uint64_t>::max()}}));
  const Json with = to_value(sample_pending(ReplyTarget{"shop", "t1"}));
  EXPECT_EQ(with["reply"], (Json{{"service", "shop"}, {"token", "t1"}}));

  EXPECT_EQ(to_value(Task(task::Http{sample_pending(std::nullopt)})), (Json{{"Http", without}}));
  protocol::HttpResponse ok;
  const Json delivery =
      to_value(Task(task::Delivery{sample_pending(std::nullopt), protocol::HttpExchange(ok)}));
  EXPECT_EQ(delivery,
            (Json{{"Delivery", {{"pending", without}, {"result", {{"Ok", to_value(ok)}}}}}}));

  const SimError refused = SimError::make(ErrorCode::connection_refused, "connection refused: x");
  task::Callback cb;
  cb.service = "shop";
  cb.actor = "agent";
  cb.source = "srv";
  cb.token = "t9";
  cb.result = protocol::effect_result::Http{protocol::HttpExchange(std::unexpected(refused))};
  const Json callback = to_value(Task(std::move(cb)));
  EXPECT_EQ(callback,
            (Json{{"Callback",
                   {{"service", "shop"},
                    {"actor", "agent"},
                    {"source", "srv"},
                    {"token", "t9"},
                    {"result", {{"kind", "http"}, {"result", {{"Err", to_value(refused)}}}}}}}}));
  EXPECT_EQ(to_value(protocol::ServiceEffectResult(
                protocol::effect_result::Timer{Json{{"n", 18446744073709551615ULL}}})),
            (Json{{"kind", "timer"}, {"data", {{"n", 18446744073709551615ULL}}}}));
}

TEST(KernelValues, Scheduler) {
  Scheduler empty;
  empty.next_sequence = std::numeric_limits<uint64_t>::max();
  const Json empty_value = to_value(empty);
  EXPECT_EQ(empty_value, (Json{{"next_sequence", std::numeric_limits<uint64_t>::max()},
                               {"queue", Json::object()}}));
  EXPECT_TRUE(empty_value["next_sequence"].is_number_unsigned());

  Scheduler s;
  ASSERT_TRUE(s.schedule(0, 9, 1, task::Http{sample_pending(std::nullopt)}).has_value());
  ASSERT_TRUE(s.schedule(0, 10, 3, task::Http{sample_pending(std::nullopt)}).has_value());
  ASSERT_TRUE(s.schedule(0, 10, 1, task::Http{sample_pending(std::nullopt)}).has_value());
  const Json v = to_value(s);
  EXPECT_EQ(v["next_sequence"], 3u);
  EXPECT_EQ(keys(v["queue"]), (std::vector<std::string>{"10", "9"}));
  const Json& ten = v["queue"]["10"];
  ASSERT_EQ(ten.size(), 2u);
  EXPECT_EQ(ten[0]["phase"], 1u);
  EXPECT_EQ(ten[0]["sequence"], 2u);
  EXPECT_EQ(ten[1]["phase"], 3u);
  EXPECT_EQ(ten[1]["sequence"], 1u);
  EXPECT_EQ(keys(ten[0]), (std::vector<std::string>{"due", "phase", "sequence", "value"}));
  EXPECT_EQ(ten[0]["due"], 10u);
}

TEST(KernelValues, DeterminismAndServices) {
  EXPECT_EQ(to_value(Determinism{5, {}, {}}),
            (Json{{"seed", 5u}, {"streams", Json::object()}, {"ids", Json::object()}}));
  Determinism d{0, {}, {}};
  d.draw("abc");
  ASSERT_TRUE(d.next_id("http").has_value());
  EXPECT_EQ(
      to_value(d),
      (Json{{"seed", 0u}, {"streams", {{"abc", 0xf71cceb0028ab6bbULL}}}, {"ids", {{"http", 1u}}}}));

  std::map<std::string, ServiceInstance> services;
  services.emplace("mail", ServiceInstance{"webmail", 7, Cow<Json>(Json{{"n", -1}, {"x", 1.5}})});
  EXPECT_EQ(
      services_to_value(services),
      (Json{{"mail", {{"kind", "webmail"}, {"seed", 7u}, {"state", {{"n", -1}, {"x", 1.5}}}}}}));
}

TEST(KernelValues, DefinitionAndClock) {
  EXPECT_EQ(to_value(Clock{42}), (Json{{"tick", 42u}}));

  protocol::WorldDefinition d;
  d.id = "w";
  protocol::ComputerDefinition pc;
  pc.id = "pc";
  d.computers.push_back(pc);
  d.network.routes.push_back(protocol::Route{"a", "b", std::nullopt});
  const Json v = to_value(d);
  EXPECT_EQ(keys(v), (std::vector<std::string>{"computers", "id", "metadata", "network", "profiles",
                                               "schema_version", "services"}));
  const Json& computer = v["computers"][0];
  EXPECT_FALSE(computer.contains("initial_binary_files"));
  EXPECT_FALSE(computer.contains("presentation"));
  EXPECT_EQ(computer["initial_files"], Json::object());
  EXPECT_TRUE(v["network"]["routes"][0]["via"].is_null());
  EXPECT_TRUE(v["metadata"].is_null());
}

}  // namespace
}  // namespace zl::kernel
