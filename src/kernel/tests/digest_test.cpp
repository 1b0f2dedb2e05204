#include "kernel/digest.hpp"

#include <gtest/gtest.h>

#include "common/digest.hpp"
#include "common/json_writer.hpp"
#include "kernel/checkpoint.hpp"
#include "kernel/http.hpp"
#include "kernel/inspect.hpp"
#include "kernel/machine_value.hpp"
#include "kernel/run.hpp"
#include "kernel/tests/state_text.hpp"
#include "kernel/value.hpp"
#include "network/value.hpp"
#include "tests/support/service_world.hpp"

namespace zl::kernel {
namespace {

using testing::get;
using testing::service_world;

std::string digest(const Kernel& k) {
  auto d = write_state_json(k);
  EXPECT_TRUE(d) << d.error().display();
  return d.value_or("");
}

// The digest written out the long way: the whole 11-element array as one
// value, hashed at once.
std::string digest_by_value(const Kernel& k) {
  return to_hex(sha256(testing::state_text_by_value(k)));
}

Kernel traffic_world() {
  Kernel k = service_world();
  EXPECT_TRUE(request_and_wait(k, "pc", "agent", get("http://api.test/", {{"x-timer", "500"}})));
  EXPECT_TRUE(submit_request(k, "pc", "agent", get("http://web.test/")));
  return k;
}

TEST(KernelDigest, IsTheHashOfTheElevenElementArray) {
  for (const Kernel& k : {service_world(), traffic_world()}) {
    const std::string d = digest(k);
    EXPECT_EQ(d.size(), 64u);
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(d, digest_by_value(k));
  }
}

TEST(KernelDigest, SameActionsSameDigest) {
  EXPECT_EQ(digest(traffic_world()), digest(traffic_world()));
  EXPECT_NE(digest(traffic_world()), digest(service_world()));
  const Kernel k = service_world();
  protocol::ServiceRegistry registry = k.registry;
  EXPECT_NE(digest(build_world(testing::service_world_definition(), 8, registry).value()),
            digest(k));
}

TEST(KernelDigest, WhatCountsAndWhatDoesNot) {
  const Kernel base = traffic_world();
  const std::string d = digest(base);

  // the trace list alone (its counter `next_id` does count) and the DNS
  // readiness time are left out. Traces are only ever appended, so the
  // edited list (a foreign trace added, the first one dropped) is built from
  // copies.
  Kernel traced = base;
  network::Network& net = traced.state.mut().network.mut();
  std::vector<network::NetworkTrace> edited(net.traces.begin(), net.traces.end());
  edited.push_back(network::NetworkTrace{99, 1, "pc", "srv", "probe", "x"});
  edited.erase(edited.begin());
  net.traces = network::TraceLog();
  for (network::NetworkTrace& trace : edited) net.traces.push_back(std::move(trace));
  net.dns_ready_at += 17;
  EXPECT_EQ(digest(traced), d);

  Kernel journalled = base;
  journal_append(journalled, "agent.action", std::nullopt, std::nullopt, Json(nullptr));
  EXPECT_NE(digest(journalled), d);

  // only the journal's length counts, not what it says
  Kernel a = base, b = base;
  journal_append(a, "agent.action", std::string("pc"), std::nullopt, Json(1));
  journal_append(b, "agent.action", std::nullopt, std::string("bob"), Json(2));
  EXPECT_EQ(digest(a), digest(b));

  Kernel moved = base;
  moved.modules["scripted"] = "2";
  EXPECT_NE(digest(moved), d);

  // the digest reads only: nothing is unshared by taking it
  const Snapshot s = checkpoint(base);
  digest(base);
  EXPECT_TRUE(s.state.shares_with(base.state));
}

TEST(KernelDigest, ForkKeepsTheDigest) {
  Kernel k = traffic_world();
  Kernel fork = from_checkpoint(k, checkpoint(k)).value();
  EXPECT_EQ(digest(fork), digest(k));
}

// The digest is remembered with the state: forks answer from it, and every
// change, shared or not, forgets it.
TEST(KernelDigest, RememberedUntilTheStateChanges) {
  const Kernel base = traffic_world();
  const std::string d = digest(base);
  ASSERT_TRUE(base.state->digest.find(base.definition, base.modules).has_value());
  const Kernel fork = base;
  EXPECT_EQ(digest(fork), d);

  struct Case {
    const char* name;
    void (*change)(Kernel&);
  };
  const Case cases[] = {
      {"clock", [](Kernel& k) { k.state.mut().clock.tick += 1; }},
      {"file",
       [](Kernel& k) {
         ASSERT_TRUE(find_computer_mut(k, "pc").value()->vfs.put_file("/tmp/n", {'x'}, "alice", 1));
       }},
      {"journal", [](Kernel& k) { journal_append(k, "x", std::nullopt, std::nullopt, Json(1)); }},
      {"modules", [](Kernel& k) { k.modules["extra"] = "1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // changed where it is shared with `base`, and again where it is not
    Kernel k = base;
    c.change(k);
    EXPECT_EQ(digest(k), digest_by_value(k));
    EXPECT_NE(digest(k), d);
    c.change(k);
    EXPECT_EQ(digest(k), digest_by_value(k));
  }
  EXPECT_EQ(digest(base), d);
  EXPECT_EQ(d, digest_by_value(base));
}

TEST(Inspect, FreshWorld) {
  const Kernel k = service_world();
  const Json v = inspect(k);
  EXPECT_EQ(v["engine"], "zephyrlattice/0.1.2");
  EXPECT_EQ(v["definition"], to_value(*k.definition));
  const Json& state = v["state"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"clock", "computers", "determinism", "events",
                                            "network", "responses", "scheduler", "services"}));
  EXPECT_EQ(state["clock"], (Json{{"tick", 0u}}));
  EXPECT_EQ(state["events"], Json::array());
  EXPECT_EQ(state["network"].size(), 10u);
  EXPECT_TRUE(state["network"].contains("traces"));
  EXPECT_TRUE(state["network"].contains("dns_ready_at"));
  EXPECT_EQ(state["computers"].size(), 2u);
}

TEST(Inspect, ShowsTheJournalOldestFirst) {
  Kernel k = traffic_world();
  const Json events = inspect(k)["state"]["events"];
  ASSERT_EQ(events.size(), k.state->events->size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["sequence"], i);
    EXPECT_EQ(events[i], to_value((*k.state->events)[i]));
  }
  EXPECT_EQ(inspect(k)["state"]["network"]["traces"].size(), k.state->network->traces.size());
}

}  // namespace
}  // namespace zl::kernel
