#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "computer/datautils/diff.hpp"

namespace zl::datautils {
namespace {

std::string text_of(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (const std::string_view line : lines) out.append(line).push_back('\n');
  return out;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  if (text.ends_with('\n')) text.remove_suffix(1);
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    out.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

DiffOptions normal() { return {}; }
DiffOptions unified(uint64_t n) {
  DiffOptions o;
  o.unified = n;
  return o;
}
DiffOptions context() {
  DiffOptions o;
  o.context = 3;
  return o;
}

// The output of comparing a with b (labels f1 and f2); "!" marks a failure.
std::string diff(std::string_view a, std::string_view b, const DiffOptions& options) {
  const auto result = diff_texts("f1", "f2", a, b, options);
  if (!result) return "!" + result.error().stderr;
  return result->output;
}

TEST(LineDiff, Formats) {
  struct Case {
    std::string a, b;
    DiffOptions options;
    std::string expected;
  };
  const std::string ten = text_of({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  const std::string ten_changed = text_of({"1", "X", "3", "4", "5", "6", "7", "8", "9", "Y"});
  const std::vector<Case> cases = {
      {text_of({"A", "B"}), text_of({"A", "X", "B"}), normal(), "2a2\n> X\n"},
      {text_of({"A", "B"}), text_of({"A", "X", "B"}), unified(3),
       "--- f1\n+++ f2\n@@ -1,2 +1,3 @@\n A\n+X\n B\n"},
      {text_of({"A", "B"}), text_of({"A", "X", "B"}), context(),
       "*** f1\n--- f2\n***************\n*** 1,2 ****\n--- 1,3 ----\n  A\n+ X\n  B\n"},
      {text_of({"A", "B"}), text_of({"A", "X", "B"}), unified(0),
       "--- f1\n+++ f2\n@@ -1,0 +2 @@\n+X\n"},
      {text_of({"A", "X", "B"}), text_of({"A", "B"}), normal(), "2d2\n< X\n"},
      {text_of({"A", "X", "B"}), text_of({"A", "B"}), unified(0),
       "--- f1\n+++ f2\n@@ -2 +1,0 @@\n-X\n"},
      {text_of({"A", "X", "B"}), text_of({"A", "Y", "B"}), normal(), "2c2\n< X\n---\n> Y\n"},
      {text_of({"A", "X", "B"}), text_of({"A", "Y", "B"}), unified(3),
       "--- f1\n+++ f2\n@@ -1,3 +1,3 @@\n A\n-X\n+Y\n B\n"},
      {text_of({"A", "X", "B"}), text_of({"A", "Y", "B"}), context(),
       "*** f1\n--- f2\n***************\n*** 1,3 ****\n  A\n- X\n  B\n--- 1,3 ----\n  A\n+ Y\n"
       "  B\n"},
      // One normal command for two separate changes of one hunk.
      {text_of({"a", "b", "c", "d"}), text_of({"a", "x", "c", "y"}), normal(),
       "2,3c2,3\n< b\n< d\n---\n> x\n> y\n"},
      {text_of({"a", "b", "c", "d"}), text_of({"a", "x", "c", "y"}), unified(3),
       "--- f1\n+++ f2\n@@ -1,4 +1,4 @@\n a\n-b\n+x\n c\n-d\n+y\n"},
      {text_of({"A", "B"}), text_of({"B", "A"}), normal(), "1c1\n< A\n---\n> A\n"},
      {text_of({"A", "B", "C"}), text_of({"X", "Y"}), unified(3),
       "--- f1\n+++ f2\n@@ -1,3 +1,2 @@\n-A\n-B\n-C\n+X\n+Y\n"},
      {text_of({"A", "B", "C"}), text_of({"X", "Y"}), normal(),
       "1,3c1,2\n< A\n< B\n< C\n---\n> X\n> Y\n"},
      {ten, ten_changed, unified(3),
       "--- f1\n+++ f2\n@@ -1,5 +1,5 @@\n 1\n-2\n+X\n 3\n 4\n 5\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n"
       "-10\n+Y\n"},
      {ten + "11\n", text_of({"1", "X", "3", "4", "5", "6", "7", "8", "9", "10", "Y"}), unified(3),
       "--- f1\n+++ f2\n@@ -1,5 +1,5 @@\n 1\n-2\n+X\n 3\n 4\n 5\n@@ -8,4 +8,4 @@\n 8\n 9\n 10\n"
       "-11\n+Y\n"},
      // Seven equal lines apart share a hunk once the context reaches 4, and
      // a context far past the text covers all of it.
      {ten, ten_changed, unified(18446744073709551615u),
       "--- f1\n+++ f2\n@@ -1,10 +1,10 @@\n 1\n-2\n+X\n 3\n 4\n 5\n 6\n 7\n 8\n 9\n-10\n+Y\n"},
      {ten, ten_changed, normal(), "2c2\n< 2\n---\n> X\n10c10\n< 10\n---\n> Y\n"},
      {"", "x\n", normal(), "1a1\n> x\n"},
      {"", "x\n", unified(3), "--- f1\n+++ f2\n@@ -0,0 +1 @@\n+x\n"},
      {"", "x\n", context(), "*** f1\n--- f2\n***************\n*** 1,0 ****\n--- 1,1 ----\n+ x\n"},
      {"x\n", "", context(), "*** f1\n--- f2\n***************\n*** 1,1 ****\n- x\n--- 1,0 ----\n"},
      {"", "", normal(), ""},
      {"a", "a\n", normal(), ""},
      // The context format with a unified count uses that count.
      {ten, ten_changed,
       [] {
         DiffOptions o = context();
         o.unified = 0;
         return o;
       }(),
       "*** f1\n--- f2\n***************\n*** 2,2 ****\n- 2\n--- 2,2 ----\n+ X\n***************\n"
       "*** 10,10 ****\n- 10\n--- 10,10 ----\n+ Y\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diff(c.a, c.b, c.options), c.expected) << c.a << "|" << c.b;
    EXPECT_EQ(diff_texts("f1", "f2", c.a, c.b, c.options)->differs, !c.expected.empty());
  }
}

TEST(LineDiff, IdentityUnderNormalisingOptions) {
  const auto with = [](auto set) {
    DiffOptions o;
    set(o);
    return o;
  };
  const DiffOptions icase = with([](DiffOptions& o) { o.ignore_case = true; });
  const DiffOptions space = with([](DiffOptions& o) { o.ignore_space_change = true; });
  const DiffOptions all_space = with([](DiffOptions& o) { o.ignore_all_space = true; });
  const DiffOptions blank = with([](DiffOptions& o) { o.ignore_blank_lines = true; });
  struct Case {
    std::string a, b;
    DiffOptions options;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Hello\n", "hello\n", icase, ""},
      {"Hello\nx\n", "hello\ny\n", icase, "1,2c1,2\n< Hello\n< x\n---\n> hello\n> y\n"},
      {"stra\xc3\x9f"
       "e\n",
       "STRASSE\n", icase, ""},
      {"a  b\n", " a b \n", space, ""},
      {"a b\n", "ab\n", space, "1c1\n< a b\n---\n> ab\n"},
      {"ab\n", "a b\n", all_space, ""},
      {"a\r\n", "a\n", space, ""},
      {"a\r\n", "a\n", all_space, ""},
      {"a\xe3\x80\x80"
       "b\n",
       "a b\n", space, ""},
      {"a\n\nb\n", "a\nb\n", blank, ""},
      {"a\n \t\nb\n", "a\nb\n", blank, ""},
      {"a\n\nb\n", "a\nb\nc\n", blank, "2c2\n< \n---\n> c\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diff(c.a, c.b, c.options), c.expected) << c.a << "|" << c.b;
  }
  EXPECT_EQ(diff_line_key(" a \t B\xc3\x9f ", with([](DiffOptions& o) {
                            o.ignore_space_change = true;
                            o.ignore_case = true;
                            o.ignore_all_space = true;  // wins over b
                          })),
            "ABSS");

  DiffOptions report;
  report.report_identical = true;
  EXPECT_EQ(diff("a", "a\n", report), "Files f1 and f2 are identical\n");
  DiffOptions brief;
  brief.brief = true;
  EXPECT_EQ(diff("a\n", "b\n", brief), "Files f1 and f2 differ\n");
  EXPECT_EQ(diff("a\n", "a\n", brief), "");
}

TEST(LineDiff, EditScriptTieBreaks) {
  const std::vector<std::string_view> ab{"A", "B"}, ba{"B", "A"};
  const auto script = edit_script(ab, ba);
  ASSERT_TRUE(script);
  const std::vector<DiffEdit> expected{
      {EditKind::Delete, 0, 0}, {EditKind::Equal, 1, 0}, {EditKind::Insert, 2, 1}};
  EXPECT_EQ(*script, expected);
}

// ---- applying the output back ------------------------------------------

struct Range {
  uint64_t start = 0;
  uint64_t count = 1;
};
// "s" or "s,n" (unified) / "s,e" (normal).
Range parse_range(std::string_view text, bool end_form) {
  Range r;
  const size_t comma = text.find(',');
  std::from_chars(text.data(), text.data() + std::min(comma, text.size()), r.start);
  if (comma != std::string_view::npos) {
    uint64_t second = 0;
    std::from_chars(text.data() + comma + 1, text.data() + text.size(), second);
    r.count = end_form ? second - r.start + 1 : second;
  }
  return r;
}

// Rebuilds B from A and unified output; nullopt when the output does not
// fit A.
std::optional<std::vector<std::string>> apply_unified(const std::vector<std::string>& a,
                                                      std::string_view patch) {
  std::vector<std::string> lines = lines_of(patch);
  std::vector<std::string> out;
  size_t cursor = 0, i = 0;
  if (!lines.empty()) {
    if (lines.size() < 2 || !lines[0].starts_with("--- ") || !lines[1].starts_with("+++ ")) {
      return std::nullopt;
    }
    i = 2;
  }
  while (i < lines.size()) {
    const std::string& head = lines[i++];
    if (!head.starts_with("@@ -") || !head.ends_with(" @@")) return std::nullopt;
    const std::string_view body = std::string_view(head).substr(4, head.size() - 7);
    const size_t plus = body.find(" +");
    const Range ra = parse_range(body.substr(0, plus), false);
    const Range rb = parse_range(body.substr(plus + 2), false);
    const uint64_t at = ra.count == 0 ? ra.start : ra.start - 1;
    if (at < cursor || at > a.size()) return std::nullopt;
    while (cursor < at) out.push_back(a[cursor++]);
    const uint64_t b_at = rb.count == 0 ? rb.start : rb.start - 1;
    if (out.size() != b_at) return std::nullopt;
    uint64_t used_a = 0, made_b = 0;
    for (; i < lines.size() && !lines[i].starts_with("@@"); ++i) {
      const char mark = lines[i].empty() ? '?' : lines[i][0];
      const std::string text = lines[i].substr(1);
      if (mark == ' ' || mark == '-') {
        if (cursor >= a.size() || a[cursor] != text) return std::nullopt;
        ++cursor;
        ++used_a;
      }
      if (mark == ' ' || mark == '+') {
        out.push_back(text);
        ++made_b;
      }
      if (mark != ' ' && mark != '-' && mark != '+') return std::nullopt;
    }
    if (used_a != ra.count || made_b != rb.count) return std::nullopt;
  }
  while (cursor < a.size()) out.push_back(a[cursor++]);
  return out;
}

// The same for the normal format.
std::optional<std::vector<std::string>> apply_normal(const std::vector<std::string>& a,
                                                     std::string_view patch) {
  std::vector<std::string> lines = lines_of(patch);
  std::vector<std::string> out;
  size_t cursor = 0;
  for (size_t i = 0; i < lines.size();) {
    const std::string& command = lines[i++];
    const size_t letter = command.find_first_of("acd");
    if (letter == std::string::npos) return std::nullopt;
    const Range ra = parse_range(std::string_view(command).substr(0, letter), true);
    const Range rb = parse_range(std::string_view(command).substr(letter + 1), true);
    if (ra.start == 0 || ra.start - 1 < cursor || ra.start - 1 > a.size()) return std::nullopt;
    while (cursor < ra.start - 1) out.push_back(a[cursor++]);
    if (out.size() != rb.start - 1) return std::nullopt;
    uint64_t deleted = 0, inserted = 0;
    for (; i < lines.size() && lines[i].starts_with("< "); ++i, ++deleted) {
      if (cursor >= a.size() || a[cursor++] != lines[i].substr(2)) return std::nullopt;
    }
    if (command[letter] == 'c') {
      if (i >= lines.size() || lines[i] != "---") return std::nullopt;
      ++i;
    }
    for (; i < lines.size() && lines[i].starts_with("> "); ++i, ++inserted) {
      out.push_back(lines[i].substr(2));
    }
    const bool shape_ok = command[letter] == 'a'   ? deleted == 0 && inserted > 0
                          : command[letter] == 'd' ? deleted > 0 && inserted == 0
                                                   : deleted > 0 && inserted > 0;
    if (!shape_ok) return std::nullopt;
    if (deleted > 1 && deleted != ra.count) return std::nullopt;
    if (inserted > 1 && inserted != rb.count) return std::nullopt;
  }
  while (cursor < a.size()) out.push_back(a[cursor++]);
  return out;
}

std::string numbered(int from, int to, int replace_at = 0, std::string_view with = "") {
  std::string out;
  for (int i = from; i <= to; ++i) {
    out.append(i == replace_at ? std::string(with) : std::to_string(i)).push_back('\n');
  }
  return out;
}

// Outputs applied to their first text give the second, in both directions.
TEST(LineDiff, OutputAppliesBack) {
  struct Case {
    std::string a, b;
    // Whether every hunk holds one run of changes, so that the normal
    // format's single command per hunk places its lines.
    bool normal_applies = true;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"", "x\n"},
      {"", "x\ny"},
      {"a\nb\n", "a\nb"},
      {"a\nb", "a\nc"},
      {"b\nc\n", "a\nb\nc\n"},
      {"a\nb\n", "a\nb\nc\n"},
      {"a\nb\nc\n", "a\nX\nc\n"},
      {"a\nb\nc\n", "X\nY\nZ\n"},
      {"\n\n", "\n"},
      {"a\n\nb\n", "\na\nb\n\n", false},
      {"a\r\nb\r\n", "a\nb\r\n"},
      {"x\nx\nx\n", "x\nx\n"},
      {numbered(1, 30, 2, "two"), numbered(1, 30, 28, "twenty-eight")},
      {numbered(1, 30), numbered(5, 25)},
      {numbered(1, 12), numbered(1, 12, 6, "six")},
  };
  for (const Case& c : cases) {
    for (const auto& [from, to] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      const std::vector<std::string> from_lines = lines_of(from), to_lines = lines_of(to);
      for (const uint64_t n : {0, 1, 3, 100}) {
        const std::string patch = diff(from, to, unified(n));
        EXPECT_EQ(apply_unified(from_lines, patch), to_lines) << from << "|" << to << "|" << n;
      }
      if (!c.normal_applies) continue;
      const std::string patch = diff(from, to, normal());
      EXPECT_EQ(apply_normal(from_lines, patch), to_lines) << from << "|" << to << "\n" << patch;
    }
  }
}

// The normal format folds the separate changes of one hunk into a single
// command, which names the lines but does not place them.
TEST(LineDiff, NormalCommandsOfMergedHunksDoNotApply) {
  const std::string a = text_of({"a", "b", "c", "d"}), b = text_of({"a", "x", "c", "y"});
  EXPECT_NE(apply_normal(lines_of(a), diff(a, b, normal())), lines_of(b));
}

// Small pseudo-random pairs over a three-line alphabet: the unified output
// applies back and the script is as short as any (N + M - 2 LCS changes).
TEST(LineDiff, RandomPairsApplyAndAreMinimal) {
  uint64_t state = 12345;
  const auto next = [&state](uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  const std::string_view alphabet[] = {"a", "b", "c"};
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string_view> a(next(9)), b(next(9));
    for (auto& line : a) line = alphabet[next(3)];
    for (auto& line : b) line = alphabet[next(3)];
    std::string ta, tb;
    for (const auto line : a) ta.append(line).push_back('\n');
    for (const auto line : b) tb.append(line).push_back('\n');

    std::vector<std::vector<size_t>> lcs(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
      for (size_t j = b.size(); j-- > 0;) {
        lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
      }
    }
    const auto script = edit_script(a, b);
    ASSERT_TRUE(script);
    const auto changes =
        std::ranges::count_if(*script, [](const DiffEdit& e) { return e.kind != EditKind::Equal; });
    EXPECT_EQ(static_cast<size_t>(changes), a.size() + b.size() - 2 * lcs[0][0]) << ta << "|" << tb;
    const uint64_t n = next(4);
    EXPECT_EQ(apply_unified(lines_of(ta), diff(ta, tb, unified(n))), lines_of(tb))
        << ta << "|" << tb << "|" << n;
  }
}

// Past the trace budget (near 5,800 differing lines) diff refuses instead
// of exhausting memory; below it the whole script comes out.
TEST(LineDiff, FarApartTextsAreRefused) {
  std::string a, b;
  for (int i = 0; i < 3000; ++i) {
    a.append("a" + std::to_string(i) + "\n");
    b.append("b" + std::to_string(i) + "\n");
  }
  const auto refused = diff_texts("f1", "f2", a, b, normal());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().stderr, "diff: too many differences between f1 and f2 to compute");
  EXPECT_EQ(refused.error().exit_code, 2u);
  const auto near =
      diff_texts("f1", "f2", a.substr(0, a.size() / 2), b.substr(0, b.size() / 2), normal());
  ASSERT_TRUE(near);
  EXPECT_TRUE(near->output.starts_with("1,"));
}

}  // namespace
}  // namespace zl::datautils
