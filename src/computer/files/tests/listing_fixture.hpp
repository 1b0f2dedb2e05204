#pragma once
// A shell on a small machine plus direct ways to shape its files (sizes,
// times, modes, owners, links) for the listing family's tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "computer/files/file_commands.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::files::testing {

// What a line printed and how it ended.
struct Ran {
  int32_t code = 0;
  std::string out;
  std::string err;
  bool operator==(const Ran&) const = default;
  friend void PrintTo(const Ran& r, std::ostream* os) {
    *os << "code=" << r.code << " out=\"" << r.out << "\" err=\"" << r.err << "\"";
  }
};
inline Ran ok(std::string out) { return {0, std::move(out), ""}; }
inline Ran failed(int32_t code, std::string err) { return {code, "", std::move(err)}; }

struct Machine : shell::testing::Shell {
  Ran line(std::string_view text) {
    shell::ExecResult r = run(text);
    return {r.exit_code, std::move(r.stdout), std::move(r.stderr)};
  }
  // One command straight through its row of the listing family, whatever
  // other hub might claim the name first; the error text is bare.
  Ran direct(std::vector<std::string> args) {
    const auto rows = listing_commands();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const shell::CommandEntry& e) { return e.name == args[0]; });
    EXPECT_NE(row, rows.end()) << args[0];
    if (row == rows.end()) return {};
    const std::span<const std::string> all = args;
    const shell::CommandCall call{machine, args[0], args[0], all, all.subspan(1), {}, now, host, 0};
    const shell::testing::Outcome o = shell::testing::flatten(row->run(call));
    return {static_cast<int32_t>(o.code), o.out, o.err};
  }
  // Absolute paths; the owner is the machine's user unless set later.
  // Missing parent folders are made too.
  void file(std::string_view path, std::string_view content = "", uint64_t time = 0) {
    ASSERT_TRUE(machine.vfs.put_dir_all(computer::parent_path(path), machine.user, time)) << path;
    ASSERT_TRUE(machine.vfs.put_file(path, computer::Bytes(content.begin(), content.end()),
                                     machine.user, time))
        << path;
  }
  void dir(std::string_view path, uint64_t time = 0) {
    ASSERT_TRUE(machine.vfs.put_dir_all(path, machine.user, time)) << path;
  }
  void link(std::string_view target, std::string_view path, uint64_t time = 0) {
    ASSERT_TRUE(computer::create_symlink(machine.vfs, target, path, machine.user, time)) << path;
  }
  void mode(std::string_view path, uint16_t bits) {
    ASSERT_TRUE(machine.vfs.set_mode(path, bits, "root")) << path;
  }
  void owner(std::string_view path, std::string owner, std::string group) {
    ASSERT_TRUE(machine.vfs.set_owner(path, owner, group, "root", 0, false)) << path;
  }
  computer::Metadata meta(std::string_view path, bool follow = false) const {
    auto m = machine.vfs.metadata(path, follow);
    EXPECT_TRUE(m) << path;
    return m ? *m : computer::Metadata{};
  }
  bool exists(std::string_view path) const { return machine.vfs.metadata(path, false).has_value(); }
};

}  // namespace zl::files::testing
