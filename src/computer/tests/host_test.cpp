#include "computer/host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/offline_host.hpp"

namespace zl::computer {
namespace {

using Strings = std::vector<std::string>;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A kernel whose clock moves by `step` for every request or probe.
class FakeKernel final : public shell::KernelHost {
 public:
  uint64_t tick = 100;
  uint64_t step = 0;
  uint64_t next_entropy = 7;
  bool clock = true;  // whether now() answers; a probe switches it on
  std::optional<SimError> failure;
  std::vector<protocol::HttpRequest> sent;
  std::vector<uint64_t> exited;

  std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest&) override {
    return std::unexpected(std::string("unused"));
  }
  void process_exited(uint64_t pid) override { exited.push_back(pid); }
  std::expected<uint64_t, std::string> advance(uint64_t) override { return tick; }
  std::expected<std::string, std::string> start_service(std::string_view, uint64_t) override {
    return std::unexpected(std::string("unused"));
  }
  uint64_t entropy() override { return next_entropy++; }
  std::optional<uint64_t> now() override {
    if (!clock) return std::nullopt;
    return tick;
  }
  Result<protocol::HttpResponse> request(const protocol::HttpRequest& request) override {
    sent.push_back(request);
    tick += step;
    if (failure) return std::unexpected(*failure);
    return protocol::HttpResponse{201, {{"b", "2"}, {"a", "1"}}, bytes("ok")};
  }
  Result<std::vector<std::string>> resolve(std::string_view name) override {
    if (failure) return std::unexpected(*failure);
    if (name == "none") return std::vector<std::string>{};
    return std::vector<std::string>{"10.0.0.9", "10.0.0.10"};
  }
  Result<std::string> tcp_probe(std::string_view host, uint16_t) override {
    tick += step;
    clock = true;
    if (failure) return std::unexpected(*failure);
    return std::string(host == "localhost" ? "127.0.0.1" : "10.0.0.9");
  }
};

Computer make_machine() {
  protocol::ComputerDefinition d;
  d.id = "pc1";
  d.user = "alice";
  d.initial_files = {{"notes.txt", "hello"}, {"/srv/secret", "s"}};
  protocol::OsProfile p;
  p.family = "ubuntu";
  Computer m = *Computer::create(d, p);
  auto& secret = m.vfs.node_mut(*m.vfs.resolve("/srv/secret", true));
  secret.owner = "root";
  secret.group = "root";
  secret.mode = 0600;
  m.vfs.node_mut(*m.vfs.resolve("/srv", true)).owner = "root";
  return m;
}

struct Fixture {
  Computer machine = make_machine();
  FakeKernel kernel;
  ComputerHost host{machine, kernel, 0};
};

TEST(ComputerHost, IdentityClockAndRandom) {
  Fixture f;
  f.machine.processes.spawn(1, "alice", "python3", 0, "");
  ComputerHost host(f.machine, f.kernel, 0);
  EXPECT_EQ(host.process_id(), 2u);
  EXPECT_EQ(host.now_us(), 1789635600000000u);
  EXPECT_EQ(host.now_us(), 1789635600000000u);
  EXPECT_EQ(host.user_name(), "alice");
  EXPECT_EQ(host.hostname(), "pc1");
  EXPECT_EQ(host.os_family(), "ubuntu");
  EXPECT_EQ(host.local_address(), "10.0.2.15");
  EXPECT_EQ(host.cwd(), "/home/alice");
  EXPECT_EQ(host.resolve_path("../bob/./x"), "/home/bob/x");

  // Seeded once from the entropy stream; entropy_u64 draws afresh each call.
  uint64_t state = 7;
  const uint64_t first = splitmix64_next(state);
  const uint64_t second = splitmix64_next(state);
  EXPECT_EQ(host.random_u64(), first);
  EXPECT_EQ(host.random_u64(), second);
  EXPECT_EQ(host.entropy_u64(), 8u);
  EXPECT_EQ(host.entropy_u64(), 9u);
  uint64_t zero = 0;
  EXPECT_EQ(splitmix64_next(zero), 0xe220a8397b1dcdafULL);  // the generator's reference value
}

TEST(ComputerHost, FileOperations) {
  Fixture f;
  ComputerHost& h = f.host;
  EXPECT_EQ(text(*h.read_file("notes.txt")), "hello");
  EXPECT_EQ(h.read_file("/etc").error(), FsErrorKind::IsADirectory);
  EXPECT_EQ(h.read_file("/srv/secret").error(), FsErrorKind::PermissionDenied);
  EXPECT_EQ(h.read_file("/nope").error(), FsErrorKind::NotFound);

  EXPECT_EQ(h.write_file("/etc", bytes("x"), false).error(), FsErrorKind::IsADirectory);
  EXPECT_EQ(h.write_file("/", bytes("x"), false).error(), FsErrorKind::IsADirectory);
  EXPECT_TRUE(h.write_file("new.txt", bytes("a"), false).has_value());
  EXPECT_TRUE(h.write_file("new.txt", bytes("b"), true).has_value());
  EXPECT_TRUE(h.write_file("fresh.txt", bytes("c"), true).has_value());
  EXPECT_EQ(text(*f.machine.vfs.read_file("/home/alice/new.txt")), "ab");
  EXPECT_EQ(text(*f.machine.vfs.read_file("/home/alice/fresh.txt")), "c");

  const HostStat tmp = *h.stat("/tmp");
  EXPECT_EQ(tmp.mode, 01777u);
  EXPECT_TRUE(tmp.is_dir);
  EXPECT_EQ(tmp.size, 0u);
  EXPECT_EQ(tmp.modified_us, 1789635600000000u);
  EXPECT_EQ(h.stat("/home").value().size, 1u);  // one entry: alice

  ASSERT_TRUE(create_symlink(f.machine.vfs, "/nowhere", "/home/alice/dangling", "alice", 0));
  const HostStat link = *h.lstat("dangling");
  EXPECT_TRUE(link.is_symlink);
  EXPECT_EQ(link.size, 8u);
  EXPECT_EQ(h.stat("dangling").error(), FsErrorKind::NotFound);

  EXPECT_EQ(*h.read_dir("."), (Strings{"dangling", "fresh.txt", "new.txt", "notes.txt"}));
  EXPECT_EQ(h.read_dir("notes.txt").error(), FsErrorKind::NotADirectory);
}

TEST(ComputerHost, MkdirChdirRemoveRename) {
  Fixture f;
  ComputerHost& h = f.host;
  EXPECT_EQ(h.mkdir("/etc", true).error(), FsErrorKind::AlreadyExists);
  EXPECT_EQ(h.mkdir("/a/b", false).error(), FsErrorKind::NotFound);
  EXPECT_EQ(h.mkdir("notes.txt/b", false).error(), FsErrorKind::NotADirectory);
  EXPECT_EQ(h.mkdir("/srv/x", false).error(), FsErrorKind::PermissionDenied);
  EXPECT_TRUE(h.mkdir("a/b/c", true).has_value());
  EXPECT_TRUE(h.mkdir("a/d", false).has_value());

  EXPECT_EQ(h.chdir("notes.txt").error(), FsErrorKind::NotADirectory);
  EXPECT_EQ(h.chdir("missing").error(), FsErrorKind::NotFound);
  ASSERT_TRUE(h.chdir("a/b").has_value());
  EXPECT_EQ(h.cwd(), "/home/alice/a/b");
  EXPECT_EQ(f.machine.cwd, "/home/alice");
  EXPECT_TRUE(h.write_file("f", bytes("1"), false).has_value());
  EXPECT_TRUE(f.machine.vfs.exists("/home/alice/a/b/f"));

  EXPECT_TRUE(h.rename("f", "../g").has_value());
  EXPECT_TRUE(f.machine.vfs.exists("/home/alice/a/g"));
  EXPECT_EQ(h.remove("/home/alice/a", false).error(), FsErrorKind::DirectoryNotEmpty);
  EXPECT_TRUE(h.remove("/home/alice/a", true).has_value());
  EXPECT_FALSE(f.machine.vfs.exists("/home/alice/a"));
}

TEST(ComputerHost, HttpRequests) {
  Fixture f;
  f.kernel.step = 250;
  HostHttpRequest request{std::nullopt,
                          "POST",
                          "http://shop/",
                          {{"Accept", "a"}, {"accept", "b"}, {"X-Y", "1"}},
                          bytes("body")};
  const auto answer = f.host.http_request(request);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(f.kernel.sent.back().headers,
            (std::map<std::string, std::string>{{"accept", "a, b"}, {"x-y", "1"}}));
  EXPECT_EQ(answer->headers, (HeaderList{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(answer->elapsed_us, 250u);

  request.timeout_us = 250;
  EXPECT_TRUE(f.host.http_request(request).has_value());  // only a longer exchange times out
  request.timeout_us = 0;
  EXPECT_EQ(f.host.http_request(request).error(),
            (NetError{"http://shop/ timed out", NetErrorKind::TimedOut}));
  EXPECT_EQ(f.kernel.sent.size(), 3u);  // the timed-out exchange still happened

  f.kernel.failure = SimError::make(ErrorCode::not_found, "no service");
  EXPECT_EQ(f.host.http_request(request).error(),
            (NetError{"no service", NetErrorKind::ConnectionRefused}));
}

TEST(ComputerHost, NamesAndConnections) {
  Fixture f;
  f.machine.processes.spawn(1, "alice", "a", 0, "");  // pid 2
  ComputerHost host(f.machine, f.kernel, 0);
  host.pid = 42;
  EXPECT_EQ(*host.resolve_host("shop"), "10.0.0.9");
  EXPECT_EQ(host.resolve_host("none").error().kind, NetErrorKind::Dns);
  const auto local = host.tcp_connect("localhost", 80);
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->local_address, "127.0.0.1");
  EXPECT_EQ(local->local_port, 32811);
  EXPECT_EQ(local->port, 80);
  const auto remote = host.tcp_connect("shop", 443);
  EXPECT_EQ(remote->local_address, "10.0.2.15");
  EXPECT_EQ(remote->local_port, 32812);
  EXPECT_EQ(host.tcp_connect("shop", 443)->local_port, 32813);

  host.pid = 19999;
  host.port_counter = 65535;
  EXPECT_EQ(host.tcp_connect("shop", 1)->local_port, (32769 + 19999 + 65535) % 65536);
  EXPECT_EQ(host.port_counter, 0);

  // Elapsed time needs both clock readings: one taken before a clock existed
  // is not a reading of 0.
  f.kernel.step = 5;
  EXPECT_EQ(host.tcp_connect("shop", 1)->elapsed_us, 5u);
  f.kernel.clock = false;
  EXPECT_EQ(host.tcp_connect("shop", 1)->elapsed_us, 0u);
}

TEST(NetworkErrorKind, ByCodeThenMessage) {
  using C = ErrorCode;
  const std::vector<std::tuple<ErrorCode, std::string, NetErrorKind>> cases = {
      {C::dns, "x", NetErrorKind::Dns},
      {C::not_found, "whatever unavailable", NetErrorKind::ConnectionRefused},
      {C::connection_refused, "", NetErrorKind::ConnectionRefused},
      {C::unreachable, "", NetErrorKind::HostUnreachable},
      {C::timeout, "", NetErrorKind::TimedOut},
      {C::denied, "", NetErrorKind::PermissionDenied},
      {C::network_denied, "", NetErrorKind::PermissionDenied},
      {C::packet_loss, "", NetErrorKind::ConnectionReset},
      {C::would_block, "", NetErrorKind::ConnectionReset},
      {C::invalid, "", NetErrorKind::InvalidInput},
      {C::unavailable, "", NetErrorKind::NetworkUnreachable},
      {C::network, "network adapter unavailable", NetErrorKind::NetworkUnreachable},
      {C::network, "reset by peer", NetErrorKind::ConnectionReset},
      {C::computer, "", NetErrorKind::ConnectionReset},
  };
  for (const auto& [code, message, kind] : cases) {
    EXPECT_EQ(network_error_kind(SimError::make(code, message)), (NetError{message, kind}))
        << to_string(code);
  }
}

TEST(ComputerHost, RunCommand) {
  Fixture f;
  ASSERT_TRUE(f.machine.vfs.put_dir_all("/x", "alice", 0));
  ASSERT_TRUE(f.machine.vfs.put_file("/x/tool", bytes("echo t\n"), "alice", 0));
  const HeaderList child_path{{"PATH", "/nowhere"}, {"PATH", "/x"}};  // a later entry wins
  // The program is looked up with the child's directory and PATH.
  const std::vector<std::pair<CommandRequest, bool>> searches = {
      {{Strings{}, {}, {}, {}}, false},
      {{Strings{"nosuch"}, {}, {}, {}}, false},
      {{Strings{"tool"}, {}, {}, {}}, false},
      {{Strings{"tool"}, {}, {}, child_path}, true},
      {{Strings{"tool"}, {}, {}, HeaderList{{"HOME", "/"}}}, false},
      {{Strings{"./tool"}, {}, std::string("/x"), {}}, true},
      {{Strings{"ECHO"}, {}, {}, {}}, true},
  };
  for (const auto& [request, found] : searches) {
    const auto r = f.host.run_command(request);
    EXPECT_EQ(r.has_value(), found) << std::get<Strings>(request.command).size();
    if (!found) {
      EXPECT_EQ(r.error(), FsErrorKind::NotFound);
    }
  }

  const auto quoted = f.host.run_command({Strings{"echo", "it's"}, {}, std::string("/tmp"), {}});
  ASSERT_TRUE(quoted.has_value());
  EXPECT_EQ(quoted->stdout, "it's\n");
  EXPECT_EQ(quoted->status, 0);

  const auto pwd = f.host.run_command({std::string("pwd"), {}, std::string("../.."), {}});
  ASSERT_TRUE(pwd.has_value());
  EXPECT_EQ(pwd->stdout, "/\n");
  EXPECT_EQ(f.host.run_command({std::string("pwd"), {}, std::string("notes.txt"), {}}).error(),
            FsErrorKind::NotADirectory);
  EXPECT_EQ(f.host.run_command({std::string("pwd"), {}, std::string("/none"), {}}).error(),
            FsErrorKind::NotFound);
  const auto failing = f.host.run_command({std::string("cat /none"), {}, {}, {}});
  ASSERT_TRUE(failing.has_value());  // a failing command is still a run
  EXPECT_NE(failing->status, 0);
  const auto input = f.host.run_command({std::string("cat"), bytes("in"), {}, {}});
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->stdout, "in");

  // What the child changes of its directory and variables stays with it.
  const auto changes = f.host.run_command({std::string("export Z=1; cd /tmp"), {}, {}, {}});
  ASSERT_TRUE(changes.has_value());
  EXPECT_EQ(changes->status, 0);
  EXPECT_EQ(f.machine.cwd, "/home/alice");
  EXPECT_EQ(f.machine.env.at("PATH"), "/bin:/usr/bin");
  EXPECT_EQ(f.machine.env.size(), 3u);
  EXPECT_EQ(f.machine.script_time_us, 0u);
}

TEST(ShellQuote, Forms) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain-1.2_/x@%+=:,", "plain-1.2_/x@%+=:,"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\"'\"'s'"},
      {"$HOME", "'$HOME'"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shell_quote(in), out) << in;
}

