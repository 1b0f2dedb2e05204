#include "computer/shell/tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace zl::shell {
namespace {

TEST(FileMode, ParsesOctal) {
  for (const auto& [text, value] :
       std::vector<std::pair<std::string, uint16_t>>{{"755", 0755},
                                                     {"0755", 0755},
                                                     {"00755", 0755},
                                                     {"7777", 07777},
                                                     {"0", 0},
                                                     {"00000000000000000000644", 0644}}) {
    auto mode = parse_mode(text);
    ASSERT_TRUE(mode) << text;
    EXPECT_EQ(*mode, ParsedMode{value}) << text;
    EXPECT_EQ(apply_mode(*mode, 07777, true), value) << text;
  }
}

TEST(FileMode, Refusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"10000", "chmod: invalid octal mode `10000`"},
      {"77777777", "chmod: invalid octal mode `77777777`"},
      {"8", "chmod: invalid octal mode `8`"},
      {"9", "chmod: invalid octal mode `9`"},
      {"0o7", "chmod: invalid octal mode `0o7`"},
      {"7+x", "chmod: invalid octal mode `7+x`"},
      {"", "chmod: invalid mode ``"},
      {"u+x,", "chmod: invalid mode `u+x,`"},
      {",u+x", "chmod: invalid mode `,u+x`"},
      {"u", "chmod: invalid mode `u`"},
      {"u+rwq", "chmod: invalid mode `u+rwq`"},
      {"ux", "chmod: invalid mode `ux`"},
      {"u+x g", "chmod: invalid mode `u+x g`"},
      {"u=a", "chmod: invalid mode `u=a`"},
      {"u=g", "chmod: copying permissions (`u=g`) is not implemented"},
      {"a+x,go=u", "chmod: copying permissions (`a+x,go=u`) is not implemented"},
      {"u+ro", "chmod: copying permissions (`u+ro`) is not implemented"},
  };
  for (const auto& [text, message] : cases) {
    auto mode = parse_mode(text);
    ASSERT_FALSE(mode) << text;
    EXPECT_EQ(mode.error().stderr, message) << text;
    EXPECT_EQ(mode.error().exit_code, 2u) << text;
    EXPECT_EQ(mode.error().stdout, "") << text;
  }
}

TEST(FileMode, ParsesClauses) {
  auto mode = parse_mode("ug+rw-x=,+t");
  ASSERT_TRUE(mode);
  EXPECT_EQ(*mode, (ParsedMode{std::vector<ModeClause>{{true, true, false, '+', "rw"},
                                                       {true, true, false, '-', "x"},
                                                       {true, true, false, '=', ""},
                                                       {true, true, true, '+', "t"}}}));
  auto all = parse_mode("ua-w");
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, (ParsedMode{std::vector<ModeClause>{{true, true, true, '-', "w"}}}));
}

TEST(FileMode, AppliesClauses) {
  // text, current bits, directory, result
  const std::vector<std::tuple<std::string, uint32_t, bool, uint32_t>> cases = {
      {"+x", 0644, false, 0755},
      {"u=rw,go=r", 07777, false, 0644},
      {"u=rw,go=r", 0, true, 0644},
      {"ugo+x", 0, false, 0111},
      {"a+x", 0, false, 0111},
      {"+x", 0, false, 0111},
      {"u+s", 0, false, 04000},
      {"g+s", 0, false, 02000},
      {"o+s", 0, false, 0},
      {"+t", 0, false, 01000},
      {"u+t", 0, false, 0},
      {"+s", 0, false, 06000},
      {"u=", 04755, false, 055},
      {"o=", 01777, true, 0770},
      {"go-rwx", 0777, false, 0700},
      {"a-w", 0666, false, 0444},
      {"-x", 0100755, false, 0644},  // bits above the 12 are dropped
      // X: execute only for directories or when some execute bit is set,
      // judged on the value left by the earlier clauses.
      {"+X", 0644, false, 0644},
      {"+X", 0644, true, 0755},
      {"+X", 0744, false, 0755},
      {"u+x,+X", 0644, false, 0755},
      {"a-x,+X", 0755, false, 0644},
      {"go=X", 0700, false, 0711},
      {"u=rwx,g=rx,o=", 0, false, 0750},
      {"u+rw-w", 0, false, 0400},
  };
  for (const auto& [text, current, is_dir, expected] : cases) {
    auto mode = parse_mode(text);
    ASSERT_TRUE(mode) << text;
    EXPECT_EQ(apply_mode(*mode, current, is_dir), expected)
        << text << " on 0" << std::oct << current;
  }
}

TEST(PsColumns, Table) {
  const auto columns = ps_columns();
  ASSERT_EQ(columns.size(), 19u);
  EXPECT_EQ(columns.front().key, "pid");
  EXPECT_EQ(columns.back().key, "start");
  for (const PsColumn& c : columns) {
    // Every key is canonical and finds its own row.
    EXPECT_EQ(ps_column(c.key), c.key);
    EXPECT_EQ(ps_column_right_aligned(c.key), c.right_aligned) << c.key;
  }
  const auto row = [&](std::string_view key) {
    for (const PsColumn& c : columns) {
      if (c.key == key) return c;
    }
    return PsColumn{};
  };
  EXPECT_EQ(row("comm").header, "COMMAND");
  EXPECT_EQ(row("args").header, "COMMAND");
  EXPECT_EQ(row("args").width, 0u);
  EXPECT_EQ(row("etime").header, "ELAPSED");
  EXPECT_EQ(row("etimes").header, "ELAPSED");
  EXPECT_EQ(row("etime").width, 11u);
  EXPECT_EQ(row("state").header, "S");
  EXPECT_TRUE(ps_column_right_aligned("pid"));
  EXPECT_TRUE(ps_column_right_aligned("start"));
  EXPECT_FALSE(ps_column_right_aligned("uid"));
  EXPECT_FALSE(ps_column_right_aligned("PID"));
  EXPECT_FALSE(ps_column_right_aligned("nope"));
  EXPECT_FALSE(ps_column_right_aligned(""));
}

TEST(PsColumns, Aliases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"s", "state"},        {"tt", "tty"},       {"tname", "tty"},
      {"cmd", "args"},       {"command", "args"}, {"rsz", "rss"},
      {"rssize", "rss"},     {"pgrp", "pgid"},    {"%mem", "pmem"},
      {"%cpu", "pcpu"},      {"ucomm", "comm"},   {"ruser", "user"},
      {"vsize", "vsz"},      {"stime", "start"},  {"lstart", "start"},
      {"bsdstart", "start"}, {"cputime", "time"}, {"%CPU", "%CPU"},
      {"CMD", "CMD"},        {"foo", "foo"},      {"", ""},
      {"start", "start"},
  };
  for (const auto& [key, canonical] : cases) EXPECT_EQ(ps_column(key), canonical) << key;
  EXPECT_EQ(ps_column_list(),
            "pid, ppid, pgid, user, uid, comm, args, stat, state, tty, time, etime, etimes, rss, "
            "vsz, pmem, pcpu, c, start");
}

}  // namespace
}  // namespace zl::shell
