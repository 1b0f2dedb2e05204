#include "kernel/delivery.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/http.hpp"
#include "kernel/run.hpp"
#include "tests/support/service_world.hpp"
#include "kernel/value.hpp"
#include "network/network.hpp"

namespace zl::kernel {
namespace {

using namespace testing;
constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

// Runs until nothing is left, far beyond every latency of the test world.
void settle(Kernel& k) {
  auto r = run_next_event(k, 10000000);
  ASSERT_TRUE(r) << r.error().display();
}

TEST(Delivery, ExchangeJournalsEffectsBeforeTheAnswerGoesBack) {
  Kernel k = service_world();
  auto response = request_and_wait(k, "pc", "agent", get("http://web.test/", {{"x-emit", "2"}}));
  ASSERT_TRUE(response) << response.error().display();
  EXPECT_EQ(response->headers.at("x-service"), "web");

  EXPECT_EQ(kinds(k), (std::vector<std::string>{"network.http_request", "http.submitted",
                                                "service.emitted", "service.emitted",
                                                "network.http_response", "http.completed"}));
  const auto j = records(k);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(j[2 + i]->machine, "cloud");
    EXPECT_EQ(j[2 + i]->actor, "agent");
    EXPECT_EQ(j[2 + i]->data, (Json{{"service", "web"},
                                    {"name", "e" + std::to_string(i)},
                                    {"data", static_cast<uint64_t>(i)}}));
  }
  // Effects happen when the request reaches the service; the answer lands
  // when it is back, which is where the clock stops.
  EXPECT_EQ(j[2]->tick, j[1]->data["due"]);
  EXPECT_EQ(j[4]->data["tick"], j[5]->tick);
  EXPECT_EQ(k.state->clock.tick, j[5]->tick);
  EXPECT_EQ(j[5]->machine, "pc");
  EXPECT_EQ(data_value(*j[5]), (Json{{"id", "http:0"}, {"response", result_to_value(*response)}}));
  EXPECT_EQ(service_state(k, "web")["hits"], 1u);
  EXPECT_TRUE(k.state->responses.empty());
}

TEST(Delivery, AnswersBreakingALimitAreRefusedWhole) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> headers;
    std::optional<SimError> error;
    size_t emitted;
  };
  const std::vector<Case> cases{
      {"1024 effects", {{"x-emit", "1024"}}, std::nullopt, 1024},
      {"1025 effects",
       {{"x-emit", "1025"}},
       SimError::make(ErrorCode::budget, "too many service effects"),
       0},
      {"timer past the end of time",
       {{"x-emit", "1"}, {"x-timer", std::to_string(k_max)}},
       SimError::make(ErrorCode::invalid, "timer overflow"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    auto r = request_and_wait(k, "pc", "agent", get("http://web.test/", c.headers));
    std::vector<std::string> seen = kinds(k);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "service.emitted"),
              static_cast<long>(c.emitted));
    if (!c.error) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(service_state(k, "web")["hits"], 1u);
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), *c.error);
    EXPECT_EQ(service_state(k, "web")["hits"], 0u);  // the changed state was thrown away
    EXPECT_TRUE(k.state->scheduler.queue.empty());   // and no timer was queued
    const EventRecord& trace = last_of(k, "network.http_error");
    EXPECT_EQ(trace.machine, "pc");
    EXPECT_EQ(trace.data["destination"], "http://web.test/");
    EXPECT_EQ(trace.data["detail"], c.error->display());
    EXPECT_EQ(journal(k).back().data["response"], (Json{{"Err", to_value(*c.error)}}));
  }
}

TEST(Delivery, DestinationFailuresTravelBackAsTheResult) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> headers;
    void (*break_world)(Kernel&);
    SimError error;
  };
  const std::vector<Case> cases{
      {"service refuses",
       {{"x-fail", "boom"}},
       [](Kernel&) {},
       SimError::make(ErrorCode::service_failed, "boom")},
      {"instance gone",
       {},
       [](Kernel& k) { k.state.mut().services.erase("web"); },
       SimError::make(ErrorCode::not_found, "destination service instance")},
      {"implementation gone",
       {},
       [](Kernel& k) { k.state.mut().services.at("web").kind = "retired"; },
       SimError::make(ErrorCode::unknown_service, "unregistered service retired")},
      {"listener taken over",
       {},
       [](Kernel& k) {
         for (auto& l : k.state.mut().network.mut().config.listeners)
           if (l.service == "web") l.service = "api";
       },
       SimError::make(ErrorCode::connection_refused,
                      "connection refused: service web no longer owns destination listener")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    const std::string id = *submit_request(k, "pc", "agent", get("http://web.test/", c.headers));
    c.break_world(k);
    settle(k);
    auto r = take_response(k, id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    // The failure is traced where the service sits, then delivered at once.
    const auto& j = journal(k);
    ASSERT_GE(j.size(), 2u);
    const EventRecord& trace = j[j.size() - 2];
    EXPECT_EQ(trace.kind, "network.http_error");
    EXPECT_EQ(trace.data["detail"], c.error.display());
    EXPECT_EQ(j.back().kind, "http.completed");
    EXPECT_EQ(j.back().tick, trace.tick);
    EXPECT_EQ(j.back().data["response"], (Json{{"Err", to_value(c.error)}}));
  }
}

TEST(Delivery, RunEndsWhenTheServiceOrItsCallbackTargetIsGone) {
  // Effects of a service the definition no longer has: no answer is queued.
  {
    Kernel k = service_world();
    const std::string id = *submit_request(k, "pc", "agent", get("http://web.test/"));
    k.definition.mut().services.erase(k.definition.mut().services.begin());
    auto r = run_next_event(k, 10000000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::not_found, "effect source service"));
    EXPECT_TRUE(k.state->scheduler.queue.empty());
    auto taken = take_response(k, id);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, ErrorCode::not_found);
  }
  struct Case {
    const char* name;
    void (*break_world)(Kernel&);
    SimError error;
  };
  for (const Case& c : {
           Case{"instance gone", [](Kernel& k) { k.state.mut().services.erase("web"); },
                SimError::make(ErrorCode::not_found, "callback service")},
           Case{"implementation gone",
                [](Kernel& k) { k.state.mut().services.at("web").kind = "retired"; },
                SimError::make(ErrorCode::unknown_service, "unregistered service retired")},
       }) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    queue_callback(k, 5, "noted");
    queue_callback(k, 6, "noted", "api");
    c.break_world(k);
    auto r = run_next_event(k, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(k.state->clock.tick, 5u);
    EXPECT_EQ(pending_work(k), 1u);  // the failed callback is gone, the next one waits
  }
}

