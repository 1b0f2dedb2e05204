#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/codec.hpp"
#include "common/cow.hpp"
#include "common/digest.hpp"
#include "common/error.hpp"

namespace zl::json {
namespace {

struct Inner {
  std::string id;
  uint16_t port = 80;
  bool tls = true;
};
ZL_JSON_RECORD(Inner, "Inner", field<&Inner::id>("id", required), field<&Inner::port>("port"),
               field<&Inner::tls>("tls"))

struct Outer {
  uint32_t version = 1;
  std::string id;
  std::vector<Inner> items;
  std::map<std::string, std::string> files;
  std::optional<std::string> note;
  Json meta;
};
ZL_JSON_RECORD(Outer, "Outer", field<&Outer::version>("version"), field<&Outer::id>("id", required),
               field<&Outer::items>("items"), field<&Outer::files>("files", optional, if_nonempty),
               field<&Outer::note>("note", optional, if_present), field<&Outer::meta>("meta"))

struct Case {
  const char* text;
  const char* error;  // message with position
};

TEST(JsonReader, RecordRefusalsCarryExactTextAndPosition) {
  const Case cases[] = {
      {"{}", "missing field `id` at line 1 column 2"},
      {"[]", "invalid length 1, expected struct Outer with 6 elements at line 1 column 2"},
      {"\"w\"", "invalid type: string \"w\", expected struct Outer at line 1 column 3"},
      {"{\"id\":\"a\",\"id\":\"b\"}", "duplicate field `id` at line 1 column 14"},
      {"{\"id\":5}", "invalid type: integer `5`, expected a string at line 1 column 7"},
      {"{\"id\":null}", "invalid type: unit value, expected a string at line 1 column 10"},
      {"{\"id\":[1]}", "invalid type: sequence, expected a string at line 1 column 6"},
      {"{\"id\":\"x\",\"version\":-1}",
       "invalid value: integer `-1`, expected u32 at line 1 column 22"},
      {"{\"id\":\"x\",\"version\":1.5}",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 23"},
      {"{\"id\":\"x\",\"items\":[{\"id\":\"a\",\"port\":65536}]}",
       "invalid value: integer `65536`, expected u16 at line 1 column 41"},
      {"{\"id\":\"x\",\"items\":{}}", "invalid type: map, expected a sequence at line 1 column 18"},
      {"{\"id\":\"x\",\"files\":[]}", "invalid type: sequence, expected a map at line 1 column 18"},
      {"{\"id\":\"x\",\"items\":[[]]}",
       "invalid length 0, expected struct Inner with 3 elements at line 1 column 21"},
      {"[1,\"x\",[],{},null,null,7]", "trailing characters at line 1 column 24"},
      {"[1,\"x\",]", "trailing comma at line 1 column 8"},
      {"{\"id\":\"x\",\"meta\":NaN}", "expected value at line 1 column 18"},
      {"{\"id\":\"x\"} x", "trailing characters at line 1 column 12"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"id\":\"x\"", "EOF while parsing an object at line 1 column 9"},
      {"{\"id\":\"x", "EOF while parsing a string at line 1 column 8"},
      {"{\"id\" \"x\"}", "expected `:` at line 1 column 7"},
      {"{\"id\":\"x\" \"y\"}", "expected `,` or `}` at line 1 column 11"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"id\":\"x\",}", "trailing comma at line 1 column 11"},
      {"{\"id\":\"\\q\"}", "invalid escape at line 1 column 9"},
      {"{\"id\":\"\\ud800\"}", "unexpected end of hex escape at line 1 column 14"},
      {"{\"id\":\"\\udc00\"}", "lone leading surrogate in hex escape at line 1 column 13"},
      {"{\"id\":\"a\nb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{\"id\":\"x\",\"meta\":1e999}", "number out of range at line 1 column 22"},
      {"{\"id\":\"x\",\"meta\":01}", "invalid number at line 1 column 19"},
      {"{\"id\":\"x\",\"meta\":[1,]}", "trailing comma at line 1 column 21"},
      {"{\"id\":\"x\",\n\"bad\":tru}", "expected ident at line 2 column 10"},
  };
  for (const Case& c : cases) {
    auto r = read_text<Outer>(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().display(), c.error) << c.text;
  }
}

TEST(JsonReader, RecordFormsAndDefaults) {
  auto a = read_text<Outer>("[1,\"w\"]");
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(a->id, "w");
  EXPECT_EQ(a->version, 1u);
  EXPECT_TRUE(a->meta.is_null());

  auto b = read_text<Outer>(
      R"({"comment":{"deep":[1,2,{"x":null}]},"id":"w","items":[{"id":"s"},["t",443,false]],)"
      R"("files":{"b":"2","a":"1","b":"3"},"note":null})");
  ASSERT_TRUE(b) << b.error().display();
  ASSERT_EQ(b->items.size(), 2u);
  EXPECT_EQ(b->items[0].port, 80);
  EXPECT_TRUE(b->items[0].tls);
  EXPECT_EQ(b->items[1].port, 443);
  EXPECT_FALSE(b->items[1].tls);
  EXPECT_EQ(b->files.at("b"), "3");
  EXPECT_FALSE(b->note.has_value());
  EXPECT_EQ(write_text(*b),
            R"({"version":1,"id":"w","items":[{"id":"s","port":80,"tls":true},)"
            R"({"id":"t","port":443,"tls":false}],"files":{"a":"1","b":"3"},"meta":null})");
}

TEST(JsonReader, NumbersKeepTheirKind) {
  auto v = parse("[9223372036854775808,-9223372036854775808,18446744073709551616,-0,1.0,2]");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)[0].is_number_unsigned());
  EXPECT_TRUE((*v)[1].is_number_integer() && !(*v)[1].is_number_unsigned());
  EXPECT_TRUE((*v)[2].is_number_float());
  EXPECT_TRUE((*v)[3].is_number_float());
  EXPECT_EQ(to_text(*v),
            "[9223372036854775808,-9223372036854775808,18446744073709551616.0,-0.0,1.0,2]");
  auto big = read_text<uint64_t>("18446744073709551616");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message.rfind("invalid type: floating point `", 0), 0u);
}

