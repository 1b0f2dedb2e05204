#include "kernel/digest_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "common/json_writer.hpp"
#include "kernel/checkpoint.hpp"
#include "kernel/digest.hpp"
#include "kernel/http.hpp"
#include "kernel/run.hpp"
#include "tests/support/service_world.hpp"
#include "kernel/tests/state_text.hpp"
#include "kernel/value.hpp"

namespace zl::kernel {
namespace {

constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

class StringSink final : public json::TextSink {
 public:
  void write(std::string_view text) override {
    text_ += text;
    largest_ = std::max(largest_, text.size());
  }
  std::string text_;
  size_t largest_ = 0;
};

std::string streamed(const Kernel& k) {
  StringSink sink;
  write_state_text(k, sink);
  return sink.text_;
}


// Equal texts, or the first difference with a little context: the texts run
// to megabytes, too long to print whole.
void expect_same_text(const std::string& got, const std::string& want) {
  if (got == want) return;
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  const size_t at = static_cast<size_t>(g - got.begin());
  const size_t from = at < 80 ? 0 : at - 80;
  ADD_FAILURE() << "texts differ at byte " << at << " (lengths " << got.size() << " and "
                << want.size() << ")\n streamed: ..." << got.substr(from, 160) << "\n by value: ..."
                << want.substr(from, 160);
}

// Strings that need every kind of escape, and some that need none.
const std::string k_odd = std::string("q\"b\\s/\b\f\n\r\t") + '\0' + "\x01\x1f\x7f é 中 😀";

// A JSON value with every kind of number and text the embedded values hold.
Json odd_value() {
  return Json{{"float", 1.5},
              {"whole", 2.0},
              {"negative_zero", -0.0},
              {"huge", 1e300},
              {"tiny", 5e-324},
              {"tenth", 0.1},
              {"min", std::numeric_limits<int64_t>::min()},
              {"neg", -7},
              {"max", k_max},
              {"text", k_odd},
              {k_odd, Json::array({nullptr, true, false, Json::object(), Json::array()})},
              {"B", 1u},
              {"a", Json::binary({0, 255, 7})}};
}

std::vector<uint8_t> pattern(size_t size, uint8_t salt) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 131 + salt) & 0xff);
  return out;
}

