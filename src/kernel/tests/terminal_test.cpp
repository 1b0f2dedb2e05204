#include "kernel/terminal.hpp"

#include <gtest/gtest.h>

#include "common/json_writer.hpp"
#include "computer/shell/runner.hpp"
#include "kernel/kernel_host.hpp"
#include "tests/support/machine_world.hpp"

namespace zl::kernel {
namespace {

using testing::events;
using testing::machine_world;

const computer::Computer& machine(const Kernel& k, const char* id) {
  return *k.state->computers.at(id);
}

TEST(Terminal, UnknownMachineJournalsNothing) {
  Kernel k = machine_world();
  EXPECT_EQ(run_terminal(k, "nope", "agent", "echo hi").error(),
            SimError::make(ErrorCode::not_found, "computer nope"));
  EXPECT_EQ(run_terminal_interactive(k, "nope", "agent", "echo hi").error(),
            SimError::make(ErrorCode::not_found, "computer nope"));
  EXPECT_EQ(run_terminal_in(k, "nope", "agent", "/tmp", "pwd").error(),
            SimError::make(ErrorCode::not_found, "computer nope"));
  EXPECT_TRUE(events(k).empty());
}

TEST(Terminal, JournalsInputAndOutputAroundTheCommand) {
  Kernel k = machine_world();
  const auto r = run_terminal(k, "pc", "agent", "cat notes.txt");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->stdout, "hello\n");
  EXPECT_EQ(r->exit_code, 0);
  EXPECT_GT(r->pid, 1u);

  // The line's process is released through the host in between; whatever
  // the network traced for that carries no actor.
  ASSERT_GE(events(k).size(), 2u);
  EXPECT_EQ(events(k)[0].kind, "terminal.input");
  EXPECT_EQ(events(k)[0].data, (Json{{"command", "cat notes.txt"}}));
  for (size_t i = 1; i + 1 < events(k).size(); ++i) {
    EXPECT_TRUE(events(k)[i].kind.starts_with("network.")) << events(k)[i].kind;
    EXPECT_EQ(events(k)[i].actor, std::nullopt);
  }
  const EventRecord& out = events(k).back();
  EXPECT_EQ(out.kind, "terminal.output");
  EXPECT_EQ(*out.machine, "pc");
  EXPECT_EQ(*out.actor, "agent");
  EXPECT_EQ(out.data, (Json{{"clear", false},
                            {"exit_code", 0},
                            {"pid", r->pid},
                            {"stderr", ""},
                            {"stdout", "hello\n"}}));
  // The machine is back in its table, its line's process ended.
  const computer::Process* p = machine(k, "pc").processes.find(r->pid);
  EXPECT_TRUE(p == nullptr || !p->state.alive());
}

TEST(Terminal, OutputRecordForm) {
  shell::ExecResult r;
  r.stdout = "o";
  r.stderr = "e";
  r.exit_code = -3;
  r.pid = 9;
  EXPECT_EQ(json::to_text(exec_result_to_value(r)),
            R"({"clear":false,"exit_code":-3,"pid":9,"stderr":"e","stdout":"o"})");
  r.open = {"b.txt", "a.txt"};
  r.clear = true;
  EXPECT_EQ(
      json::to_text(exec_result_to_value(r)),
      R"({"clear":true,"exit_code":-3,"open":["b.txt","a.txt"],"pid":9,"stderr":"e","stdout":"o"})");
}

TEST(Terminal, ShellLimitsComeBackInTheResult) {
  Kernel k = machine_world();
  const std::string longest(shell::k_max_line_bytes, ' ');
  EXPECT_EQ(run_terminal(k, "pc", "a", longest)->exit_code, 0);
  const auto r = run_terminal(k, "pc", "a", longest + " ");
  EXPECT_EQ(*r, (shell::ExecResult{"", "shell: command exceeds 64 KiB limit\n", {}, 0, 2, false}));

  struct Offline : shell::KernelHost {
    std::expected<protocol::HttpResponse, std::string> request_text(
        const protocol::HttpRequest&) override {
      return std::unexpected("");
    }
    void process_exited(uint64_t) override {}
    std::expected<uint64_t, std::string> advance(uint64_t) override { return 0; }
    std::expected<std::string, std::string> start_service(std::string_view, uint64_t) override {
      return "";
    }
    uint64_t entropy() override { return 0; }
    std::optional<uint64_t> now() override { return 0; }
    Result<protocol::HttpResponse> request(const protocol::HttpRequest&) override {
      return std::unexpected(SimError{});
    }
    Result<std::vector<std::string>> resolve(std::string_view) override {
      return std::vector<std::string>{};
    }
    Result<std::string> tcp_probe(std::string_view, uint16_t) override { return std::string(); }
  } host;
  computer::Computer m = machine(k, "pc");
  EXPECT_EQ(shell::run_command_line(m, "true", 0, host, 32, std::nullopt).exit_code, 0);
  EXPECT_EQ(shell::run_command_line(m, "true", 0, host, 33, std::nullopt),
            (shell::ExecResult{"", "shell: execution nesting exceeds 32\n", {}, 0, 2, false}));
}

TEST(Terminal, RunInFolderPutsTheWorkingDirectoryBack) {
  Kernel k = machine_world();
  const auto r = run_terminal_in(k, "pc", "agent", "/tmp", "cd /usr/bin");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->cwd, "/usr/bin");
  EXPECT_EQ(machine(k, "pc").cwd, "/home/alice");