TEST(JsonReader, NestingLimit) {
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
  };
  EXPECT_TRUE(parse(nested(127)));
  auto too_deep = parse(nested(128));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().display(), "recursion limit exceeded at line 1 column 128");
  // Skipped values under unknown keys obey the same limit.
  auto skipped = read_text<Outer>("{\"id\":\"x\",\"z\":" + nested(127) + "}");
  ASSERT_FALSE(skipped);
  EXPECT_EQ(skipped.error().message, "recursion limit exceeded");
}

TEST(JsonReader, ObjectsKeepLastValueAndByteOrder) {
  auto v = parse(R"({"b":1,"a":2,"B":3,"b":4})");
  ASSERT_TRUE(v);
  EXPECT_EQ(to_text(*v), R"({"B":3,"a":2,"b":4})");
  auto s = parse(R"("\ud83d\ude00 \u00e9\/")");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->get<std::string>(), "\xF0\x9F\x98\x80 \xC3\xA9/");
}

TEST(JsonWriter, EscapesAndNumbers) {
  Writer w;
  w.begin_array();
  w.string(std::string("q\"b\\/\b\t\n\f\r\x01\x7f\xC3\xA9", 14));
  w.i64(-5);
  w.u64(18446744073709551615ull);
  w.f64(0.1);
  w.f64(1e21);
  w.f64(3.0);
  w.end_array();
  EXPECT_EQ(w.take(),
            "[\"q\\\"b\\\\/\\b\\t\\n\\f\\r\\u0001\x7f\xC3\xA9\",-5,18446744073709551615,0.1,1e+21,3.0]");
}

TEST(Common, CowClonesOnlyWhenShared) {
  Cow<std::vector<int>> a(std::vector<int>{1, 2});
  Cow<std::vector<int>> b = a;
  EXPECT_TRUE(a.shares_with(b));
  b.mut().push_back(3);
  EXPECT_FALSE(a.shares_with(b));
  EXPECT_EQ(a->size(), 2u);
  EXPECT_EQ(b->size(), 3u);
  const auto* before = &b.get();
  b.mut().push_back(4);
  EXPECT_EQ(before, &b.get());
}

TEST(Common, Sha256AndTry) {
  EXPECT_EQ(to_hex(sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  auto inner = [](bool ok) -> Result<int> {
    if (!ok) return fail(ErrorCode::invalid, "no");
    return 7;
  };
  auto outer = [&](bool ok) -> Result<int> {
    int v = ZL_TRY(inner(ok));
    return v + 1;
  };
  EXPECT_EQ(*outer(true), 8);
  EXPECT_EQ(outer(false).error().display(), "invalid: no");
}

}  // namespace
}  // namespace zl::json
