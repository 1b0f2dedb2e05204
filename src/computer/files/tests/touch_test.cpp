#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "computer/files/tests/listing_fixture.hpp"

namespace zl::files {
namespace {

using testing::failed;
using testing::Machine;
using testing::ok;
using testing::Ran;

constexpr uint64_t k_second = 1'000'000;
constexpr std::string_view k_before =
    "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be "
    "represented\n";
constexpr std::string_view k_invalid = "touch: timestamp is not a valid date\n";

std::string bad_date(std::string_view date) {
  return "touch: unsupported -d date `" + std::string(date) +
         "`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]\n";
}
std::string bad_stamp(std::string_view stamp) {
  return "touch: unsupported -t stamp `" + std::string(stamp) + "`\n";
}

// Each row: the option and its value, and the world time it gives or the
// error it ends with.
struct TimeCase {
  std::string option;
  std::string value;
  std::optional<uint64_t> time;
  std::string error = {};
};

TEST(Touch, DatesAndStamps) {
  const std::vector<TimeCase> cases = {
      {"-d", "2026-09-17 09:00", 0},
      {"-d", "2026-09-18T09:00:00Z", 86'400 * k_second},
      {"-d", "2026-09-17T09:00:01ZZ", k_second},
      {"-d", "+2026-9-17 10:00", 3'600 * k_second},
      {"-d", "2027-02-30 00:00", 14'310'000 * k_second},
      {"-d", "@1789635600", 0},
      {"-d", "@+1789635605", 5 * k_second},
      {"-d", "2026-09-17", std::nullopt, std::string(k_before)},
      {"-d", "2026-09-16 23:59", std::nullopt, std::string(k_before)},
      {"-d", "@-5", std::nullopt, std::string(k_before)},
      {"-d", "@1789635599", std::nullopt, std::string(k_before)},
      {"-d", "@99999999999999999999", std::nullopt, std::string(k_invalid)},
      {"-d", "2026-13-01 10:00", std::nullopt, std::string(k_invalid)},
      {"-d", "2026-09-17 24:00", std::nullopt, std::string(k_invalid)},
      {"-d", "2026-09-17 10:-1", std::nullopt, std::string(k_invalid)},
      {"-d", "@", std::nullopt, bad_date("@")},
      {"-d", "@x", std::nullopt, bad_date("@x")},
      {"-d", "@+", std::nullopt, bad_date("@+")},
      {"-d", "2026/09/17", std::nullopt, bad_date("2026/09/17")},
      {"-d", "2026-09-17 10", std::nullopt, bad_date("2026-09-17 10")},
      {"-d", "2026-09-17 1:2:3:4", std::nullopt, bad_date("2026-09-17 1:2:3:4")},
      {"-d", "2026-09-17 10:0x", std::nullopt, bad_date("2026-09-17 10:0x")},
      {"-t", "09171000", 3'600 * k_second},
      {"-t", "2609171000.30", 3'630 * k_second},
      {"-t", "202609171000.+5", 3'605 * k_second},
      {"-t", "202702300000", 14'310'000 * k_second},
      {"-t", "01011000", std::nullopt, std::string(k_before)},
      {"-t", "202613010000", std::nullopt, std::string(k_invalid)},
      {"-t", "09171000.61", std::nullopt, std::string(k_invalid)},
      {"-t", "091710000", std::nullopt, bad_stamp("091710000")},
      {"-t", "0917100a", std::nullopt, bad_stamp("0917100a")},
      {"-t", "09171000.", std::nullopt, bad_stamp("09171000.")},
      {"-t", "09171000.-5", std::nullopt, bad_stamp("09171000.-5")},
  };
  for (const TimeCase& c : cases) {
    Machine m;
    m.file("/home/alice/f");
    const Ran ran = m.direct({"touch", c.option, c.value, "f"});
    if (c.time) {
      EXPECT_EQ(ran, ok("")) << c.option << " " << c.value;
      EXPECT_EQ(m.meta("/home/alice/f").modified, *c.time) << c.value;
      EXPECT_EQ(m.meta("/home/alice/f").accessed, *c.time) << c.value;
      EXPECT_EQ(m.meta("/home/alice/f").changed, m.now) << c.value;
    } else {
      std::string bare = c.error;
      bare.pop_back();
      EXPECT_EQ(ran, failed(2, bare)) << c.option << " " << c.value;
      EXPECT_EQ(m.meta("/home/alice/f").changed, 0u) << c.value;
    }
  }
}

TEST(Touch, CreatesAndSetsChosenTimes) {
  Machine m;
  m.file("/home/alice/f", "x", 7);
  m.file("/home/alice/ref");
  ASSERT_TRUE(m.machine.vfs.set_times("/home/alice/ref", 11, 22, "root", 33, false));
  m.link("f", "/home/alice/lnk");

  EXPECT_EQ(m.line("touch new"), ok(""));
  EXPECT_EQ(m.line("touch -c gone"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/new").modified, m.now);
  EXPECT_FALSE(m.exists("/home/alice/gone"));
  EXPECT_EQ(m.meta("/home/alice/new").mode & 0777, 0644);

  EXPECT_EQ(m.line("touch -r ref f"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").accessed, 11u);
  EXPECT_EQ(m.meta("/home/alice/f").modified, 22u);
  // A date beats the reference, which must still exist.
  EXPECT_EQ(m.line("touch -r ref -d '2026-09-17 09:00:09' f"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").modified, 9 * k_second);
  EXPECT_EQ(m.line("touch -r gone -d '2026-09-17 09:00:09' f"),
            failed(1, "touch: cannot stat 'gone': No such file or directory\n"));
  // -d wins over -t whatever their order.
  EXPECT_EQ(m.line("touch -d '2026-09-17 09:00:01' -t 09171000 f"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").modified, k_second);

  m.now = 5000;
  EXPECT_EQ(m.line("touch -a f"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").accessed, 5000u);
  EXPECT_EQ(m.meta("/home/alice/f").modified, k_second);
  EXPECT_EQ(m.meta("/home/alice/f").changed, 5000u);
  m.now = 6000;
  EXPECT_EQ(m.line("touch -m f"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").accessed, 5000u);
  EXPECT_EQ(m.meta("/home/alice/f").modified, 6000u);

  // Through a link the target changes; with -h the link itself.
  m.now = 7000;
  EXPECT_EQ(m.line("touch lnk"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").modified, 7000u);
  EXPECT_EQ(m.meta("/home/alice/lnk").modified, 0u);
  m.now = 8000;
  EXPECT_EQ(m.line("touch -h lnk"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/lnk").modified, 8000u);
  EXPECT_EQ(m.meta("/home/alice/f").modified, 7000u);
  // -a through a link never copies the link's own times onto the target.
  m.now = 9000;
  EXPECT_EQ(m.line("touch -a lnk"), ok(""));
  EXPECT_EQ(m.meta("/home/alice/f").modified, 7000u);
  EXPECT_EQ(m.meta("/home/alice/f").accessed, 9000u);
}

TEST(Touch, Failures) {
  Machine m;
  m.file("/home/alice/theirs");
  m.owner("/home/alice/theirs", "root", "root");
  m.dir("/home/alice/ro");
  m.mode("/home/alice/ro", 0555);
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"touch", failed(2, "touch: missing operand\n")},
      {"touch -x f",
       failed(2, "touch: invalid option -- 'x'\nUsage: touch [OPTION]... [FILE]...\n")},
      {"touch -d",
       failed(2,
              "touch: option requires an argument -- 'd'\nUsage: touch [OPTION]... [FILE]...\n")},
      {"touch theirs", failed(1, "touch: permission denied: /home/alice/theirs\n")},
      {"touch ro/new", failed(1, "touch: permission denied: /home/alice/ro\n")},
      // Operands before a failure keep their change.
      {"touch made theirs", failed(1, "touch: permission denied: /home/alice/theirs\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), expected) << line;
  EXPECT_TRUE(m.exists("/home/alice/made"));
}

}  // namespace
}  // namespace zl::files