  const auto here = run_terminal_in(k, "pc", "agent", "../../tmp", "pwd");
  EXPECT_EQ(here->result.stdout, "/tmp\n");
  EXPECT_EQ(here->cwd, "/tmp");

  // A file the user may read and execute passes the access check and is
  // then refused as not being a folder.
  ASSERT_TRUE(
      k.state.mut().computers.at("pc").mut().vfs.set_mode("/home/alice/notes.txt", 0755, "alice"));
  const size_t before = events(k).size();
  EXPECT_EQ(run_terminal_in(k, "pc", "agent", "notes.txt", "pwd").error(),
            SimError::make(ErrorCode::not_found, "directory"));
  EXPECT_EQ(run_terminal_in(k, "pc", "agent", "/missing", "pwd").error().code, ErrorCode::computer);
  EXPECT_EQ(events(k).size(), before);
  EXPECT_EQ(machine(k, "pc").cwd, "/home/alice");
}

TEST(Terminal, InteractiveFlagOnlyDuringTheCommand) {
  Kernel k = machine_world();
  ASSERT_TRUE(run_terminal_interactive(k, "pc", "agent", "echo x"));
  EXPECT_FALSE(machine(k, "pc").interactive_terminal);
  EXPECT_EQ(events(k).back().kind, "terminal.output");
}

TEST(KernelHostOps, StartServiceOnlyWhereThePlacementIs) {
  Kernel k = machine_world();
  KernelHost on_pc(k, "pc", "agent");
  EXPECT_EQ(on_pc.start_service("api", 5).error(), "service api is not placed on pc");
  EXPECT_EQ(on_pc.start_service("ghost", 5).error(), "service ghost is not placed on pc");
  EXPECT_TRUE(events(k).empty());

  KernelHost on_box(k, "box", "agent");
  EXPECT_EQ(*on_box.start_service("api", 5), "srv:8080");
  ASSERT_EQ(events(k).size(), 1u);
  EXPECT_EQ(events(k)[0].kind, "service.started");
  EXPECT_EQ(*events(k)[0].machine, "box");
  EXPECT_EQ(events(k)[0].data, (Json{{"pid", 5u}, {"service", "api"}}));
}

TEST(KernelHostOps, EntropyIsEachMachinesOwnStream) {
  Kernel k = machine_world(99);
  KernelHost a(k, "pc", "one");
  KernelHost b(k, "pc", "two");
  KernelHost other(k, "box", "one");
  Determinism expected{99, {}, {}};
  const uint64_t first = expected.draw("computer/pc/entropy");
  const uint64_t second = expected.draw("computer/pc/entropy");
  EXPECT_EQ(a.entropy(), first);
  EXPECT_EQ(b.entropy(), second);  // another actor, the same stream
  EXPECT_EQ(other.entropy(), expected.draw("computer/box/entropy"));
  EXPECT_EQ(a.now(), std::optional<uint64_t>(0));
}

TEST(KernelHostOps, AdvanceMovesTheClock) {
  Kernel k = machine_world();
  KernelHost host(k, "pc", "agent");
  EXPECT_EQ(*host.advance(250), 250u);
  EXPECT_EQ(host.advance(UINT64_MAX).error(), "determinism: logical clock overflow");
  EXPECT_EQ(k.state->clock.tick, 250u);
}

TEST(KernelHostOps, ResolveFailureIsCodeAndMessage) {
  Kernel k = machine_world();
  KernelHost host(k, "pc", "agent");
  const auto r = host.resolve("nowhere.invalid");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, ErrorCode::dns);
  // Whatever the network traced is journalled under the host's actor.
  for (const EventRecord& e : events(k)) {
    EXPECT_TRUE(e.kind.starts_with("network."));
    EXPECT_EQ(e.actor, std::optional<std::string>("agent"));
  }
}

}  // namespace
}  // namespace zl::kernel
