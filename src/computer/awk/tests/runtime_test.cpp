#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "computer/awk/state.hpp"
#include "computer/awk/values.hpp"

namespace zl::awk {
namespace {

TEST(AwkValues, NumberToTextUnderFormats) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double number;
    std::string format;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0.1 + 0.2, "%.6g", "0.3"},
      {0.1 + 0.2, "%.17g", "0.30000000000000004"},
      {9007199254740992.0, "%.6g", "9007199254740992"},
      {123456789012345.0, "%.6g", "123456789012345"},
      {1e16, "%.6g", "1e+16"},
      {1e-5, "%.6g", "1e-05"},
      {3.14159265, "%.6g", "3.14159"},
      {-0.0, "%.6g", "0"},
      {nan, "%.6g", "nan"},
      {-nan, "%.6g", "nan"},
      {inf, "%.6g", "inf"},
      {-inf, "%.6g", "-inf"},
      {3.9, "%d", "3"},
      {3.9, "abc", "abc"},
      // A format the engine refuses falls back to the plain shortest digits.
      {0.1, "%z", "0.1"},
      {1e-7, "%z", "0.0000001"},
      {1.5e20, "%z", "150000000000000000000"},
      // An empty CONVFMT turns every non-integral number into "".
      {2.5, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_to_text(c.number, c.format), c.text) << c.number << " under " << c.format;
  }
}

TEST(AwkValues, NumericValueOfTexts) {
  struct Case {
    std::string text;
    double number;
  };
  const std::vector<Case> cases = {
      {" 12abc", 12}, {"+.5e3x", 500}, {"1e", 1},  {"1e+", 1}, {".e5", 0},
      {"-", 0},       {"0x1A", 0},     {"\r5", 0}, {"inf", 0}, {"\n\t-2.5", -2.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_number(Str{c.text}), c.number) << c.text;
  }
  EXPECT_TRUE(std::isinf(to_number(Str{"1e400"})));
  EXPECT_EQ(to_number(Uninit{}), 0);
  EXPECT_EQ(to_text(Uninit{}, "%.6g"), "");
}

TEST(AwkValues, InputTextsKeepTheirTextAndNumber) {
  const AwkValue padded = from_input("  1.50  ");
  ASSERT_TRUE(std::holds_alternative<StrNum>(padded));
  EXPECT_EQ(to_text(padded, "%.6g"), "  1.50  ");
  EXPECT_EQ(to_number(padded), 1.5);
  EXPECT_EQ(to_number(from_input("1e3")), 1000);
  EXPECT_TRUE(std::holds_alternative<Str>(from_input("0x10")));
  EXPECT_EQ(to_number(from_input("0x10")), 0);
  EXPECT_TRUE(std::holds_alternative<Str>(from_input(" 12abc")));
  EXPECT_EQ(to_number(from_input(" 12abc")), 12);
}

// Evaluates the literal and variable subscripts the tests use; a variable
// named "fail" fails, as an evaluation error would.
AwkResult<AwkValue> eval_simple(AwkInterpreter& in, const AwkExpr& e) {
  if (const auto* n = std::get_if<expr::Number>(&e.node)) return Num{n->value};
  if (const auto* s = std::get_if<expr::Str>(&e.node)) return Str{s->text};
  if (const auto* v = std::get_if<expr::Var>(&e.node)) {
    if (v->name == "fail") return std::unexpected(runtime_error("awk: boom"));
    return get_variable(in, v->name);
  }
  return std::unexpected(runtime_error("awk: unexpected node"));
}

AwkExpr num(double v) { return AwkExpr{expr::Number{v}}; }
AwkExpr str(std::string t) { return AwkExpr{expr::Str{std::move(t)}}; }
AwkExpr var(std::string n) { return AwkExpr{expr::Var{std::move(n)}}; }

std::string key_of(AwkInterpreter& in, ExprList subscripts) {
  auto key = subscript_key(in, subscripts, eval_simple);
  return key ? *key : "error: " + key.error().stderr;
}

TEST(AwkVariables, ReadingCreatesNothingAndArraysReadUninit) {
  AwkInterpreter in;
  EXPECT_EQ(get_variable(in, "x"), AwkValue{Uninit{}});
  EXPECT_TRUE(in.globals.empty());
  ASSERT_TRUE(array_ref(in, "a").has_value());
  EXPECT_EQ(get_variable(in, "a"), AwkValue{Uninit{}});
  EXPECT_EQ(lookup_cell(in, "x"), nullptr);
}