// Files of every kind and size, processes in every state with every kind of
// descriptor, packages, a runtime session and debug sessions.
void fill_machine(computer::Computer& m) {
  std::vector<uint8_t> every_byte(256);
  for (int i = 0; i < 256; ++i) every_byte[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  ASSERT_TRUE(m.vfs.put_file("/tmp/text.txt", {'h', 'i', '\n'}, "alice", 3));
  ASSERT_TRUE(m.vfs.put_file("/tmp/every_byte.bin", every_byte, "alice", 4));
  ASSERT_TRUE(m.vfs.put_file("/tmp/empty", {}, "alice", k_max));
  ASSERT_TRUE(m.vfs.put_file("/tmp/large.bin", pattern(300 * 1024 + 3, 5), "alice", 5));
  ASSERT_TRUE(m.vfs.put_dir_all("/tmp/" + k_odd.substr(0, 5) + "dir", "alice", 6));
  ASSERT_TRUE(m.vfs.put_file("/tmp/\t\x01name", {'x'}, "alice", 6));
  ASSERT_TRUE(m.vfs.insert_node(
      "/tmp/link", computer::InodeKind{computer::InodeKind::Symlink{k_odd}}, "alice", 7));
  m.env["B"] = "upper";
  m.env["a\n"] = k_odd;
  m.installed_apps = {"zeta", "alpha"};

  computer::ProcessTable& t = m.processes;
  std::vector<uint64_t> pids;
  for (int i = 0; i < 11; ++i) pids.push_back(t.spawn(1, "alice", "job " + k_odd, 5, "pts/0"));
  auto& procs = t.processes.mut();
  using computer::FileDescriptor;
  using computer::ProcessState;
  procs[pids[0]].state = ProcessState{ProcessState::Sleeping{k_max}};
  procs[pids[1]].state = ProcessState{ProcessState::Stopped{}};
  procs[pids[2]].state = ProcessState{ProcessState::Zombie{-3}};
  procs[pids[3]].state = ProcessState{ProcessState::Exited{1}};
  procs[pids[3]].ended = k_max;
  procs[pids[4]].wake_exit = -2;
  procs[pids[5]].wake_exit = 0;
  computer::Process& p = procs[pids[6]];
  p.fds[2] = FileDescriptor{FileDescriptor::Stderr{}};
  p.fds[10] = FileDescriptor{FileDescriptor::File{"/tmp/text.txt", k_max, true}};
  p.fds[3] = FileDescriptor{FileDescriptor::Pipe{4, false}};
  p.fds[4] = FileDescriptor{FileDescriptor::Pipe{4, true}};
  p.fds[100] = FileDescriptor{FileDescriptor::Socket{"tcp:80"}};
  p.listeners = {"b", "a"};
  p.signal_dispositions = {{"TERM", computer::SignalDisposition::Ignore},
                           {"INT", computer::SignalDisposition::Notify},
                           {"HUP", computer::SignalDisposition::Default}};
  p.pending_signals = {"TERM", "HUP"};

  computer::Package v1{"tool", "1.0", {{"libz", ">=1"}}, {{"/usr/lib/tool", every_byte}}, {"tool"}};
  computer::Package v2{"tool", "2.0", {}, {{"/usr/lib/empty", {}}}, {}};
  m.packages.catalog["tool"] = {v2, v1};
  m.packages.catalog["empty"] = {};
  m.packages.installed["tool"] = "2.0";
  m.packages.receipts["tool"] = computer::PackageReceipt{"2.0", {"/a", "/b"}, {"libz"}};

  m.session =
      computer::RuntimeSession{"python3", {"-i", k_odd}, "x\n", "ab", k_max, ">>> ", "/tmp"};
  m.debug.next = 2;
  m.debug.sessions.push_back(computer::DebugSession{0, "python", "/a.py", false, odd_value()});
  m.debug.sessions.push_back(computer::DebugSession{1, "node", "/b.js", true, Json(nullptr)});
}

// Connections keyed across a decimal length change, byte queues longer than
// one writing step, datagrams with and without a body, and every optional
// both present and absent.
void fill_network(network::Network& net) {
  net.cache["b.test"] = network::CacheEntry{{"10.0.0.9", "10.0.0.8"}, 5};
  net.cache["A.test"] = network::CacheEntry{{}, k_max};
  for (const uint64_t id : {2u, 10u, 9u}) {
    network::Connection c;
    c.id = id;
    c.source = "pc";
    c.destination = "srv";
    c.source_process = id == 2 ? std::optional<uint64_t>(k_max) : std::nullopt;
    c.port = 65535;
    c.closed = id == 10;
    c.capacity = 1 << 20;
    for (const uint8_t b : pattern(id == 2 ? 5000 : 3, 1)) c.incoming.push_back(b);
    // bytes added at both ends, as a ring buffer that has wrapped holds them
    for (const uint8_t b : pattern(9, 2)) c.outgoing.push_front(b);
    c.outgoing.push_back(255);
    net.connections[id] = std::move(c);
  }
  net.datagrams.push_back(network::Datagram{"pc", "srv", 53, {}, 1});
  net.datagrams.push_back(network::Datagram{"srv", "pc", 53, pattern(70, 3), k_max});
  net.pending_streams.push_back(network::PendingStream{10, true, pattern(10, 4), 8});
  net.pending_streams.push_back(network::PendingStream{2, false, {}, 9});
  net.config.gateway.ports = {443, 80, 443};
  net.config.gateway.hosts = {"b", "a"};
  net.config.gateway.allowed_cidrs = {"10.0.0.0/8", "0.0.0.0/0"};
  net.config.denied_pairs = {{"srv", "pc"}, {"pc", "srv"}, {"pc", "cloud"}};
  net.config.listeners.push_back(network::Listener{
      "pc", "10.0.0.1", 22, network::ListenerProtocol::udp, std::nullopt, std::nullopt});
  net.config.dns.push_back(network::DnsRecord{"alias.test", {}, "web.test", 7, "cloud"});
  net.config.routes.push_back(network::Route{"pc", "10.0.0.0/8", "srv"});
  net.traces.push_back(network::NetworkTrace{1, 2, "pc", "srv", "probe", k_odd});
  net.rng = k_max;
}

// A world in the middle of traffic: requests in flight, timers queued,
// answers waiting, journal records, and everything above.
Kernel busy_world() {
  Kernel k = testing::service_world();
  EXPECT_TRUE(
      request_and_wait(k, "pc", "agent", testing::get("http://api.test/", {{"x-timer", "500"}})));
  EXPECT_TRUE(submit_request(k, "pc", "agent", testing::get("http://web.test/")));
  protocol::HttpRequest post = testing::get("http://api.test/x", {{"x-fetch", "http://web.test/"}});
  post.method = "POST";
  post.body = pattern(1000, 9);
  EXPECT_TRUE(submit_request(k, "pc", "agent", post));
  fill_machine(*find_computer_mut(k, "pc").value());
  State& state = k.state.mut();
  fill_network(state.network.mut());
  state.services.at("web").state.mut()["odd"] = odd_value();
  const uint64_t now = state.clock.tick;
  auto callback = [&](uint64_t due, protocol::ServiceEffectResult result) {
    ASSERT_TRUE(
        state.scheduler.schedule(now, due, k_phase_callback,
                                 task::Callback{"web", "agent", "cloud", "t", std::move(result)}));
  };
  callback(now + 999, protocol::effect_result::Timer{odd_value()});
  callback(now + 1000, protocol::effect_result::Http{
                           std::unexpected(SimError::with_reason(ErrorCode::network, "refused", k_odd))});
  callback(now + 1000, protocol::effect_result::Http{
                           protocol::HttpResponse{204, {{"B", "1"}, {"a", "2"}}, {}}});
  state.responses["http:98"] = std::unexpected(SimError::make(ErrorCode::timeout, "too slow"));
  state.responses["http:99"] = protocol::HttpResponse{500, {}, pattern(20, 6)};
  state.determinism.ids["z"] = k_max;
  k.modules["scripted"] = "12";
  journal_append(k, "agent.action", std::string("pc"), std::nullopt, odd_value());
  return k;
}

Kernel bare_world() {
  protocol::WorldDefinition d;
  d.id = "bare";
  auto k = build_world(d, 0, protocol::ServiceRegistry{});
  EXPECT_TRUE(k) << k.error().display();
  return std::move(*k);
}

TEST(DigestStream, WritesTheTextOfTheValueForm) {
  struct Case {
    const char* name;
    Kernel kernel;
  };
  const Case cases[] = {
      {"no machines, no services", bare_world()},
      {"fresh world", testing::service_world()},
      {"busy world", busy_world()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = streamed(c.kernel);
    expect_same_text(text, testing::state_text_by_value(c.kernel));
    EXPECT_EQ(write_state_json(c.kernel).value(), to_hex(sha256(text)));
  }
}

TEST(DigestStream, ResumedDigestsMatchTheWholeTextAfterEveryKindOfChange) {
  // A digest after a change starts from the remembered hash of the text's
  // beginning; that must be dropped when the definition or a module changes.
  struct Change {
    const char* name;
    std::function<void(Kernel&)> apply;
  };
  const Change changes[] = {
      {"state", [](Kernel& k) { ++k.state.mut().clock.tick; }},
      {"module version", [](Kernel& k) { k.modules["scripted"] = "13"; }},
      {"definition", [](Kernel& k) { k.definition.mut().id = "renamed"; }},
      {"state again",
       [](Kernel& k) { journal_append(k, "agent.action", std::nullopt, std::nullopt, Json(1)); }},
  };
  Kernel k = busy_world();
  ASSERT_TRUE(write_state_json(k));
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Kernel fork = k;
    change.apply(k);
    EXPECT_EQ(write_state_json(k).value(), to_hex(sha256(streamed(k))));
    // the fork taken before keeps its own beginning
    ++fork.state.mut().clock.tick;
    EXPECT_EQ(write_state_json(fork).value(), to_hex(sha256(streamed(fork))));
  }
}

TEST(DigestStream, BusyWorldCoversWhatItClaims) {
  // guards the fixture: the comparison above means little if the records it
  // builds did not land where the text shows them
  const Kernel k = busy_world();
  const std::string text = streamed(k);
  for (const char* part :
       {"\"session\":{", "\"debug\":{", "{\"Symlink\":", "{\"Zombie\":{\"code\":-3}}",
        "{\"Socket\":", "{\"Pipe\":", "\"ports\":[80,443]", "\"10\":{\"capacity\"",
        "{\"Callback\":", "{\"Http\":", "\"reason\":", "\"body\":[]",
        "\"z\":18446744073709551615}"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_FALSE(k.state->scheduler.queue.empty());
  EXPECT_EQ(text.find("\"traces\""), std::string::npos);
}

TEST(DigestStream, HandsTheTextOnInPiecesNotWhole) {
  const Kernel k = busy_world();
  StringSink sink;
  write_state_text(k, sink);
  ASSERT_GT(sink.text_.size(), 1000000u);
  EXPECT_LT(sink.largest_, 2 * json::Writer::k_flush_bytes);
}

TEST(StreamingWriter, ValuesAndBytesMatchTheWriter) {
  std::vector<uint8_t> long_bytes = pattern(3 * 4096 + 17, 0);
  const Json cases[] = {
      odd_value(),   Json(nullptr),  Json(k_odd),
      Json::array(), Json::object(), Json::array({Json::array({Json::object({{"", 0}})}), -1, 0u}),
  };
  for (const Json& v : cases) {
    StringSink sink;
    json::Writer out(sink);
    out.value(v);
    out.flush();
    EXPECT_EQ(sink.text_, json::to_text(v));
  }
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0}, std::vector<uint8_t>{255, 9, 10, 99, 100},
        long_bytes}) {
    StringSink sink;
    json::Writer out(sink);
    out.begin_array();
    out.u64(1);
    // split across two calls, as a byte queue is written
    const size_t half = bytes.size() / 2;
    out.byte_items(std::span(bytes).first(half));
    out.byte_items(std::span(bytes).subspan(half));
    out.end_array();
    out.bytes(bytes);
    out.flush();
    Json items = bytes_to_value(bytes);
    items.insert(items.begin(), 1u);
    EXPECT_EQ(sink.text_, json::to_text(items) + "," + json::to_text(bytes_to_value(bytes)));
  }
}

}  // namespace
}  // namespace zl::kernel
