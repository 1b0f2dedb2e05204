#include "environment/core/change_report.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zl::environment::inline core {
namespace {

WindowDigest window(uint64_t id, std::string title = "w") {
  WindowDigest w;
  w.id = id;
  w.title = std::move(title);
  w.frame = applications::Rect{10, 20, 300, 200};
  w.content = 11;
  w.scroll = 13;
  return w;
}

StateDigest two_windows() {
  StateDigest d;
  d.windows = {window(1), window(2)};
  d.focused = 2;
  return d;
}

TEST(StateHasher, MatchesReferenceFingerprints) {
  // Computed independently: FNV offset start, rotate-multiply mixing of
  // little-endian words, zero-padded tail, length folded in, final avalanche.
  EXPECT_EQ(fingerprint(""), 7167162551211972349u);
  EXPECT_EQ(fingerprint("null"), 1068504332680495817u);
  EXPECT_EQ(fingerprint("abcdefgh"), 11240867792610981087u);
  EXPECT_EQ(fingerprint("abcdefghij"), 13826663262296240431u);
  // Streaming in pieces gives the same as the whole text.
  StateHasher pieces;
  pieces.write("abc");
  pieces.write("defghi");
  pieces.write("j");
  EXPECT_EQ(pieces.finish(), fingerprint("abcdefghij"));
}

TEST(ChangeReport, NamesWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(StateDigest&)> change;
    std::vector<std::string> changed;
    std::vector<uint64_t> opened;
    std::vector<uint64_t> closed;
  };
  const std::vector<Case> cases = {
      {"nothing", [](StateDigest&) {}, {}, {}, {}},
      {"open a focused window",
       [](StateDigest& d) {
         d.windows.push_back(window(7));
         d.focused = 7;
       },
       {"window.focused", "window.opened"},
       {7},
       {}},
      {"minimise with the same frame",
       [](StateDigest& d) { d.windows[0].minimized = true; },
       {"window.moved"},
       {},
       {}},
      {"frame dropped",
       [](StateDigest& d) { d.windows[1].frame.reset(); },
       {"window.moved"},
       {},
       {}},
      {"scroll flagged only", [](StateDigest& d) { d.scrolled = true; }, {"scroll"}, {}, {}},
      {"two retitled",
       [](StateDigest& d) {
         d.windows[0].title = "a";
         d.windows[1].title = "b";
       },
       {"window.title"},
       {},
       {}},
      {"one closed, another opened",
       [](StateDigest& d) {
         d.windows.erase(d.windows.begin());
         d.windows.push_back(window(9, "other"));
       },
       {"window.closed", "window.opened"},
       {9},
       {1}},
      {"browser contents and scroll",
       [](StateDigest& d) {
         d.browser = 5;
         d.browser_scroll = 6;
       },
       {"content", "scroll"},
       {},
       {}},
      {"focus fields",
       [](StateDigest& d) {
         d.launcher = true;
         d.focused_input = "q";
       },
       {"focus"},
       {},
       {}},
      {"application, terminal, navigate",
       [](StateDigest& d) {
         d.page = 3;
         d.terminal = 4;
         d.url = "http://a/";
       },
       {"application", "navigate", "terminal"},
       {},
       {}},
      {"shell parts",
       [](StateDigest& d) {
         d.clipboard = 1;
         d.library = 1;
         d.notifications = 1;
         d.settings = 1;
         d.shell = 1;
       },
       {"clipboard", "library", "notifications", "settings", "shell"},
       {},
       {}},
      {"document and content",
       [](StateDigest& d) {
         d.windows[0].document = "/home/ada/a.txt";
         d.windows[1].content = 99;
       },
       {"content", "document"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    const StateDigest before = two_windows();
    StateDigest after = before;
    c.change(after);
    const ActionEffect effect = build_effect(before, after);
    EXPECT_EQ(effect.changed, c.changed) << c.name;
    EXPECT_EQ(effect.windows_opened, c.opened) << c.name;
    EXPECT_EQ(effect.windows_closed, c.closed) << c.name;
    EXPECT_EQ(effect.focused_window, after.focused) << c.name;
    EXPECT_EQ(effect.state, fingerprint(digest_text(after))) << c.name;
  }
}

TEST(ChangeReport, StateIgnoresTheScrolledFlagAndIsOdd) {
  StateDigest d = two_windows();
  const uint64_t state = build_effect(d, d).state;
  d.scrolled = true;
  EXPECT_EQ(build_effect(d, d).state, state);
  EXPECT_EQ(state & 1, 1u);
}

TEST(ChangeReport, DigestTextKeepsKeyOrderAndNulls) {
  StateDigest d;
  d.windows = {window(3, "t\"q")};
  d.windows[0].frame.reset();
  EXPECT_EQ(digest_text(d),
            R"({"focused":null,"windows":[{"id":3,"title":"t\"q","frame":null,"minimized":false,)"
            R"("maximized":false,"document":"","content":11,"scroll":13}],"url":null,"app":null,)"
            R"("page":0,"panel":null,"launcher":false,"home_page":0,"address_focused":false,)"
            R"("focused_input":null,"terminal":0,"browser":0,"browser_scroll":0,"clipboard":0,)"
            R"("notifications":0,"settings":0,"shell":0,"library":0})");
}

}  // namespace
}  // namespace zl::environment::inline core