TEST(AwkVariables, ParametersShadowGlobalsOnlyInTheInnermostFrame) {
  AwkInterpreter in;
  ASSERT_TRUE(set_variable(in, "p", Num{1}).has_value());
  in.frames.push_back({{"p", AwkCell{AwkCell::Scalar{Uninit{}}}}});
  in.frames.push_back({{"q", AwkCell{AwkCell::Scalar{Str{"inner"}}}}});
  // The outer call's p is invisible to the inner call.
  EXPECT_EQ(get_variable(in, "p"), AwkValue{Num{1}});
  in.frames.pop_back();
  ASSERT_TRUE(set_variable(in, "p", Num{2}).has_value());
  ASSERT_TRUE(set_variable(in, "g", Num{3}).has_value());
  EXPECT_EQ(get_variable(in, "p"), AwkValue{Num{2}});
  // An unset parameter used as an array becomes an array local to the call.
  in.frames.back()["t"] = AwkCell{AwkCell::Scalar{Uninit{}}};
  ASSERT_TRUE(array_ref(in, "t").has_value());
  in.frames.pop_back();
  EXPECT_EQ(get_variable(in, "p"), AwkValue{Num{1}});
  EXPECT_EQ(get_variable(in, "g"), AwkValue{Num{3}});
  EXPECT_FALSE(in.globals.contains("t"));
}

TEST(AwkVariables, ArrayRefOfScalarsAndSharing) {
  AwkInterpreter in;
  for (const AwkValue& held : {AwkValue{Num{1}}, AwkValue{Str{""}}, AwkValue{StrNum{"2", 2}}}) {
    ASSERT_TRUE(set_variable(in, "x", held).has_value());
    const auto r = array_ref(in, "x");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().stderr, "awk: `x` is a scalar, not an array");
    EXPECT_EQ(r.error().exit_code, 2u);
  }
  ASSERT_TRUE(set_variable(in, "u", Uninit{}).has_value());
  auto first = array_ref(in, "u");
  ASSERT_TRUE(first.has_value());
  (**first)["10"] = Num{1};
  (**first)["9"] = Num{1};
  (**first)["1"] = Num{1};
  // A frame that received the array by reference sees the same elements.
  in.frames.push_back({{"arr", AwkCell{AwkCell::Array{*first}}}});
  auto through_frame = array_ref(in, "arr");
  ASSERT_TRUE(through_frame.has_value());
  (**through_frame)["a"] = Str{"x"};
  std::vector<std::string> keys;
  for (const auto& [k, v] : **first) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "10", "9", "a"}));
  // Assigning a scalar over an array drops the array.
  in.frames.pop_back();
  ASSERT_TRUE(set_variable(in, "u", Num{5}).has_value());
  EXPECT_EQ(get_variable(in, "u"), AwkValue{Num{5}});
}

TEST(AwkVariables, AssigningNfRebuildsTheRecord) {
  struct Case {
    AwkValue nf;
    std::vector<std::string> fields;
    std::string record;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {Num{2}, {"a", "b"}, "a b"}, {Num{5}, {"a", "b", "c", "", ""}, "a b c  "},
      {Num{-3}, {}, ""},           {Num{nan}, {}, ""},
      {Str{"1.9x"}, {"a"}, "a"},
  };
  for (const auto& c : cases) {
    AwkInterpreter in;
    ASSERT_TRUE(set_variable(in, "OFS", Str{" "}).has_value());
    in.fields = {"a", "b", "c"};
    in.record = "a  b   c";
    ASSERT_TRUE(set_variable(in, "NF", c.nf).has_value());
    EXPECT_EQ(in.fields, c.fields);
    EXPECT_EQ(in.record, c.record);
    EXPECT_EQ(get_variable(in, "NF"), AwkValue{Num{static_cast<double>(c.fields.size())}});
    EXPECT_FALSE(in.globals.contains("NF"));
  }
  AwkInterpreter in;
  in.fields = {"a"};
  for (const double huge : {1e300, std::numeric_limits<double>::infinity()}) {
    const auto r = set_variable(in, "NF", Num{huge});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().exit_code, 2u);
    EXPECT_EQ(in.fields.size(), 1u);
  }
}

