#include "computer/awk/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "computer/awk/state.hpp"

namespace zl::awk {
namespace {

using Fields = std::vector<std::string>;

// An interpreter with the run's default separators, as the awk command sets
// them up.
struct RecordRun {
  AwkInterpreter in;
  RegexCache cache;

  RecordRun() {
    set("FS", " ");
    set("RS", "\n");
    set("OFS", " ");
  }
  void set(const std::string& name, std::string text) {
    in.globals[name] = AwkCell{AwkCell::Scalar{Str{std::move(text)}}};
  }
  std::vector<std::string> records(std::string text) {
    in.current_input = AwkCurrentInput{std::move(text), 0};
    std::vector<std::string> out;
    for (;;) {
      auto record = read_record(in, cache);
      EXPECT_TRUE(record.has_value());
      if (!record || !*record) break;
      out.push_back(**record);
    }
    return out;
  }
};

TEST(AwkFieldSplitting, SeparatorRules) {
  struct Case {
    std::string separator;
    bool newline_separates;
    std::string text;
    Fields fields;
  };
  const std::vector<Case> cases = {
      // One space: runs of space, tab and newline; other white space is content.
      {" ", false, "  a \t b  ", {"a", "b"}},
      {" ", false, "a\r b", {"a\r", "b"}},
      {" ", false, "a\fb\vc", {"a\fb\vc"}},
      {" ", false, " \t\n ", {}},
      {" ", true, "a b\nc", {"a", "b", "c"}},
      // One ordinary character: cut at every occurrence.
      {",", false, "a,,b,", {"a", "", "b", ""}},
      {",", false, ",a", {"", "a"}},
      {"\t", false, "x\t\ty", {"x", "", "y"}},
      {"\u00e9", false, "a\u00e9b", {"a", "b"}},
      // Empty: every character, multibyte ones kept whole.
      {"", false, "h\u00e9llo", {"h", "\u00e9", "l", "l", "o"}},
      {"", true, "a\nb", {"a", "\n", "b"}},
      // Regular expressions.
      {"ab", false, "1ab2ab", {"1", "2", ""}},
      {":+", false, "a::b", {"a", "b"}},
      {"\\", false, "a\\b", {"a", "b"}},
      {"[0-9]", false, "a1b22c", {"a", "b", "", "c"}},
      // A one-character metacharacter is a pattern on its own ("|" matches the
      // empty text at every position).
      {"|", false, "ab", {"", "a", "b", ""}},
      {".", false, "ab", {"", "", ""}},
      {"(", false, "a(b", {"a(b"}},
      {"[[", false, "a[[b", {"a[[b"}},
      // Paragraph mode: a newline separates whatever FS is.
      {",", true, "a b\nc", {"a b", "c"}},
      {"ab", true, "1ab2\n3", {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    RegexCache cache;
    EXPECT_EQ(split_fields(cache, c.text, c.separator, c.newline_separates), c.fields)
        << "FS '" << c.separator << "' on '" << c.text << "'";
  }
  for (const std::string separator : {" ", ",", "", "ab", "(", "\\"}) {
    RegexCache cache;
    EXPECT_TRUE(split_fields(cache, "", separator, false).empty()) << separator;
    EXPECT_TRUE(split_fields(cache, "", separator, true).empty()) << separator;
  }
}

TEST(AwkRecordReading, RecordSeparators) {
  struct Case {
    std::string separator;
    std::string input;
    Fields records;
  };
  const std::vector<Case> cases = {
      {"\n", "a\n\nb", {"a", "", "b"}},
      {"\n", "a\nb\n", {"a", "b"}},
      {"\n", "", {}},
      {"x", "axbx", {"a", "b"}},
      {"x", "axb", {"a", "b"}},
      {"|", "a|b", {"a", "b"}},
      {".", "a.b", {"a", "b"}},
      {"\u00e9", "a\u00e9b", {"a", "b"}},
      {"", "\n\na b\nc\n\n\n\nd\n", {"a b\nc", "d"}},
      {"", "a\n\n", {"a"}},
      {"", "a\n", {"a"}},
      {"", "\n\n\n", {}},
      {"--", "a--b--", {"a", "b"}},
      {"-+", "a---b-c", {"a", "b", "c"}},
      // The rest of the input is its own haystack, so ^ matches at the position.
      {"^a", "aab", {"", "", "b"}},
      // An empty match makes the rest one record.
      {"x*", "ab", {"ab"}},
  };
  for (const auto& c : cases) {
    RecordRun run;
    run.set("RS", c.separator);
    EXPECT_EQ(run.records(c.input), c.records) << "RS '" << c.separator << "'";
  }
}

TEST(AwkRecordReading, EndsAndErrors) {
  RecordRun run;
  EXPECT_EQ(read_record(run.in, run.cache).value(), std::nullopt);  // no current input

  // The end stays the end, and the position never moves back.
  run.in.current_input = AwkCurrentInput{"a", 0};
  EXPECT_EQ(read_record(run.in, run.cache).value(), std::optional<std::string>("a"));
  EXPECT_EQ(read_record(run.in, run.cache).value(), std::nullopt);
  EXPECT_EQ(read_record(run.in, run.cache).value(), std::nullopt);
  EXPECT_EQ(run.in.current_input->position, 1u);

  run.set("RS", "[[");
  AwkCurrentInput input{"a[[b", 0};
  auto failed = read_record(run.in, run.cache, input);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().exit_code, 2);
  EXPECT_TRUE(failed.error().stderr.starts_with("awk: bad regular expression /"))
      << failed.error().stderr;
  EXPECT_EQ(input.position, 0u);
}

TEST(AwkRecordFields, ParagraphRecordsSplitAtNewlines) {
  for (const auto& [separator, fields] :
       std::vector<std::pair<std::string, Fields>>{{" ", {"a", "b", "c"}}, {",", {"a b", "c"}}}) {
    RecordRun run;
    run.set("RS", "");
    run.set("FS", separator);
    run.in.current_input = AwkCurrentInput{"\n\na b\nc\n\n\n\nd\n", 0};
    auto record = read_record(run.in, run.cache);
    ASSERT_TRUE(record && *record);
    set_record(run.in, run.cache, **record);
    EXPECT_EQ(run.in.record, "a b\nc");
    EXPECT_EQ(run.in.fields, fields) << "FS '" << separator << "'";
  }
}

TEST(AwkRecordFields, AssignmentsRebuildWithOfs) {
  RecordRun run;
  set_record(run.in, run.cache, "a b");
  ASSERT_TRUE(set_field(run.in, run.cache, 5, "e"));
  EXPECT_EQ(run.in.record, "a b   e");
  EXPECT_EQ(run.in.fields.size(), 5u);

  set_record(run.in, run.cache, "a b c");
  ASSERT_TRUE(set_variable(run.in, "NF", Num{1}));
  EXPECT_EQ(run.in.record, "a");
  set_record(run.in, run.cache, "a");
  ASSERT_TRUE(set_variable(run.in, "NF", Num{3}));
  EXPECT_EQ(run.in.record, "a  ");
  ASSERT_TRUE(set_variable(run.in, "NF", Num{-2}));
  EXPECT_EQ(run.in.record, "");
  EXPECT_TRUE(run.in.fields.empty());

  // Assigning a field to itself rebuilds without splitting again.
  run.set("OFS", "-");
  set_record(run.in, run.cache, "a   b");
  const auto first = get_field(run.in, 1);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(set_field(run.in, run.cache, 1, to_text(*first, "%.6g")));
  EXPECT_EQ(run.in.record, "a-b");
  EXPECT_EQ(run.in.fields, (Fields{"a", "b"}));
}

TEST(AwkRecordFields, ReadingFields) {
  RecordRun run;
  set_record(run.in, run.cache, "x 12");
  EXPECT_EQ(get_field(run.in, 0).value(), AwkValue(Str{"x 12"}));
  EXPECT_EQ(get_field(run.in, 2).value(), AwkValue(StrNum{"12", 12}));
  EXPECT_EQ(get_field(run.in, 2.9).value(), AwkValue(StrNum{"12", 12}));
  // Beyond NF: empty, and nothing is created.
  EXPECT_EQ(get_field(run.in, 3).value(), AwkValue(Uninit{}));
  EXPECT_EQ(get_variable(run.in, "NF"), AwkValue(Num{2}));
  EXPECT_EQ(run.in.record, "x 12");
}

TEST(AwkRecordFields, NegativeAndHugeIndexesFail) {
  RecordRun run;
  set_record(run.in, run.cache, "a b");
  for (const double index : {-1.0, -7.0, -std::numeric_limits<double>::infinity()}) {
    auto read = get_field(run.in, index);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().stderr, "awk: attempt to access field -1");
    auto written = set_field(run.in, run.cache, index, "z");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().stderr, "awk: attempt to assign to field -1");
  }
  auto huge = set_field(run.in, run.cache, 1e12, "z");
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error().exit_code, 2);
  EXPECT_EQ(run.in.record, "a b");
  EXPECT_EQ(run.in.fields.size(), 2u);
}

TEST(AwkRecordFields, NewSeparatorsApplyToTheNextSplitOnly) {
  RecordRun run;
  set_record(run.in, run.cache, "a:b c");
  EXPECT_EQ(run.in.fields, (Fields{"a:b", "c"}));
  run.set("FS", ":");
  EXPECT_EQ(run.in.fields, (Fields{"a:b", "c"}));
  ASSERT_TRUE(set_field(run.in, run.cache, 0, "a:b c"));
  EXPECT_EQ(run.in.fields, (Fields{"a", "b c"}));

  // An empty record has no fields, whatever FS is.
  run.set("FS", "");
  set_record(run.in, run.cache, "");
  EXPECT_TRUE(run.in.fields.empty());
  EXPECT_EQ(get_variable(run.in, "NF"), AwkValue(Num{0}));
}

}  // namespace
}  // namespace zl::awk
