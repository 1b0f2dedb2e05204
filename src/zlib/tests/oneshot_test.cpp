// Whole-buffer operations: deflate_to_vec with its budget list and cursor,
// inflate_to_vec and gunzip_members.
#include <gtest/gtest.h>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {
namespace {

TEST(DeflateToVec, HeldInputWaitsForFinish) {
  for (int bits : {15, -15}) {
    auto stream = deflate_init2(6, bits, 8, Strategy::Default, false);
    size_t cursor = 0;
    auto first = deflate_to_vec(*stream, bytes("tiny"), Flush::None, {}, cursor);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), bits == 15 ? 2u : 0u);  // only the wrapper header
    auto second = deflate_to_vec(*stream, {}, Flush::None, {}, cursor);
    ASSERT_TRUE(second.has_value());  // its Buffer refusal is absorbed
    EXPECT_TRUE(second->empty());
    auto rest = deflate_to_vec(*stream, {}, Flush::Finish, {}, cursor);
    ASSERT_TRUE(rest.has_value());
    Decoded d = decompress(concat({*first, *rest}), bits);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.output, bytes("tiny"));
  }
}

TEST(DeflateToVec, BudgetListAndCursor) {
  Bytes input = random_bytes(300000);
  const uint64_t budgets[] = {1000, 5000};
  auto stream = deflate_init2(0, 15, 8, Strategy::Default, false);
  size_t cursor = 0;
  auto out = deflate_to_vec(*stream, input, Flush::Finish, budgets, cursor);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(decompress(*out).output == input);
  // One pass per budget: the first of 1 000 bytes, the rest of 5 000.
  EXPECT_EQ(cursor, 1 + (out->size() - 1000 + 4999) / 5000);

  // Errors other than Buffer come back.
  size_t c2 = 0;
  ASSERT_TRUE(deflate_to_vec(*stream, {}, Flush::Finish, {}, c2));
  EXPECT_EQ(deflate_to_vec(*stream, {}, Flush::None, {}, c2).error(), ZlibError::stream());
}

TEST(InflateToVec, OneStreamAndWhatFollows) {
  Bytes input = text_bytes(5000);
  auto r = inflate_to_vec(concat({compress(input, 6, -15), bytes("rest")}), -15);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->output == input);
  EXPECT_EQ(r->remaining, bytes("rest"));

  Bytes packed = compress(input);
  EXPECT_EQ(inflate_to_vec(Bytes(packed.begin(), packed.end() - 1), 15).error(),
            ZlibError::buffer());
  EXPECT_EQ(inflate_to_vec(packed, 3).error(), ZlibError::stream());
  EXPECT_EQ(inflate_to_vec(bytes("xx"), 15).error(), ZlibError::data("incorrect header check"));

  auto with_dictionary = deflate_init2(6, 15, 8, Strategy::Default, false);
  ASSERT_TRUE(deflate_set_dictionary(*with_dictionary, bytes("dict")));
  Bytes p = deflate(*with_dictionary, input, k_unlimited, Flush::Finish)->bytes;
  EXPECT_EQ(inflate_to_vec(p, 15).error(), ZlibError::need_dictionary(adler32(1, bytes("dict"))));
}

TEST(GunzipMembers, MembersAndWhatMayFollow) {
  Bytes one = compress(bytes("first "), 6, 31);
  Bytes two = compress(bytes("second"), 9, 31);
  struct Case {
    const char* name;
    Bytes data;
    std::string expected;  // or the error text
    bool ok;
  };
  Bytes broken = two;
  broken[broken.size() - 5] ^= 1;
  const Case cases[] = {
      {"two members", concat({one, two}), "first second", true},
      {"zero padding", concat({one, two, Bytes(512, 0)}), "first second", true},
      {"trailing garbage", concat({one, bytes("abc")}), "first ", true},
      {"one stray 1F byte", concat({one, Bytes{0x1F}}), "first ", true},
      {"empty input", {}, "buffer error", false},
      {"not gzip", bytes("plain text"), "incorrect header check", false},
      {"second member damaged", concat({one, broken}), "incorrect data check", false},
      {"second member truncated", concat({one, Bytes(two.begin(), two.end() - 3)}), "buffer error",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = gunzip_members(c.data);
    ASSERT_EQ(r.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(r->begin(), r->end()), c.expected);
    } else {
      EXPECT_EQ(error_text(r.error()), c.expected);
    }
  }
}

// A cap on the output stops a member that would grow past it, wherever the
// limit falls; reaching it exactly is fine. Many tiny members decode one after
// another from their positions in the input.
TEST(Gunzip, OutputCapAndManyMembers) {
  const Bytes one = compress(bytes("first "), 6, 31);
  const Bytes two = compress(bytes("second"), 6, 31);
  const Bytes both = concat({one, two});
  EXPECT_EQ(gunzip_members(both, 12).value(), bytes("first second"));
  for (const uint64_t cap : {uint64_t{0}, uint64_t{5}, uint64_t{6}, uint64_t{11}}) {
    auto r = gunzip_members(both, cap);
    ASSERT_FALSE(r.has_value()) << cap;
    EXPECT_EQ(error_text(r.error()), "output exceeds " + std::to_string(cap) + " bytes") << cap;
  }
  const Bytes big = compress(Bytes(200000, 'a'), 6, 31);
  EXPECT_EQ(gunzip_members(big, 199999).error(), ZlibError::data("output exceeds 199999 bytes"));
  EXPECT_EQ(gunzip_members(big, 200000).value().size(), 200000u);

  const Bytes member = compress(bytes("x"), 6, 31);
  Bytes many;
  for (int i = 0; i < 5000; ++i) many.insert(many.end(), member.begin(), member.end());
  EXPECT_EQ(gunzip_members(many).value(), Bytes(5000, 'x'));
}

}  // namespace
}  // namespace zl::zlib::testing
