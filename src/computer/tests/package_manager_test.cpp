#include "computer/package_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.hpp"

namespace zl::computer {
namespace {

using Strings = std::vector<std::string>;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Package pkg(std::string name, std::string version, std::map<std::string, std::string> deps = {},
            std::map<std::string, Bytes> files = {}, Strings executables = {}) {
  return Package{std::move(name), std::move(version), std::move(deps), std::move(files),
                 std::move(executables)};
}

struct Machine {
  Vfs vfs;
  PackageManager packages;
  explicit Machine(std::vector<Package> catalog) {
    (void)vfs.put_dir_all("/usr/bin", "ann", 0);
    for (Package& p : catalog) packages.add_to_catalog(std::move(p));
  }
  // Every refusal has code "invalid"; the tables compare its message.
  std::expected<Strings, std::string> install(std::string_view request) {
    return plain(packages.install(request, vfs, "ann", 3));
  }
  std::expected<void, std::string> uninstall(std::string_view name) {
    return plain(packages.uninstall(name, vfs));
  }
  template <class T>
  static std::expected<T, std::string> plain(Result<T> r) {
    if (r) {
      if constexpr (std::is_void_v<T>) {
        return {};
      } else {
        return std::move(*r);
      }
    }
    EXPECT_EQ(r.error().code, ErrorCode::invalid) << r.error().message;
    return std::unexpected(r.error().message);
  }
  std::string text(std::string_view path) const {
    const auto content = vfs.read_file(path);
    return content ? std::string(content->begin(), content->end())
                   : "<" + content.error().display() + ">";
  }
};

std::string error_of(const std::expected<Strings, std::string>& r) {
  return r ? std::string("<installed>") : r.error();
}

TEST(PackageCatalog, NewestFirstAndReplacedVersions) {
  PackageManager m;
  for (const char* v : {"1.0.0", "2.0.0", "1.10", "v2.0.0", "1.2"}) m.add_to_catalog(pkg("t", v));
  m.add_to_catalog(pkg("t", "1.2", {{"x", "*"}}));
  Strings order;
  for (const Package& p : m.catalog.at("t")) order.push_back(p.version);
  // Equal keys keep their order of arrival.
  EXPECT_EQ(order, (Strings{"2.0.0", "v2.0.0", "1.10", "1.2", "1.0.0"}));
  EXPECT_EQ(m.catalog.at("t")[3].dependencies.size(), 1u);
  EXPECT_TRUE(m.installed.empty());
}

TEST(PackageInstall, ChoosesByConstraint) {
  struct Case {
    const char* request;
    std::expected<Strings, std::string> want;
    const char* version;  // of tool afterwards, or nullptr
  };
  const std::vector<Case> cases = {
      {"tool", Strings{"tool"}, "2.0.0"},
      {"tool@^1", Strings{"tool"}, "1.0.0"},
      {"tool@", Strings{"tool"}, "2.0.0"},
      {"tool@~3", std::unexpected("no compatible version for tool: ~3"), nullptr},
      {"other", std::unexpected("package not found: other"), nullptr},
      {"@scope", std::unexpected("package not found: @scope"), nullptr},
  };
  for (const Case& c : cases) {
    Machine m({pkg("tool", "1.0.0", {}, {}, {"tool"}), pkg("tool", "2.0.0", {}, {}, {"tool"})});
    EXPECT_EQ(m.install(c.request), c.want) << c.request;
    if (c.version != nullptr) {
      EXPECT_EQ(m.packages.installed.at("tool"), c.version);
      EXPECT_EQ(m.text("/usr/bin/tool"), "#!qx-package\ntool\ntool\n");
    } else {
      EXPECT_TRUE(m.packages.installed.empty());
    }
  }
}

TEST(PackageInstall, ScopedNamesAndDependencyChoice) {
  Machine m({pkg("app", "2.0", {{"lib", "^2"}}), pkg("app", "1.0", {{"lib", "^1"}}),
             pkg("lib", "2.1"), pkg("lib", "1.4"), pkg("@scope/lib", "2.5"),
             pkg("@scope/lib", "3.0")});
  EXPECT_EQ(m.install("@scope/lib@^2"), Strings{"@scope/lib"});
  EXPECT_EQ(m.packages.installed.at("@scope/lib"), "2.5");

  Machine newest = m;
  EXPECT_EQ(newest.install("app"), (Strings{"app", "lib"}));
  EXPECT_EQ(newest.packages.installed.at("lib"), "2.1");
  EXPECT_EQ(newest.packages.receipts.at("app").dependencies, Strings{"lib"});

  Machine older = m;
  EXPECT_EQ(older.install("app@^1"), (Strings{"app", "lib"}));
  EXPECT_EQ(older.packages.installed.at("lib"), "1.4");
  // The key of "1" is neither 2.0 nor 1.0.
  Machine fresh = older;
  fresh.packages.installed.clear();
  fresh.packages.receipts.clear();
  EXPECT_EQ(error_of(fresh.install("app@1")), "no compatible version for app: 1");
}

TEST(PackageInstall, InstalledPackagesAreHeld) {
  Machine m({pkg("zapp", "1.0", {{"lib", "^2"}}), pkg("app", "1.0", {{"lib", "^2"}}),
             pkg("lib", "1.5.0"), pkg("lib", "2.0.0")});
  ASSERT_TRUE(m.install("lib@1.5.0").has_value());
  const Vfs before = m.vfs;
  // lib is held at 1.5.0; the error names the first request in name order,
  // whichever package actually failed.
  EXPECT_EQ(error_of(m.install("zapp")), "no compatible version for lib: =1.5.0");
  EXPECT_EQ(error_of(m.install("app")), "no compatible version for app: *");
  EXPECT_FALSE(m.packages.installed.contains("app"));
  EXPECT_TRUE(m.vfs.nodes.shares_with(before.nodes));
  EXPECT_EQ(m.install("lib@1.5.0"), Strings{});  // already there: nothing changes
}

TEST(PackageInstall, CyclesResolveOnceOrFailWhole) {
  // A cycle that can be met installs each package once.
  Machine ok({pkg("a", "1.0", {{"b", "^1"}}), pkg("b", "1.0", {{"a", "^1"}})});
  EXPECT_EQ(ok.install("a"), (Strings{"a", "b"}));
  // One that cannot sends the search back to the first name.
  Machine bad({pkg("a", "1.0", {{"b", "^1"}}), pkg("b", "1.0", {{"a", "^2"}})});
  EXPECT_EQ(bad.install("a"), std::unexpected(std::string("no compatible version for a: *")));
  EXPECT_TRUE(bad.packages.installed.empty());
  EXPECT_TRUE(bad.packages.receipts.empty());
}

TEST(PackageInstall, UpgradeReplacesFiles) {
  Machine m({pkg("tool", "1.0.0", {},
                 {{"/opt/tool/old", bytes("o")}, {"/opt/tool/keep", bytes("1")}}, {"tool"})});
  ASSERT_TRUE(m.install("tool").has_value());
  m.packages.add_to_catalog(pkg("tool", "2.0.0", {}, {{"/opt/tool/keep", bytes("2")}}, {"tool"}));
  EXPECT_EQ(m.install("tool"), Strings{"tool"});
  EXPECT_FALSE(m.vfs.exists("/opt/tool/old"));
  EXPECT_EQ(m.text("/opt/tool/keep"), "2");
  EXPECT_EQ(m.packages.installed.at("tool"), "2.0.0");
  EXPECT_EQ(m.packages.receipts.at("tool"),
            (PackageReceipt{"2.0.0", {"/opt/tool/keep", "/usr/bin/tool"}, {}}));
}

TEST(PackageInstall, FileConflictsAndOwnScripts) {
  Machine m({pkg("first", "1.0", {}, {}, {"run"}),
             pkg("second", "1.0", {}, {{"/opt/x", bytes("x")}}, {"run"}),
             pkg("own", "1.0", {}, {{"/usr/bin/own", bytes("mine")}}, {"own"})});
  ASSERT_TRUE(m.install("first").has_value());
  EXPECT_EQ(m.install("second"),
            std::unexpected(std::string("file conflict: /usr/bin/run owned by first")));
  EXPECT_FALSE(m.vfs.exists("/opt/x"));

  ASSERT_TRUE(m.install("own").has_value());
  EXPECT_EQ(m.text("/usr/bin/own"), "mine");
  EXPECT_EQ(m.vfs.node(*m.vfs.resolve("/usr/bin/own", true)).mode, 0755);
}

TEST(PackageInstall, FailureLateLeavesEverythingAsItWas) {
  // Three packages written in name order; the third cannot write below a file.
  Machine m({pkg("a", "1.0", {{"b", "*"}, {"c", "*"}}, {{"/opt/a", bytes("a")}}),
             pkg("b", "1.0", {}, {{"/opt/b", bytes("b")}}),
             pkg("c", "1.0", {}, {{"/opt/a/inner", bytes("c")}})});
  const Vfs before = m.vfs;
  EXPECT_EQ(m.install("a"), std::unexpected(std::string("not a directory: /opt/a")));
  EXPECT_TRUE(m.packages.installed.empty());
  EXPECT_TRUE(m.packages.receipts.empty());
  EXPECT_TRUE(m.vfs.nodes.shares_with(before.nodes));
  EXPECT_FALSE(m.vfs.exists("/opt"));

  Machine empty_name({pkg("e", "1.0", {}, {}, {""})});
  EXPECT_EQ(empty_name.install("e"), std::unexpected(std::string("is a directory: /usr/bin/")));
}

TEST(PackageUninstall, RefusalsAndRemoval) {
  Machine m({pkg("app", "1.0", {{"lib", "*"}}, {{"/opt/app/x", bytes("x")}}, {"app"}),
             pkg("lib", "1.0", {}, {}, {"lib"})});
  ASSERT_TRUE(m.install("app").has_value());
  EXPECT_EQ(m.uninstall("lib"), std::unexpected(std::string("required by app")));
  EXPECT_EQ(m.uninstall("nope"), std::unexpected(std::string("package not installed")));
  ASSERT_TRUE(m.uninstall("app").has_value());
  EXPECT_FALSE(m.vfs.exists("/opt/app/x"));
  EXPECT_FALSE(m.vfs.exists("/usr/bin/app"));
  EXPECT_TRUE(m.vfs.exists("/opt/app"));  // directories stay
  EXPECT_FALSE(m.packages.installed.contains("app"));
  EXPECT_FALSE(m.packages.receipts.contains("app"));
  EXPECT_TRUE(m.uninstall("lib").has_value());
}

TEST(PackageInstall, ExecutableNamesStayInsideUsrBin) {
  // A launcher is written to /usr/bin/<name>: a name that is not one plain
  // entry would land elsewhere, over a file of the machine.
  for (const char* name :
       {"../../home/ann/notes.txt", "..", ".", "a/b", "..\\..\\etc\\x", "/etc/passwd"}) {
    Machine m({pkg("bad", "1.0", {}, {{"/opt/bad", bytes("b")}}, {"ok", name})});
    ASSERT_TRUE(m.vfs.put_dir_all("/home/ann", "ann", 0).has_value());
    ASSERT_TRUE(m.vfs.put_file("/home/ann/notes.txt", bytes("mine"), "ann", 0).has_value());
    const Vfs before = m.vfs;
    EXPECT_EQ(m.install("bad"), std::unexpected("invalid executable name: " + std::string(name)))
        << name;
    EXPECT_TRUE(m.vfs.nodes.shares_with(before.nodes)) << name;
    EXPECT_EQ(m.text("/home/ann/notes.txt"), "mine") << name;
    EXPECT_TRUE(m.packages.installed.empty()) << name;
  }
  // Names that merely look unusual are plain and install.
  Machine fine({pkg("@scope/lib", "1.0", {}, {}, {"..x", "a.b", "é"})});
  EXPECT_EQ(fine.install("@scope/lib"), Strings{"@scope/lib"});
  EXPECT_TRUE(fine.vfs.exists("/usr/bin/..x"));
  EXPECT_TRUE(fine.vfs.exists("/usr/bin/é"));
}

TEST(PackageJson, RoundTrip) {
  Machine m({pkg("tool", "1.0", {{"lib", "^1"}}, {{"/opt/t", Bytes{0, 255}}}, {"tool"}),
             pkg("lib", "1.0")});
  ASSERT_TRUE(m.install("tool").has_value());
  const std::string text = json::write_text(m.packages);
  EXPECT_NE(text.find(R"("files":{"/opt/t":[0,255]},"executables":["tool"])"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("receipts":{"lib":{"version":"1.0","files":[],"dependencies":[]})"),
            std::string::npos)
      << text;
  const auto back = json::read_text<PackageManager>(text);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, m.packages);
}

}  // namespace
}  // namespace zl::computer
