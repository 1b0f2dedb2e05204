#pragma once
// A machine whose user owns the empty directory /w (the working directory),
// for running git lines through the shell, and the body a hosting service
// answers a fetch with.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/git/identity.hpp"
#include "computer/git/repository.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::git::testing {

struct GitShell : shell::testing::Shell {
  GitShell() {
    EXPECT_TRUE(machine.vfs.put_dir_all("/w", "alice", 0));
    machine.cwd = "/w";
  }
  // Writes a file as the machine's user (relative paths below /w).
  void write(std::string_view path, std::string_view content) {
    const std::string full = path.starts_with("/") ? std::string(path) : "/w/" + std::string(path);
    ASSERT_TRUE(machine.vfs.create_dir_all(full.substr(0, full.rfind('/')), "alice", now));
    ASSERT_TRUE(machine.vfs.write_file(full, computer::Bytes(content.begin(), content.end()),
                                       "alice", now));
  }
  bool exists(std::string_view path) const { return machine.vfs.exists(path); }
  std::string state(std::string_view root = "/w") const { return file(state_file(root)); }
  Repository repository(std::string_view root = "/w") const {
    auto loaded = load_repository(state(root));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error());
    return loaded ? *loaded : Repository{};
  }
  // Runs a line that must succeed quietly on stderr; answers its stdout.
  std::string ok(std::string_view line) {
    const shell::ExecResult r = run(line);
    EXPECT_EQ(r.stderr, "") << line;
    EXPECT_EQ(r.exit_code, 0) << line;
    return r.stdout;
  }
  // Runs a line that must fail; answers its stderr and checks the status.
  std::string fails(std::string_view line, int32_t status = 1) {
    const shell::ExecResult r = run(line);
    EXPECT_EQ(r.exit_code, status) << line;
    EXPECT_EQ(r.stdout, "") << line;
    return r.stderr;
  }
};

// One commit as a hosting service publishes it, with its identifier.
struct Published {
  std::string id;
  WireCommit wire;
};
inline Published publish(std::vector<std::string> parents, std::map<std::string, std::string> files,
                         std::string message, uint64_t tick = 5) {
  WireCommit wire{std::move(parents), std::move(files), std::move(message), "bob", tick};
  return {wire_commit_id(wire), wire};
}
// {"refs":{...},"objects":{...}} with each object in its identity form.
inline std::string remote_body(const std::vector<std::pair<std::string, std::string>>& refs,
                               const std::vector<Published>& objects) {
  std::string body = "{\"refs\":{";
  for (size_t i = 0; i < refs.size(); ++i) {
    body += (i ? ",\"" : "\"") + refs[i].first + "\":\"" + refs[i].second + "\"";
  }
  body += "},\"objects\":{";
  for (size_t i = 0; i < objects.size(); ++i) {
    body += (i ? ",\"" : "\"") + objects[i].id + "\":" + objects[i].wire.serialize();
  }
  return body + "}}";
}
inline protocol::HttpResponse answer(std::string body, uint16_t status = 200) {
  protocol::HttpResponse response;
  response.status = status;
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace zl::git::testing
