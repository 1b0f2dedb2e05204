#include "environment/actions/kernel_actions.hpp"

#include <gtest/gtest.h>

#include "computer/shell/exec.hpp"
#include "environment/actions/families.hpp"
#include "environment/desktop/terminal_open.hpp"
#include "kernel/files.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::actions {
namespace {

using namespace testing;

const SimError k_missing_string = SimError::make(ErrorCode::invalid, "missing string argument");

class KernelActions : public ::testing::Test {
 protected:
  EnvironmentWorld world = action_world();
  std::string session = open(world, {"http.v1", "filesystem.v1", "terminal.v1"});

  Result<Json> fs(std::string op, Json payload, std::string on = "pc") {
    return act(world, session, "filesystem.v1", std::move(op), std::move(on), std::move(payload));
  }
  const kernel::EventRecord& last_event() const { return world.kernel.state->events->back(); }
};

// ---- file system ---------------------------------------------------------------

TEST_F(KernelActions, WriteThenReadRoundTripsAndJournalsTheWrite) {
  ASSERT_EQ(fs("write", Json{{"path", "notes/../a.txt"}, {"content", "h\xC3\xA9"}}), Json());
  EXPECT_EQ(last_event().kind, "filesystem.write");
  EXPECT_EQ(last_event().actor, "agent");
  const auto read = fs("read", Json{{"path", "/home/alice/a.txt"}});
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, (Json{{"content", "h\xC3\xA9"}, {"bytes", {104, 195, 169}}}));
}

