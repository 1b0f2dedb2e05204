#include "kernel/http.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/run.hpp"
#include "tests/support/service_world.hpp"
#include "kernel/value.hpp"
#include "network/network.hpp"

namespace zl::kernel {
namespace {

using namespace testing;
constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

TEST(HttpSubmit, RejectionUsesNoIdentifierAndAcceptedRequestIsQueued) {
  Kernel k = service_world();
  const protocol::HttpRequest lost = get("http://nowhere.test/");
  auto rejected = submit_request(k, "pc", "agent", lost);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().code, ErrorCode::dns);
  const EventRecord& rejection = journal(k).back();
  EXPECT_EQ(rejection.kind, "http.rejected");
  EXPECT_EQ(rejection.machine, "pc");
  EXPECT_EQ(rejection.actor, "agent");
  EXPECT_EQ(data_value(rejection)["request"], to_value(lost));
  ASSERT_TRUE(rejection.data["error"].is_object());
  EXPECT_TRUE(rejection.data["error"].contains("Dns"));
  EXPECT_TRUE(k.state->scheduler.queue.empty());

  const size_t before = journal(k).size();
  auto id = submit_request(k, "pc", "agent", get("http://web.test/a"));
  ASSERT_TRUE(id) << id.error().display();
  EXPECT_EQ(*id, "http:0");
  EXPECT_EQ(kinds(k, before), (std::vector<std::string>{"network.http_request", "http.submitted"}));
  const EventRecord& submitted = journal(k).back();
  EXPECT_EQ(submitted.machine, "pc");
  EXPECT_EQ(submitted.actor, "agent");
  EXPECT_EQ(submitted.data["id"], "http:0");
  EXPECT_EQ(data_value(submitted)["request"], to_value(get("http://web.test/a")));

  // The request waits in the queue until it reaches its service, which is
  // never before now; `due` in the journal is that tick.
  const auto& queue = k.state->scheduler.queue;
  ASSERT_EQ(queue.size(), 1u);
  const auto& [due, bucket] = *queue.begin();
  EXPECT_EQ(submitted.data["due"], due);
  EXPECT_GE(due, k.state->clock.tick);
  EXPECT_GE(due, 100u);  // one 100us link away
  ASSERT_EQ(bucket.size(), 1u);
  EXPECT_EQ(bucket.front().phase, k_phase_http);
  const auto* http = std::get_if<task::Http>(&bucket.front().value);
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->pending.id, "http:0");
  EXPECT_EQ(http->pending.machine, "pc");
  EXPECT_EQ(http->pending.resolved.service_id, "web");
  EXPECT_EQ(http->pending.resolved.ready_at, due);
  EXPECT_FALSE(http->pending.reply);
}

TEST(HttpSubmit, SenderMustBeAComputerOfTheDefinition) {
  struct Case {
    const char* name;
    const char* machine;
    bool drop_from_definition;
  };
  for (const Case& c :
       {Case{"unknown id", "ghost", false}, Case{"only in the computer table", "box", true},
        Case{"a bare network node", "cloud", false}}) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    if (c.drop_from_definition) k.definition.mut().computers.pop_back();
    auto r = submit_request(k, c.machine, "agent", get("http://web.test/"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::not_found, std::string("computer ") + c.machine));
    EXPECT_TRUE(journal(k).empty());
    EXPECT_TRUE(k.state->determinism.ids.empty());
  }
}

TEST(HttpSubmit, ServiceNodeSendsUnderItsOwnName) {
  Kernel k = service_world();
  auto id = submit_http(k, "cloud", "agent", get("http://api.test/"), ReplyTarget{"web", "t"});
  ASSERT_TRUE(id) << id.error().display();
  const auto& pending =
      std::get<task::Http>(k.state->scheduler.queue.begin()->second.front().value);
  EXPECT_EQ(pending.pending.resolved.source, "cloud");
  EXPECT_EQ(pending.pending.reply, (ReplyTarget{"web", "t"}));
  EXPECT_EQ(journal(k).back().machine, "cloud");
}

TEST(HttpSubmit, CounterAndSchedulerRefusalsKeepOnlyTheTraces) {
  struct Case {
    const char* name;
    void (*exhaust)(State&);
    const char* message;
  };
  for (const Case& c : {
           Case{"identifiers", [](State& s) { s.determinism.ids["http"] = k_max; },
                "id counter overflow"},
           Case{"sequence", [](State& s) { s.scheduler.next_sequence = k_max; },
                "scheduler sequence overflow"},
       }) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    c.exhaust(k.state.mut());
    auto r = submit_request(k, "pc", "agent", get("http://web.test/"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::determinism, c.message));
    EXPECT_EQ(kinds(k), (std::vector<std::string>{"network.http_request"}));
    EXPECT_TRUE(k.state->scheduler.queue.empty());
  }
}

