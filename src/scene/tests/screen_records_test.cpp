// The screen-record helpers: uncovered window parts, window ids of
// interaction ids, rows placed in buffer lines, and the buffer cap.

#include "scene/screen_records.hpp"

#include <gtest/gtest.h>

#include "print_rect.hpp"

namespace zl::scene {
namespace {

constexpr int32_t k_max = 2147483647;

TEST(SubtractRect, BandsInOrder) {
  const IntRect r{0, 0, 100, 100};
  struct Case {
    const char* name;
    IntRect r, s;
    std::vector<IntRect> want;
  };
  const Case cases[] = {
      {"containing rectangle leaves nothing", r, {-1, -1, 200, 200}, {}},
      {"disjoint leaves the rectangle", r, {200, 0, 10, 10}, {r}},
      {"shared edge cuts nothing", r, {100, 0, 10, 100}, {r}},
      {"centred hole: full-width top and bottom, sides as tall as the hole",
       r,
       {40, 30, 20, 10},
       {{0, 0, 100, 30}, {0, 40, 100, 60}, {0, 30, 40, 10}, {60, 30, 40, 10}}},
      {"far edges held to the largest i32",
       {k_max - 10, 0, 100, 10},
       {k_max - 5, 0, 1, 10},
       {{k_max - 10, 0, 5, 10}, {k_max - 4, 0, 4, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(subtract_rect(c.r, c.s), c.want) << c.name;
}

TEST(LargestExposedPart, LargestPieceTiesToTheTopThenLeft) {
  const IntRect r{0, 0, 100, 100};
  struct Case {
    const char* name;
    IntRect rect;
    std::vector<IntRect> covers;
    std::optional<IntRect> want;
  };
  const Case cases[] = {
      {"nothing above", r, {}, r},
      {"empty rectangle without covers is itself", {5, 5, 0, 0}, {}, IntRect{5, 5, 0, 0}},
      {"top band covered", r, {{0, 0, 100, 40}}, IntRect{0, 40, 100, 60}},
      {"fully covered", r, {{0, 0, 100, 100}}, std::nullopt},
      {"equal side pieces: the left one", r, {{40, 0, 20, 100}}, IntRect{0, 0, 40, 100}},
      {"equal strips: the top one", r, {{0, 40, 100, 20}}, IntRect{0, 0, 100, 40}},
      {"covers cut in turn", r, {{0, 0, 100, 30}, {0, 30, 60, 70}}, IntRect{60, 30, 40, 70}},
      {"covered before the last cover", r, {{0, 0, 100, 100}, {500, 500, 1, 1}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(largest_exposed_part(c.rect, c.covers), c.want) << c.name;
}

TEST(WindowOfInteraction, DecimalIdBeforeTheSecondColon) {
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"window:42:", 42},
      {"window:42:content:pane:main", 42},
      {"window:+42:focus", 42},
      {"window:18446744073709551615:x", 18446744073709551615u},
      {"window:42", std::nullopt},  // no second colon
      {"window::focus", std::nullopt},
      {"window:+:focus", std::nullopt},
      {"window:-1:focus", std::nullopt},
      {"window:4a:focus", std::nullopt},
      {"window:18446744073709551616:focus", std::nullopt},  // 2^64
      {"windows:1:focus", std::nullopt},
      {"shell:launcher", std::nullopt},
  };
  for (const auto& [id, want] : cases) EXPECT_EQ(window_of_interaction(id), want) << id;
}

TEST(LocateRows, EarliestPlacementInCharacters) {
  const std::vector<std::string> lines = {"abcdef", "gh", "", "\xC3\xA9t\xC3\xA9"};
  struct Want {
    uint32_t logical, offset;
    bool continuation;
  };
  struct Case {
    std::vector<std::string> rows;
    std::vector<Want> want;
  };
  const Case cases[] = {
      {{"abc", "def", "gh"}, {{0, 0, false}, {0, 3, true}, {1, 0, false}}},
      {{"cd"}, {{0, 2, true}}},
      {{"xyz"}, {}},
      {{"gh", ""}, {{1, 0, false}, {2, 0, false}}},  // an empty row shows an empty line
      {{"t\xC3\xA9"}, {{3, 1, true}}},               // offsets count characters
      {{"abc", "gh"}, {}},                           // the rest of the line was not shown
      {{"gh", "", "\xC3\xA9t\xC3\xA9", "x"}, {}},    // runs past the last line
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<TextLine> got = locate_rows(lines, c.rows);
    ASSERT_EQ(got.size(), c.want.size()) << (c.rows.empty() ? "" : c.rows.front());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].logical, c.want[i].logical) << c.rows.front() << " row " << i;
      EXPECT_EQ(got[i].offset, c.want[i].offset) << c.rows.front() << " row " << i;
      EXPECT_EQ(got[i].continuation, c.want[i].continuation) << c.rows.front() << " row " << i;
      EXPECT_FALSE(got[i].wrapped_from || got[i].pane);
    }
  }
}

TEST(CapBufferLines, NewestLinesWithinLineAndByteLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t kept;
    bool truncated;
  };
  const Case cases[] = {
      {"5000 short lines", std::vector<std::string>(5000, "x"), 4096, true},
      {"4096 short lines", std::vector<std::string>(4096, "x"), 4096, false},
      {"10 short lines", std::vector<std::string>(10, "x"), 10, false},
      {"3 lines of 100000 bytes", std::vector<std::string>(3, std::string(100000, 'y')), 2, true},
      {"exactly the byte limit", {std::string(131071, 'a'), std::string(131071, 'b')}, 2, false},
      {"newest line alone too long", {"a", std::string(300000, 'y')}, 0, true},
  };
  for (const Case& c : cases) {
    TextBuffer buffer;
    buffer.lines = c.lines;
    buffer.truncated = !c.truncated;  // replaced, not kept
    const TextBuffer capped = cap_buffer_lines(std::move(buffer));
    EXPECT_EQ(capped.lines.size(), c.kept) << c.name;
    EXPECT_EQ(capped.truncated, c.truncated) << c.name;
    EXPECT_TRUE(std::equal(capped.lines.begin(), capped.lines.end(), c.lines.end() - c.kept))
        << c.name;
  }
}

}  // namespace
}  // namespace zl::scene