TEST(AwkVariables, ConvfmtAndVariableText) {
  AwkInterpreter in;
  EXPECT_EQ(convfmt_text(in.globals), "%.6g");
  ASSERT_TRUE(set_variable(in, "CONVFMT", Uninit{}).has_value());
  EXPECT_EQ(convfmt_text(in.globals), "");
  ASSERT_TRUE(set_variable(in, "CONVFMT", Num{0.5}).has_value());
  EXPECT_EQ(convfmt_text(in.globals), "0.5");
  ASSERT_TRUE(set_variable(in, "CONVFMT", Str{"%.2f"}).has_value());
  ASSERT_TRUE(set_variable(in, "x", Num{3.14159}).has_value());
  EXPECT_EQ(variable_text(in, "x"), "3.14");
  // A local CONVFMT does not change conversions.
  in.frames.push_back({{"CONVFMT", AwkCell{AwkCell::Scalar{Str{"%d"}}}}});
  EXPECT_EQ(variable_text(in, "x"), "3.14");
  in.frames.clear();
  // CONVFMT holding an array falls back to the default.
  in.globals.erase("CONVFMT");
  ASSERT_TRUE(array_ref(in, "CONVFMT").has_value());
  EXPECT_EQ(convfmt_text(in.globals), "%.6g");
}

TEST(AwkVariables, SubscriptKeys) {
  AwkInterpreter in;
  ASSERT_TRUE(set_variable(in, "SUBSEP", Str{"\x1c"}).has_value());
  EXPECT_EQ(key_of(in, {num(1)}), "1");
  EXPECT_EQ(key_of(in, {str("1")}), "1");
  EXPECT_EQ(key_of(in, {num(0.1 + 0.2)}), "0.3");
  EXPECT_EQ(key_of(in, {var("unset")}), "");
  EXPECT_EQ(key_of(in, {num(1), num(2)}),
            "1\x1c"
            "2");
  EXPECT_EQ(key_of(in, {num(1), var("fail"), num(2)}), "error: awk: boom");
  ASSERT_TRUE(set_variable(in, "SUBSEP", Num{0.5}).has_value());
  EXPECT_EQ(key_of(in, {str("a"), str("b")}), "a0.5b");
  ASSERT_TRUE(set_variable(in, "CONVFMT", Str{"%d"}).has_value());
  EXPECT_EQ(key_of(in, {num(2.7)}), "2");
  EXPECT_EQ(key_of(in, {num(3)}), "3");
}

TEST(AwkState, LoopSignals) {
  struct Case {
    AwkFlow before;
    bool stop;
    AwkFlow after;
  };
  const std::vector<Case> cases = {
      {flow::Normal{}, false, flow::Normal{}},
      {flow::Break{}, true, flow::Normal{}},
      {flow::Continue{}, false, flow::Normal{}},
      {flow::Next{}, true, flow::Next{}},
      {flow::NextFile{}, true, flow::NextFile{}},
      {flow::Exit{}, true, flow::Exit{}},
      {flow::Return{Num{4}}, true, flow::Return{Num{4}}},
  };
  for (const auto& c : cases) {
    AwkInterpreter in;
    in.flow = c.before;
    EXPECT_EQ(loop_should_stop(in), c.stop) << c.before.index();
    EXPECT_EQ(in.flow, c.after) << c.before.index();
  }
}

TEST(AwkState, StepBudgetAndCallNesting) {
  AwkInterpreter in;
  in.step_count = k_max_eval_steps - 1;
  EXPECT_TRUE(count_step(in).has_value());
  const auto over = count_step(in);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().stderr, "awk: program exceeded 2000000 evaluation steps");
  EXPECT_EQ(over.error().exit_code, 2u);
  EXPECT_EQ(over.error().stdout, "");

  for (uint32_t i = 0; i < 256; ++i) ASSERT_TRUE(enter_call(in).has_value()) << i;
  const auto deep = enter_call(in);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().stderr, "awk: function call nesting exceeds 256");
  EXPECT_EQ(in.call_depth, 256u);
  leave_call(in);
  EXPECT_TRUE(enter_call(in).has_value());
}

TEST(AwkState, BuiltFromAProgram) {
  AwkProgram program;
  program.items.resize(2);
  program.functions["f"] = AwkFunction{{"a"}, {}, {false}};
  const AwkInterpreter in(program);
  EXPECT_EQ(in.items.size(), 2u);
  EXPECT_EQ(in.range_active, (std::vector<bool>{false, false}));
  EXPECT_TRUE(in.functions.contains("f"));
  EXPECT_EQ(in.flow, AwkFlow{flow::Normal{}});
  EXPECT_EQ(in.exit_status, 0);
  EXPECT_EQ(in.call_depth, 0u);
  EXPECT_EQ(in.step_count, 0u);
}

}  // namespace
}  // namespace zl::awk