TEST(HttpTakeResponse, PendingUntilDeliveredThenTakenOnce) {
  Kernel k = service_world();
  const std::string id = *submit_request(k, "pc", "agent", get("http://web.test/"));
  auto r = take_response(k, id);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);  // on its way to the service

  // At the service: the answer is now a Delivery on its way back.
  const uint64_t arrives = k.state->scheduler.queue.begin()->first;
  ASSERT_TRUE(run_next_event(k, arrives - k.state->clock.tick));
  ASSERT_TRUE(std::holds_alternative<task::Delivery>(
      k.state->scheduler.queue.begin()->second.front().value));
  r = take_response(k, id);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);

  ASSERT_TRUE(run_next_event(k, 1000000));
  r = take_response(k, id);
  ASSERT_TRUE(r);
  ASSERT_TRUE(*r);
  EXPECT_EQ((*r)->status, 200);
  EXPECT_EQ((*r)->headers.at("x-service"), "web");
  EXPECT_TRUE(k.state->responses.empty());

  r = take_response(k, id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SimError::make(ErrorCode::not_found, "request " + id));
}

TEST(HttpTakeResponse, StoredErrorsAndHostEffects) {
  Kernel k = service_world();
  k.state.mut().responses.emplace("http:3",
                                  protocol::HttpExchange(std::unexpect, SimError::make(ErrorCode::timeout, "y")));
  k.external_pending.emplace("http:4", PendingHostEffect{"pc", "agent"});

  auto failed = take_response(k, "http:3");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), SimError::make(ErrorCode::timeout, "y"));
  EXPECT_FALSE(k.state->responses.contains("http:3"));

  auto host = take_response(k, "http:4");
  ASSERT_TRUE(host);
  EXPECT_FALSE(*host);

  auto unknown = take_response(k, "http:5");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), SimError::make(ErrorCode::not_found, "request http:5"));
}

TEST(NetworkErrorForm, EveryKind) {
  using E = network::NetworkError;
  struct Case {
    E error;
    Json expected;
  };
  const std::vector<Case> cases{
      {E{E::UnknownNode{"n"}}, Json{{"UnknownNode", "n"}}},
      {E{E::Dns{"h"}}, Json{{"Dns", "h"}}},
      {E{E::Unreachable{"a -> b"}}, Json{{"Unreachable", "a -> b"}}},
      {E{E::Refused{"r"}}, Json{{"Refused", "r"}}},
      {E{E::Denied{"d"}}, Json{{"Denied", "d"}}},
      {E{E::Invalid{"i"}}, Json{{"Invalid", "i"}}},
      {E{E::Closed{18446744073709551615ull}}, Json{{"Closed", 18446744073709551615ull}}},
      {E{E::WouldBlock{}}, Json("WouldBlock")},
      {E{E::PacketLoss{}}, Json("PacketLoss")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.dump());
    EXPECT_EQ(network_error_to_value(c.error), c.expected);
  }
}

TEST(JournalNetworkEvents, JournalsEveryTraceFromThePosition) {
  Kernel k = service_world();
  network::Network& net = k.state.mut().network.mut();
  const size_t start = net.traces.size();
  network::record_trace(net, 4, "pc", "cloud", "probe", "one");
  network::record_trace(net, 5, "cloud", "pc", "reply", "two");
  const uint64_t second = net.traces.back().sequence;

  journal_network_events(k, start + 1, std::nullopt);
  ASSERT_EQ(journal(k).size(), 1u);
  const EventRecord& r = journal(k).back();
  EXPECT_EQ(r.kind, "network.reply");
  EXPECT_EQ(r.machine, "cloud");
  EXPECT_EQ(r.actor, std::nullopt);
  EXPECT_EQ(r.data, (Json{{"sequence", second},
                          {"tick", 5u},
                          {"source", "cloud"},
                          {"destination", "pc"},
                          {"kind", "reply"},
                          {"detail", "two"}}));

  journal_network_events(k, start, "agent");
  EXPECT_EQ(kinds(k),
            (std::vector<std::string>{"network.reply", "network.probe", "network.reply"}));
  EXPECT_EQ(journal(k)[1].actor, "agent");
  journal_network_events(k, k.state->network->traces.size(), "agent");  // nothing new
  EXPECT_EQ(journal(k).size(), 3u);
}

TEST(ReleaseProcess, ServiceProcessLosesItsListeners) {
  Kernel k = service_world();
  std::optional<uint64_t> pid;
  for (const network::Listener& l : k.state->network->config.listeners) {
    if (l.service == "api") pid = l.process;
  }
  ASSERT_TRUE(pid);

  release_process(k, "box", *pid);
  for (const network::Listener& l : k.state->network->config.listeners) {
    EXPECT_FALSE(l.node == "srv" && l.process == pid);
  }
  const EventRecord& cleanup = journal(k).back();
  EXPECT_EQ(cleanup.kind, "network.process_cleanup");
  EXPECT_EQ(cleanup.machine, "srv");  // the machine's node
  EXPECT_EQ(cleanup.actor, std::nullopt);

  auto r = submit_request(k, "pc", "agent", get("http://api.test/"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, ErrorCode::connection_refused);
}

}  // namespace
}  // namespace zl::kernel
