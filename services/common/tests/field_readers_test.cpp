#include "services/common/field_readers.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"

namespace zl::services::common {

using namespace zl::protocol;
namespace {

TEST(StringField, TextMembersOnly) {
  const Json state = {{"name", "ada"}, {"n", 5}};
  EXPECT_EQ(string_field(state, "name"), "ada");
  EXPECT_EQ(string_field(state, "n"), "");
  EXPECT_EQ(string_field(state, "missing"), "");
  EXPECT_EQ(string_field(Json::array({"name"}), "name"), "");
}

TEST(U64Field, AcceptedAndRefused) {
  const Json accepted[] = {7u, 7, "7", "+7", "007", "18446744073709551615"};
  const uint64_t values[] = {7, 7, 7, 7, 7, 18446744073709551615ULL};
  for (size_t i = 0; i < std::size(accepted); ++i) {
    const auto r = u64_field(Json{{"k", accepted[i]}}, "k");
    ASSERT_TRUE(r) << accepted[i].dump();
    EXPECT_EQ(*r, values[i]);
  }
  const Json refused[] = {
      -1,   7.0,     "7 ",         " 7", "-0", "", "+", "-", "++7", "1e3", "18446744073709551616",
      true, nullptr, Json::array()};
  for (const Json& v : refused) {
    const auto r = u64_field(Json{{"k", v}}, "k");
    ASSERT_FALSE(r) << v.dump();
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, "missing or invalid k"));
  }
  EXPECT_FALSE(u64_field(Json::object(), "k"));
  EXPECT_FALSE(u64_field(Json::array({1}), "k"));
}

TEST(CommaListField, TextsAndArrays) {
  using List = std::vector<std::string>;
  EXPECT_EQ(comma_list_field(Json{{"k", " a, ,b ,"}}, "k"), (List{"a", "b"}));
  EXPECT_EQ(comma_list_field(Json{{"k", "\u3000x y\u00a0,z"}}, "k"), (List{"x y", "z"}));
  EXPECT_EQ(comma_list_field(Json{{"k", Json::array({"a", 1, "", " b"})}}, "k"),
            (List{"a", "", " b"}));
  EXPECT_EQ(comma_list_field(Json{{"k", 3}}, "k"), List{});
  EXPECT_EQ(comma_list_field(Json::object(), "k"), List{});
  EXPECT_EQ(comma_list_field(Json("a,b"), "k"), List{});
}

TEST(ChoiceField, DefaultsAndRefusal) {
  const std::vector<std::string_view> allowed = {"light", "dark"};
  EXPECT_EQ(*choice_field(Json::object(), "mode", allowed), "light");
  EXPECT_EQ(*choice_field(Json{{"mode", ""}}, "mode", allowed), "light");
  EXPECT_EQ(*choice_field(Json{{"mode", 3}}, "mode", allowed), "light");
  EXPECT_EQ(*choice_field(Json{{"mode", "dark"}}, "mode", allowed), "dark");
  const auto blue = choice_field(Json{{"mode", "blue"}}, "mode", allowed);
  ASSERT_FALSE(blue);
  EXPECT_EQ(blue.error(),
            SimError::make(ErrorCode::invalid, "unknown mode blue; expected one of light, dark"));
  EXPECT_FALSE(choice_field(Json{{"mode", "Dark"}}, "mode", allowed));
}

TEST(CheckSkin, NamesTheChoices) {
  EXPECT_TRUE(check_skin("classic", {"classic", "modern"}));
  const auto r = check_skin("retro", {"classic", "modern"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid,
                                      "unknown skin retro; expected one of classic, modern"));
}

TEST(RequireStateObject, Shapes) {
  const std::vector<std::string_view> objects = {"users", "config"};
  const std::vector<std::string_view> arrays = {"posts"};
  EXPECT_EQ(*require_state_object(nullptr, objects, arrays), Json::object());
  EXPECT_EQ(*require_state_object(Json{{"other", 1}}, objects, arrays), (Json{{"other", 1}}));
  const std::pair<Json, const char*> refused[] = {
      {Json::array(), "service state must be an object"},
      {Json("x"), "service state must be an object"},
      {Json{{"users", "x"}}, "users must be an object"},
      {Json{{"config", Json::array()}, {"users", Json::object()}}, "config must be an object"},
      {Json{{"posts", Json::object()}, {"users", 1}}, "users must be an object"},
      {Json{{"posts", Json::object()}}, "posts must be an array"},
  };
  for (const auto& [state, message] : refused) {
    const auto r = require_state_object(state, objects, arrays);
    ASSERT_FALSE(r) << state.dump();
    EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, message));
  }
}

TEST(ReadTheme, ObjectArrayOrNothing) {
  EXPECT_EQ(*read_theme(Json::object()), PageTheme{});
  EXPECT_EQ(*read_theme(Json::array()), PageTheme{});
  const auto object =
      read_theme(Json{{"theme", {{"accent", "#123456"}, {"ink", nullptr}, {"x", 1}}}});
  ASSERT_TRUE(object);
  PageTheme expected;
  expected.accent = "#123456";
  EXPECT_EQ(*object, expected);
  const auto array =
      read_theme(Json{{"theme", Json::array({"#a", nullptr, "#s", "#i", "#m", 640})}});
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, (PageTheme{"#a", std::nullopt, "#s", "#i", "#m", 640}));
  for (const Json& bad : {Json{{"theme", {{"accent", 5}}}}, Json{{"theme", "dark"}},
                          Json{{"theme", {{"content_width", -1}}}}}) {
    const auto r = read_theme(bad);
    ASSERT_FALSE(r) << bad.dump();
    EXPECT_EQ(r.error().code, ErrorCode::serialization);
  }
  EXPECT_EQ(read_theme(Json{{"theme", {{"accent", 5}}}}).error().message,
            "invalid type: integer `5`, expected a string at line 1 column 11");
}

}  // namespace
}  // namespace zl::services::common