TEST(OfflineKernelHost, FixedAnswersThroughTheHost) {
  Computer machine = make_machine();
  OfflineKernelHost offline;
  ComputerHost host(machine, offline, 0);
  const NetError unavailable{"network adapter unavailable", NetErrorKind::NetworkUnreachable};
  HostHttpRequest request{0, "GET", "http://x/", {}, {}};
  EXPECT_EQ(host.http_request(request).error(), unavailable);  // before any timeout test
  EXPECT_EQ(host.resolve_host("x").error(), unavailable);
  EXPECT_EQ(host.tcp_connect("x", 1).error(), unavailable);
  EXPECT_EQ(host.entropy_u64(), k_offline_entropy);
  EXPECT_EQ(host.entropy_u64(), k_offline_entropy);
  uint64_t state = k_offline_entropy;
  EXPECT_EQ(host.random_u64(), splitmix64_next(state));

  EXPECT_EQ(offline.request_text({}).error(), "network adapter unavailable");
  EXPECT_EQ(offline.advance(5).error(), "clock adapter unavailable");
  EXPECT_EQ(offline.start_service("s", 2).error(), "service adapter unavailable");
  EXPECT_EQ(offline.now(), std::nullopt);
  EXPECT_EQ(offline.request({}).error(),
            SimError::make(ErrorCode::network, "network adapter unavailable"));
  EXPECT_EQ(offline.resolve("x").error(), adapter_unavailable_error());
}

}  // namespace
}  // namespace zl::computer