TEST_F(KernelActions, ReadReplacesIllFormedUtf8ButKeepsTheBytes) {
  const std::vector<uint8_t> bytes = {'a', 0xFF, 0xE2, 0x82, 'b', 0xF0, 0x9F, 0x98, 0x80, 0xC0};
  ASSERT_TRUE(kernel::write_file(world.kernel, "pc", "t", "/tmp/raw", bytes));
  const auto read = fs("read", Json{{"path", "/tmp/raw"}});
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ((*read)["content"],
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ((*read)["bytes"], Json(bytes));
}

TEST_F(KernelActions, PayloadFieldsAreReadInOrderBeforeTheKernelIsAsked) {
  const size_t journalled = world.kernel.state->events->size();
  const struct {
    const char* op;
    Json payload;
    const char* machine;
    SimError error;
  } cases[] = {
      {"write", Json{{"content", "x"}}, "pc", k_missing_string},
      {"write", Json{{"path", "/tmp/x"}}, "pc", k_missing_string},
      {"write", Json{{"path", "/tmp/x"}, {"content", 5}}, "pc", k_missing_string},
      {"read", Json::object(), "ghost", k_missing_string},
      {"read", Json::array({"/tmp/x"}), "pc", k_missing_string},
      // Listing and stat find the computer first.
      {"list", Json::object(), "ghost", SimError::make(ErrorCode::not_found, "computer ghost")},
      {"stat", Json::object(), "ghost", SimError::make(ErrorCode::not_found, "computer ghost")},
      {"list", Json("/tmp"), "pc", k_missing_string},
      {"stat", Json(), "pc", k_missing_string},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(fs(c.op, c.payload, c.machine)), c.error)
        << c.op << " " << json::to_text(c.payload);
  EXPECT_EQ(world.kernel.state->events->size(), journalled);
  EXPECT_FALSE(machine(world, "pc").vfs.exists("/tmp/x"));
}

TEST_F(KernelActions, KernelFileErrorsPassThrough) {
  const SimError e = error_of(fs("read", Json{{"path", "/missing"}}));
  EXPECT_EQ(e.code, ErrorCode::computer);
  EXPECT_FALSE(e.reason);
}

TEST_F(KernelActions, ListHidesWhyAccessOrReadingFailed) {
  computer::Computer& pc = machine(world, "pc");
  ASSERT_TRUE(pc.vfs.put_dir_all("/home/alice/d", "alice", 0));
  for (const char* name : {"b", "a", "c"})
    ASSERT_TRUE(pc.vfs.put_file(std::string("/home/alice/d/") + name, {}, "alice", 0));
  ASSERT_TRUE(pc.vfs.put_dir_all("/private", "root", 0));
  ASSERT_TRUE(pc.vfs.set_mode("/private", 0700, "root"));

  const auto listed = fs("list", Json{{"path", "d"}});
  ASSERT_TRUE(listed) << listed.error().display();
  EXPECT_EQ(*listed, Json(pc.vfs.read_dir("/home/alice/d").value()));  // the file system's order
  EXPECT_EQ(listed->size(), 3u);

  const SimError denied = SimError::make(ErrorCode::denied, "directory access denied");
  const SimError not_dir = SimError::make(ErrorCode::not_found, "directory");
  EXPECT_EQ(error_of(fs("list", Json{{"path", "/private"}})), denied);
  EXPECT_EQ(error_of(fs("list", Json{{"path", "/nowhere"}})), denied);
  EXPECT_EQ(error_of(fs("list", Json{{"path", "d/a"}})), denied);  // a file is not searchable
  ASSERT_TRUE(pc.vfs.set_mode("/home/alice/d/a", 0755, "root"));
  EXPECT_EQ(error_of(fs("list", Json{{"path", "d/a"}})), not_dir);

  // Root passes every check, so only the reading can fail.
  machine(world, "pc").user = "root";
  EXPECT_TRUE(fs("list", Json{{"path", "/private"}}));
  EXPECT_EQ(error_of(fs("list", Json{{"path", "/nowhere"}})), not_dir);
  EXPECT_EQ(error_of(fs("list", Json{{"path", "/home/alice/d/a"}})), not_dir);
}

TEST_F(KernelActions, StatFollowsLinksWithoutPermissionChecks) {
  computer::Computer& pc = machine(world, "pc");
  ASSERT_TRUE(pc.vfs.put_dir_all("/private", "root", 0));
  ASSERT_TRUE(pc.vfs.put_file("/private/f", {'a', 'b'}, "root", 0));
  ASSERT_TRUE(pc.vfs.set_mode("/private", 0700, "root"));
  ASSERT_TRUE(computer::create_symlink(pc.vfs, "/private/f", "/home/alice/link", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(pc.vfs, "/gone", "/home/alice/dangling", "alice", 0));

  const auto stat = fs("stat", Json{{"path", "link"}});
  ASSERT_TRUE(stat) << stat.error().display();
  EXPECT_EQ((*stat)["size"], 2);
  EXPECT_EQ((*stat)["owner"], "root");
  EXPECT_EQ((*stat)["is_symlink"], false);
  EXPECT_EQ((*stat)["target"], nullptr);
  for (const char* key :
       {"inode", "group", "mode", "links", "is_dir", "created", "accessed", "modified", "changed"})
    EXPECT_TRUE(stat->contains(key)) << key;
  EXPECT_EQ(error_of(fs("stat", Json{{"path", "dangling"}})),
            SimError::make(ErrorCode::not_found, "path"));
}

// ---- HTTP ------------------------------------------------------------------------

TEST_F(KernelActions, HttpReadsObjectAndArrayFormsOfTheRequest) {
  const Json echoed = Json{{"status", 200}, {"headers", {{"x-service", "api"}}}, {"body", {1, 2}}};
  const Json payloads[] = {
      Json{{"method", "POST"}, {"url", "http://api.test/"}, {"body", {1, 2}}, {"extra", 1}},
      Json::array({"POST", "http://api.test/", {{"x-a", "1"}}, {1, 2}}),
  };
  for (const Json& payload : payloads) {
    const auto r = act(world, session, "http.v1", "request", "pc", payload);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, echoed);
  }
  // Headers and body left out are sent empty.
  const auto bare =
      act(world, session, "http.v1", "request", "pc", Json::array({"GET", "http://api.test/"}));
  ASSERT_TRUE(bare) << bare.error().display();
  EXPECT_EQ((*bare)["body"], Json::array());
  EXPECT_EQ(kernel::data_value(kernel::testing::last_of(world.kernel, "http.submitted"))["request"],
            (Json{{"method", "GET"},
                  {"url", "http://api.test/"},
                  {"headers", Json::object()},
                  {"body", Json::array()}}));
}

TEST_F(KernelActions, HttpRefusesMalformedRequestsAsSerializationErrors) {
  const Json payloads[] = {
      Json{{"method", "GET"}},
      Json{{"method", "GET"}, {"url", 5}},
      Json{{"method", "GET"}, {"url", "http://api.test/"}, {"headers", {{"a", 1}}}},
      Json{{"method", "GET"}, {"url", "http://api.test/"}, {"body", {256}}},
      Json::array({"GET"}),
      Json::array({"GET", "http://api.test/", Json::object(), Json::array(), 1}),
      Json("GET http://api.test/"),
      Json(),
  };
  for (const Json& payload : payloads) {
    const SimError e = error_of(act(world, session, "http.v1", "request", "pc", payload));
    EXPECT_EQ(e.code, ErrorCode::serialization) << json::to_text(payload);
    EXPECT_FALSE(e.reason);
  }
}

TEST_F(KernelActions, HttpTransportErrorsPassThrough) {
  const SimError e = error_of(act(world, session, "http.v1", "request", "pc",
                                  Json{{"method", "GET"}, {"url", "http://nowhere.test/"}}));
  EXPECT_EQ(e.code, ErrorCode::dns);
}

// ---- terminal ----------------------------------------------------------------------

TEST_F(KernelActions, TerminalResultIsAnsweredAndKeptOnTheMachineSession) {
  const auto r = act(world, session, "terminal.v1", "execute", "pc", Json{{"command", "echo hi"}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["stdout"], "hi\n");
  EXPECT_EQ((*r)["exit_code"], 0);
  EXPECT_FALSE(r->contains("open"));
  EXPECT_EQ(world.sessions->at(session).machines.at("pc").terminal, *r);
  EXPECT_EQ(last_event().kind, "terminal.output");

  EXPECT_EQ(error_of(act(world, session, "terminal.v1", "execute", "pc", Json{{"cmd", "ls"}})),
            k_missing_string);
}

TEST_F(KernelActions, TerminalOnAMachineOutsideTheSessionRunsThenFails) {
  const auto r = act(world, session, "terminal.v1", "execute", "box", Json{{"command", "echo hi"}});
  EXPECT_EQ(error_of(r), SimError::make(ErrorCode::denied, "machine unavailable"));
  EXPECT_EQ(last_event().kind, "terminal.output");
  EXPECT_EQ(last_event().machine, "box");
}

// ---- opening what a command asked to open -------------------------------------------

TEST_F(KernelActions, OpenRequestsWithoutTheApplicationGrantFailLineByLine) {
  zl::shell::ExecResult result;
  result.stderr = "warn\n";
  result.open = {"/home/alice", "https://web.test/"};
  ASSERT_TRUE(desktop::launch_application({world, session, "pc", "agent"}, result));
  EXPECT_TRUE(result.open.empty());
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.stderr,
            "warn\n"
            "xdg-open: cannot open /home/alice: "
            "this action also requires the application.v1 action family\n"
            "xdg-open: cannot open https://web.test/: "
            "this action also requires the application.v1 action family\n");

  zl::shell::ExecResult quiet;
  quiet.stdout = "ok";
  ASSERT_TRUE(desktop::launch_application({world, session, "pc", "agent"}, quiet));
  zl::shell::ExecResult untouched;
  untouched.stdout = "ok";
  EXPECT_EQ(quiet, untouched);

  EXPECT_EQ(desktop::launch_application({world, "session-9", "pc", "agent"}, result).error(),
            SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session"));
}

TEST_F(KernelActions, OpenRequestsPickTheirApplicationAndReportFailedLaunches) {
  const std::string granted = open(world, {"terminal.v1", "application.v1"});
  zl::shell::ExecResult result;
  result.open = {"https://web.test/", "http:/x", "/home/alice"};
  ASSERT_TRUE(desktop::launch_application({world, granted, "pc", "agent"}, result));
  EXPECT_EQ(result.exit_code, 3);
  // Each line names the chosen application, whatever the launch answered.
  EXPECT_NE(result.stderr.find("xdg-open: cannot open https://web.test/ with browser: "),
            std::string::npos);
  EXPECT_NE(result.stderr.find("xdg-open: cannot open /home/alice with files: "),
            std::string::npos);
  EXPECT_EQ(result.stderr.find("http:/x with browser"), std::string::npos);

  // A path needs the machine's file system: an unknown machine ends the call.
  zl::shell::ExecResult lost;
  lost.open = {"/tmp"};
  EXPECT_EQ(desktop::launch_application({world, granted, "ghost", "agent"}, lost).error(),
            SimError::make(ErrorCode::not_found, "computer ghost"));
}

}  // namespace
}  // namespace zl::environment::actions