TEST(Callbacks, TimersAndFailuresAtTheirTick) {
  Kernel k = service_world();
  // Two requests reach "web" at one tick; the first asks for a timer of no
  // delay that will fail, the second for a timer 30us later.
  ASSERT_TRUE(submit_request(k, "pc", "agent",
                             get("http://web.test/", {{"x-timer", "0"}, {"x-token", "fail"}})));
  ASSERT_TRUE(submit_request(k, "pc", "agent",
                             get("http://web.test/", {{"x-timer", "30"}, {"x-token", "later"}})));
  const size_t before = journal(k).size();
  settle(k);

  // The zero-delay callback runs at the same tick, after the other request.
  EXPECT_EQ(kinds(k, before), (std::vector<std::string>{
                                  "network.http_response", "network.http_response",
                                  "service.callback_failed", "http.completed", "http.completed"}));
  const auto j = records(k, before);
  const EventRecord& failed = *j[2];
  const uint64_t arrived = j[0]->tick;
  EXPECT_EQ(failed.tick, arrived);
  EXPECT_EQ(failed.machine, "cloud");
  EXPECT_EQ(failed.actor, "agent");
  EXPECT_EQ(failed.data,
            (Json{{"service", "web"},
                  {"token", "fail"},
                  {"error", {{"code", "callback_failed"}, {"message", "refused fail"}}}}));

  // The failed callback left the state as it was; the later one ran.
  const Json& log = service_state(k, "web")["log"];
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (Json{{"token", "later"},
                          {"machine", "cloud"},
                          {"actor", "agent"},
                          {"now", arrived + 30},
                          {"result", {{"kind", "timer"}, {"data", {{"set_at", arrived}}}}}}));
}

TEST(Callbacks, ServiceRequestsComeBackAsCallbacks) {
  struct Case {
    const char* name;
    const char* url;
    bool answered;
  };
  for (const Case& c : {Case{"answered by the other service", "http://api.test/x", true},
                        Case{"rejected by the network", "http://nowhere.test/", false}}) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    auto r = request_and_wait(k, "pc", "agent", get("http://web.test/", {{"x-fetch", c.url}}));
    ASSERT_TRUE(r) << r.error().display();
    settle(k);

    const Json& log = service_state(k, "web")["log"];
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["token"], "fetch");
    EXPECT_EQ(log[0]["actor"], "agent");
    EXPECT_EQ(log[0]["result"]["kind"], "http");
    if (c.answered) {
      // From the answering node, once the answer is back at "cloud".
      EXPECT_EQ(log[0]["machine"], "srv");
      EXPECT_EQ(log[0]["result"]["result"]["Ok"]["headers"], (Json{{"x-service", "api"}}));
      EXPECT_EQ(service_state(k, "api")["hits"], 1u);
      const EventRecord& done = last_of(k, "http.completed");
      EXPECT_EQ(done.machine, "cloud");
      EXPECT_EQ(done.data["id"], "http:1");
      EXPECT_EQ(log[0]["now"], done.tick);
      EXPECT_FALSE(k.state->responses.contains("http:1"));  // went to the service instead
    } else {
      // At once, from the service's own node.
      EXPECT_EQ(log[0]["machine"], "cloud");
      EXPECT_EQ(log[0]["result"]["result"]["Err"]["code"], "dns");
      const EventRecord& rejected = last_of(k, "http.rejected");
      EXPECT_EQ(rejected.machine, "cloud");
      EXPECT_EQ(rejected.actor, "agent");
      EXPECT_EQ(log[0]["now"], rejected.tick);
    }
  }
}

}  // namespace
}  // namespace zl::kernel
