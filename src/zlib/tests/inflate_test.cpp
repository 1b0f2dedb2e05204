// The decoder against hand-built streams (so that it is proven against the
// format rather than only against this library's encoder), its exact error
// messages, resumption at any byte, output budgets, dictionaries and the
// bytes that follow a stream.
#include <gtest/gtest.h>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {
namespace {

constexpr int k_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Code-length code used by the hand-built dynamic blocks: symbols 0..12
// have 4-bit codes equal to the symbol, 13..18 5-bit codes 26..31.
void put_length_symbol(BitWriter& w, int symbol) {
  if (symbol <= 12)
    w.code(uint32_t(symbol), 4);
  else
    w.code(uint32_t(26 + symbol - 13), 5);
}

// Writes a dynamic block header with the given code lengths.
void dynamic_header(BitWriter& w, bool final, const std::vector<uint8_t>& lit,
                    const std::vector<uint8_t>& dist) {
  w.bits(final ? 1 : 0, 1)
      .bits(2, 2)
      .bits(uint32_t(lit.size() - 257), 5)
      .bits(uint32_t(dist.size() - 1), 5);
  w.bits(15, 4);
  for (int s : k_order) w.bits(s <= 12 ? 4 : 5, 3);
  for (uint8_t l : lit) put_length_symbol(w, l);
  for (uint8_t l : dist) put_length_symbol(w, l);
}

// Canonical codes of a set of code lengths.
std::vector<uint32_t> canonical_codes(const std::vector<uint8_t>& lengths) {
  std::vector<uint32_t> codes(lengths.size());
  uint32_t code = 0;
  for (int len = 1; len < 16; ++len) {
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == len) codes[s] = code++;
    code <<= 1;
  }
  return codes;
}

std::vector<uint8_t> lengths_with(size_t n, std::initializer_list<std::pair<int, uint8_t>> set) {
  std::vector<uint8_t> l(n, 0);
  for (auto [sym, len] : set) l[size_t(sym)] = len;
  return l;
}

// A dynamic block coding `symbols` (literal/length symbols; a pair
// (257+, distance symbol) is written as both codes with no extra bits).
Bytes dynamic_block(const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist,
                    std::vector<int> symbols, std::vector<int> distance_symbols = {}) {
  BitWriter w;
  dynamic_header(w, true, lit, dist);
  auto lc = canonical_codes(lit), dc = canonical_codes(dist);
  size_t d = 0;
  for (int s : symbols) {
    w.code(lc[size_t(s)], lit[size_t(s)]);
    if (s > 256) {
      int ds = distance_symbols.at(d++);
      w.code(dc[size_t(ds)], dist[size_t(ds)] ? dist[size_t(ds)] : 1);
    }
  }
  return w.finish();
}

Bytes stored(std::string_view text, bool final = true) {
  BitWriter w;
  w.bits(final ? 1 : 0, 1).bits(0, 2).align();
  uint32_t n = uint32_t(text.size());
  w.bits(n, 16).bits(~n & 0xFFFF, 16);
  for (char c : text) w.bits(uint8_t(c), 8);
  return w.finish();
}

Bytes fixed_literals(std::string_view text, bool final = true) {
  BitWriter w;
  w.bits(final ? 1 : 0, 1).bits(1, 2);
  for (char c : text) w.fixed(uint8_t(c));
  w.fixed(256);
  return w.finish();
}

Bytes gzip_member(const Bytes& deflated, const Bytes& original) {
  Bytes out = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03};
  out.insert(out.end(), deflated.begin(), deflated.end());
  uint32_t crc = crc32(0, original);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(crc >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(original.size() >> (8 * i)));
  return out;
}

TEST(InflateFormat, HandBuiltStreamsDecode) {
  struct Case {
    const char* name;
    Bytes data;
    int window_bits;
    std::string expected;
  };
  const std::string aaa(259, 'a');
  const Case cases[] = {
      {"stored block", stored("hello"), -15, "hello"},
      {"empty stored block then fixed", concat({stored("", false), fixed_literals("a")}), -15, "a"},
      {"fixed block bytes", {0x4B, 0x04, 0x00}, -15, "a"},
      {"zlib fixed block", {0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}, 15, "a"},
      {"fixed match",
       BitWriter()
           .bits(1, 1)
           .bits(1, 2)
           .fixed('a')
           .fixed('b')
           .fixed('c')
           .fixed(260)
           .code(2, 5)
           .fixed(256)
           .finish(),
       -15, "abcabcabc"},
      {"fixed longest match",
       BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed(285).code(0, 5).fixed(256).finish(), -15,
       aaa},
      {"fixed match with extra bits",
       BitWriter()
           .bits(1, 1)
           .bits(1, 2)
           .fixed('a')
           .fixed('b')
           .fixed('c')
           .fixed('d')
           .fixed('e')
           .fixed(265)
           .bits(0, 1)
           .code(4, 5)
           .bits(0, 1)
           .fixed(256)
           .finish(),
       -15, "abcdeabcdeabcdea"},
      {"dynamic block",
       dynamic_block(lengths_with(257, {{'A', 1}, {256, 1}}), {1}, {'A', 'A', 'A', 256}), -15,
       "AAA"},
      {"dynamic block without distance codes",
       dynamic_block(lengths_with(257, {{'A', 1}, {256, 1}}), {0}, {'A', 256}), -15, "A"},
      {"distance of exactly the history",
       BitWriter()
           .bits(1, 1)
           .bits(1, 2)
           .fixed('a')
           .fixed('b')
           .fixed(257)
           .code(1, 5)
           .fixed(256)
           .finish(),
       -15, "ababa"},
      {"gzip member", gzip_member(fixed_literals("hi"), bytes("hi")), 31, "hi"},
      {"gzip member, automatic detection", gzip_member(fixed_literals("hi"), bytes("hi")), 47,
       "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decompress(c.data, c.window_bits);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.status, InflateStatus::stream_end());
    EXPECT_EQ(std::string(d.output.begin(), d.output.end()), c.expected);
  }
}

TEST(InflateFormat, CorruptStreamsGiveTheirMessage) {
  struct Case {
    const char* name;
    Bytes data;
    int window_bits;
    const char* message;
  };
  auto lit = [](std::initializer_list<std::pair<int, uint8_t>> set) {
    return lengths_with(257, set);
  };
  Bytes long_stored = stored(std::string(300, 'x'), false);
  Bytes far = concat(
      {long_stored,
       BitWriter().bits(1, 1).bits(1, 2).fixed(257).code(16, 5).bits(0, 7).fixed(256).finish()});
  Bytes with_header_crc = {0x1F, 0x8B, 0x08, 0x02, 0, 0, 0, 0, 0x00, 0x03, 0x12, 0x34};
  const Case cases[] = {
      {"zlib header check", {0x78, 0x9D, 0x4B, 0x04, 0x00}, 15, "incorrect header check"},
      {"zlib method", {0x79, 0x18, 0x4B, 0x04, 0x00}, 15, "unknown compression method"},
      {"zlib window over 32K", {0x88, 0x1C, 0x4B, 0x04, 0x00}, 15, "invalid window size"},
      {"zlib window over the stream's", {0x78, 0x9C, 0x4B, 0x04, 0x00}, 9, "invalid window size"},
      {"gzip magic", {0x1F, 0x8C, 0x08, 0x00}, 31, "incorrect header check"},
      {"gzip method", {0x1F, 0x8B, 0x07, 0x00}, 31, "unknown compression method"},
      {"gzip reserved flag", {0x1F, 0x8B, 0x08, 0x20}, 31, "unknown header flags set"},
      {"gzip header crc", with_header_crc, 31, "header crc mismatch"},
      {"block type 3", BitWriter().bits(1, 1).bits(3, 2).finish(), -15, "invalid block type"},
      {"stored NLEN", {0x01, 0x05, 0x00, 0xFF, 0xFF}, -15, "invalid stored block lengths"},
      {"HLIT 30",
       BitWriter().bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5).bits(0, 4).bits(0, 16).finish(),
       -15, "too many length or distance symbols"},
      {"HDIST 30",
       BitWriter().bits(1, 1).bits(2, 2).bits(0, 5).bits(30, 5).bits(0, 4).bits(0, 16).finish(),
       -15, "too many length or distance symbols"},
      {"code-length code of one 1-bit code",
       BitWriter()
           .bits(1, 1)
           .bits(2, 2)
           .bits(0, 5)
           .bits(0, 5)
           .bits(0, 4)
           .bits(0, 3)
           .bits(0, 3)
           .bits(0, 3)
           .bits(1, 3)
           .bits(0, 16)
           .finish(),
       -15, "invalid code lengths set"},
      {"repeat before any length",
       // code-length code: 16 and 0 with one bit each; 16 comes first
       BitWriter()
           .bits(1, 1)
           .bits(2, 2)
           .bits(0, 5)
           .bits(0, 5)
           .bits(0, 4)
           .bits(1, 3)
           .bits(0, 3)
           .bits(0, 3)
           .bits(1, 3)
           .code(1, 1)
           .bits(0, 2)
           .bits(0, 16)
           .finish(),
       -15, "invalid bit length repeat"},
      {"repeat past the total",
       [] {
         BitWriter w;
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
         for (int s : k_order) w.bits(s <= 12 ? 4 : 5, 3);
         put_length_symbol(w, 18);
         w.bits(127, 7);  // 138 zeros
         put_length_symbol(w, 18);
         w.bits(127, 7);  // 138 more: past 258
         return w.bits(0, 16).finish();
       }(),
       -15, "invalid bit length repeat"},
      {"no end-of-block code", dynamic_block(lit({{'A', 1}, {'B', 1}}), {1}, {}), -15,
       "invalid code -- missing end-of-block"},
      {"over-subscribed literal code", dynamic_block(lit({{'A', 1}, {'B', 1}, {256, 1}}), {1}, {}),
       -15, "invalid literal/lengths set"},
      {"incomplete literal code", dynamic_block(lit({{'A', 2}, {256, 2}}), {1}, {}), -15,
       "invalid literal/lengths set"},
      {"over-subscribed distance code", dynamic_block(lit({{'A', 1}, {256, 1}}), {1, 1, 1}, {}),
       -15, "invalid distances set"},
      {"fixed symbol 286",
       BitWriter().bits(1, 1).bits(1, 2).fixed('a').code(0xC0 + 6, 8).bits(0, 16).finish(), -15,
       "invalid literal/length code"},
      {"unused half of a one-code table",
       [&] {
         // End-of-block is the only code (a 0 bit); a 1 bit matches nothing.
         BitWriter w;
         dynamic_header(w, true, lit({{256, 1}}), {1});
         return w.code(1, 1).bits(0, 16).finish();
       }(),
       -15, "invalid literal/length code"},
      {"fixed distance symbol 30",
       BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed(257).code(30, 5).bits(0, 16).finish(),
       -15, "invalid distance code"},
      {"length without distance codes",
       concat(
           {dynamic_block(lengths_with(258, {{'A', 1}, {256, 2}, {257, 2}}), {0}, {'A', 257}, {0}),
            {0, 0}}),
       -15, "invalid distance code"},
      {"distance past the history",
       BitWriter()
           .bits(1, 1)
           .bits(1, 2)
           .fixed('a')
           .fixed('b')
           .fixed(257)
           .code(2, 5)
           .fixed(256)
           .finish(),
       -15, "invalid distance too far back"},
      {"distance past the window", far, -8, "invalid distance too far back"},
      {"zlib trailer",
       {0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x63},
       15,
       "incorrect data check"},
      {"gzip crc",
       [] {
         Bytes g = gzip_member(fixed_literals("hi"), bytes("hi"));
         g[g.size() - 8] ^= 1;
         return g;
       }(),
       31, "incorrect data check"},
      {"gzip length",
       [] {
         Bytes g = gzip_member(fixed_literals("hi"), bytes("hi"));
         g[g.size() - 4] ^= 1;
         return g;
       }(),
       31, "incorrect length check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decompress(c.data, c.window_bits);
    EXPECT_EQ(d.error, c.message);
  }
  // The window check is about the window, not the history: the same
  // stream decodes with a 32K window.
  EXPECT_EQ(decompress(far, -15).error, "");
  // What was decoded before an error stays with the caller.
  Decoded partial = decompress(
      BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed('b').fixed(257).code(2, 5).finish(), -15);
  EXPECT_EQ(partial.error, "invalid distance too far back");
  EXPECT_EQ(partial.output, bytes("ab"));
}

struct Framed {
  const char* name;
  int window_bits;
};
const Framed k_framings[] = {{"raw", -15}, {"zlib", 15}, {"gzip", 31}};

TEST(Inflate, EveryPrefixOfAStreamNeedsInput) {
  Bytes input = concat({text_bytes(3000), random_bytes(300)});
  for (const Framed& f : k_framings) {
    SCOPED_TRACE(f.name);
    Bytes packed = compress(input, 6, f.window_bits);
    for (size_t k = 0; k < packed.size(); ++k) {
      Decoded d = decompress(Bytes(packed.begin(), packed.begin() + ptrdiff_t(k)), f.window_bits);
      ASSERT_EQ(d.error, "") << k;
      ASSERT_EQ(d.status, InflateStatus::need_input()) << k;
      ASSERT_TRUE(std::equal(d.output.begin(), d.output.end(), input.begin())) << k;
    }
  }
}

// Damaged streams never crash or read out of bounds, and decoding them in
// pieces reaches exactly the result of decoding them whole.
TEST(Inflate, DamagedStreamsFailTheSameWholeOrInPieces) {
  Bytes input = concat({text_bytes(6000), random_bytes(500), text_bytes(2000, 5)});
  uint64_t x = 12345;
  auto next = [&] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x >> 33;
  };
  for (const Framed& f : k_framings) {
    Bytes packed = compress(input, 6, f.window_bits);
    for (int round = 0; round < 400; ++round) {
      Bytes damaged = packed;
      int flips = 1 + int(next() % 3);
      for (int i = 0; i < flips; ++i) damaged[next() % damaged.size()] ^= uint8_t(1 + next() % 255);
      Decoded whole = decompress(damaged, f.window_bits);

      auto stream = inflate_init2(f.window_bits);
      Bytes out;
      std::string error;
      InflateStatus status;
      size_t piece = 1 + next() % 64;
      for (size_t at = 0; at < damaged.size(); at += piece) {
        auto st =
            inflate(*stream, std::span(damaged.data() + at, std::min(piece, damaged.size() - at)),
                    out, k_unlimited);
        if (!st) {
          error = error_text(st.error());
          break;
        }
        status = *st;
        if (status == InflateStatus::stream_end() ||
            status.kind == InflateStatus::Kind::NeedDictionary)
          break;
      }
      SCOPED_TRACE(std::string(f.name) + " round " + std::to_string(round));
      ASSERT_EQ(error, whole.error);
      if (error.empty()) {
        ASSERT_EQ(status, whole.status);
      }
      ASSERT_TRUE(out == whole.output);
    }
  }
}

TEST(Inflate, OutputBudgets) {
  // Budget 0 on a fresh stream reads nothing, not even a bad header.
  auto fresh = inflate_init2(15);
  Bytes out;
  EXPECT_EQ(*inflate(*fresh, bytes("xx"), out, 0), InflateStatus::output_full());

  // Budget 0 once only the trailer is left still checks it.
  Bytes packed = {0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62};
  auto stream = inflate_init2(15);
  EXPECT_EQ(*inflate(*stream, std::span(packed.data(), 5), out, k_unlimited),
            InflateStatus::need_input());
  EXPECT_EQ(out, bytes("a"));
  EXPECT_EQ(*inflate(*stream, std::span(packed.data() + 5, 4), out, 0),
            InflateStatus::stream_end());
  // Later calls keep reporting the end, with no output.
  EXPECT_EQ(*inflate(*stream, {}, out, k_unlimited), InflateStatus::stream_end());
  EXPECT_EQ(out, bytes("a"));

  auto bad_trailer = inflate_init2(15);
  Bytes wrong = packed;
  wrong.back() ^= 1;
  ASSERT_TRUE(inflate(*bad_trailer, std::span(wrong.data(), 5), out, k_unlimited));
  auto r = inflate(*bad_trailer, std::span(wrong.data() + 5, 4), out, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r.error()), "incorrect data check");
}

TEST(Inflate, LongStreamsInPiecesKeepTheirHistory) {
  // Over a megabyte with many calls: the history is trimmed between calls
  // while back-references keep reaching 32K back.
  // Large calls into an empty output hand the history's buffer over and
  // must still keep the window for the next call.
  Bytes input = concat({text_bytes(600000), random_bytes(40000), text_bytes(600000, 9)});
  Bytes packed = compress(input, 9);
  struct Case {
    size_t piece;
    uint64_t budget;
    bool empty_output_each_call;
  };
  for (Case c : {Case{7001, 50000, false}, Case{60000, k_unlimited, true}}) {
    SCOPED_TRACE(c.piece);
    auto stream = inflate_init2(15);
    Bytes out;
    size_t at = 0;
    InflateStatus st;
    while (at < packed.size() || st == InflateStatus::output_full()) {
      size_t n = std::min<size_t>(c.piece, packed.size() - at);
      Bytes fresh;
      Bytes& into = c.empty_output_each_call ? fresh : out;
      auto r = inflate(*stream, std::span(packed.data() + at, n), into, c.budget);
      ASSERT_TRUE(r.has_value()) << error_text(r.error());
      if (c.empty_output_each_call) out.insert(out.end(), fresh.begin(), fresh.end());
      st = *r;
      at += n;
      if (st == InflateStatus::stream_end()) break;
    }
    EXPECT_EQ(st, InflateStatus::stream_end());
    EXPECT_TRUE(out == input);
  }
}

TEST(Inflate, PresetDictionaries) {
  Bytes dictionary = bytes("the lattice of machines sends a packet");
  Bytes input = bytes("the lattice of machines sends a packet to every node");
  auto deflater = deflate_init2(6, 15, 8, Strategy::Default, false);
  ASSERT_TRUE(deflate_set_dictionary(*deflater, dictionary));
  Bytes packed = deflate(*deflater, input, k_unlimited, Flush::Finish)->bytes;
  const uint32_t id = adler32(1, dictionary);

  auto stream = inflate_init2(15);
  Bytes out;
  EXPECT_EQ(*inflate(*stream, packed, out, k_unlimited), InflateStatus::need_dictionary(id));
  InflateStream without = *stream;

  auto wrong = inflate_set_dictionary(*stream, bytes("something else"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), ZlibError::data("invalid dictionary"));
  ASSERT_TRUE(inflate_set_dictionary(*stream, dictionary));
  EXPECT_EQ(*inflate(*stream, {}, out, k_unlimited), InflateStatus::stream_end());
  EXPECT_EQ(out, input);

  // Going on without the dictionary fails at the first reference into it.
  Bytes out2;
  auto r = inflate(without, {}, out2, k_unlimited);
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r.error()), "invalid distance too far back");

  // A zlib stream that did not ask for one refuses a dictionary; a raw
  // stream takes one at the start.
  auto zlib_stream = inflate_init2(15);
  EXPECT_EQ(inflate_set_dictionary(*zlib_stream, dictionary).error(), ZlibError::stream());
  auto raw_deflater = deflate_init2(6, -15, 8, Strategy::Default, false);
  ASSERT_TRUE(deflate_set_dictionary(*raw_deflater, dictionary));
  Bytes raw = deflate(*raw_deflater, input, k_unlimited, Flush::Finish)->bytes;
  auto raw_stream = inflate_init2(-15);
  ASSERT_TRUE(inflate_set_dictionary(*raw_stream, dictionary));
  Bytes out3;
  EXPECT_EQ(*inflate(*raw_stream, raw, out3, k_unlimited), InflateStatus::stream_end());
  EXPECT_EQ(out3, input);
}

TEST(Inflate, GzipHeaderFieldsAndTheirCrc) {
  GzipHeader header;
  header.extra = bytes("EXTRA");
  header.name = bytes("file.txt");
  header.comment = bytes("a comment");
  header.mtime = 0x01020304;
  header.text = true;
  header.header_crc = true;
  header.os = 3;
  auto deflater = deflate_init2(6, 31, 8, Strategy::Default, false);
  ASSERT_TRUE(deflate_set_header(*deflater, header));
  Bytes input = text_bytes(1000);
  Bytes packed = deflate(*deflater, input, k_unlimited, Flush::Finish)->bytes;
  EXPECT_EQ(packed[3], 0x1F);  // all five flags
  Decoded d = decompress(packed, 31);
  ASSERT_EQ(d.error, "");
  EXPECT_TRUE(d.output == input);
  packed[5] ^= 0x40;  // one MTIME byte
  EXPECT_EQ(decompress(packed, 31).error, "header crc mismatch");
}

TEST(Inflate, UnconsumedBytesAfterTheEnd) {
  Bytes input = text_bytes(20000);
  Bytes tail = bytes("TAIL-0123456789");
  for (const Framed& f : k_framings) {
    Bytes data = concat({compress(input, 6, f.window_bits), tail});
    // Input in pieces: the bytes after the end come back even when the
    // decoder had already loaded some of them into its bit reader.
    for (size_t piece : {size_t(1), size_t(5), size_t(1) << 20}) {
      SCOPED_TRACE(std::string(f.name) + " piece " + std::to_string(piece));
      auto stream = inflate_init2(f.window_bits);
      Bytes out;
      for (size_t at = 0; at < data.size(); at += piece) {
        auto st = inflate(*stream, std::span(data.data() + at, std::min(piece, data.size() - at)),
                          out, k_unlimited);
        ASSERT_TRUE(st.has_value());
      }
      EXPECT_EQ(inflate_take_unconsumed(*stream), tail);
      EXPECT_TRUE(out == input);
    }
    // Output budgets that stop calls at every point near the end, so that
    // bytes loaded in one call are still held when a later call ends it.
    for (uint64_t budget = 1; budget < 400; budget += 7) {
      SCOPED_TRACE(std::string(f.name) + " budget " + std::to_string(budget));
      auto stream = inflate_init2(f.window_bits);
      Bytes out;
      auto st = inflate(*stream, data, out, budget);
      while (st && *st == InflateStatus::output_full()) st = inflate(*stream, {}, out, budget);
      ASSERT_TRUE(st.has_value());
      ASSERT_EQ(*st, InflateStatus::stream_end());
      EXPECT_EQ(inflate_take_unconsumed(*stream), tail);
      EXPECT_TRUE(out == input);
    }
  }
}

TEST(Inflate, UnconsumedBytesLoadedBeforeAnEarlierCallEnded) {
  // The first call stops inside the second match with the end-of-block
  // code and the start of the tail already in the bit reader; the second
  // call finishes the stream without reading any new input.
  Bytes stream_bytes = BitWriter()
                           .bits(1, 1)
                           .bits(1, 2)
                           .fixed('a')
                           .fixed(285)
                           .code(0, 5)
                           .fixed(285)
                           .code(0, 5)
                           .fixed(256)
                           .finish();
  Bytes tail = bytes("TAIL-0123456789");
  auto stream = inflate_init2(-15);
  Bytes out;
  EXPECT_EQ(*inflate(*stream, concat({stream_bytes, tail}), out, 300),
            InflateStatus::output_full());
  EXPECT_EQ(*inflate(*stream, {}, out, 300), InflateStatus::stream_end());
  EXPECT_EQ(out, Bytes(517, 'a'));
  EXPECT_EQ(inflate_take_unconsumed(*stream), tail);
}

TEST(Inflate, WindowBitsSelectFramingAndWindow) {
  const int accepted[] = {-15, -9, -8, 0, 8, 15, 24, 31, 32, 40, 47, 100};
  const int rejected[] = {-16, -7, -1, 1, 7, 16, 23};
  for (int bits : accepted) EXPECT_TRUE(inflate_init2(bits).has_value()) << bits;
  for (int bits : rejected) EXPECT_EQ(inflate_init2(bits).error(), ZlibError::stream()) << bits;

  // 32 detects either framing with a 256-byte window; 47 with 32K.
  Bytes input = concat({random_bytes(300), random_bytes(300)});  // a 300-byte distance
  Bytes zlib_packed = compress(input, 6, 15);
  Bytes gzip_packed = compress(input, 6, 31);
  EXPECT_EQ(decompress(zlib_packed, 32).error, "invalid window size");
  EXPECT_EQ(decompress(gzip_packed, 32).error, "invalid distance too far back");
  for (const Bytes& packed : {zlib_packed, gzip_packed}) {
    Decoded d = decompress(packed, 47);
    EXPECT_EQ(d.error, "");
    EXPECT_TRUE(d.output == input);
  }
  Bytes small = compress(input, 6, 8);  // a 512-byte window announced as CINFO 1
  Decoded d = decompress(small, 40);
  EXPECT_EQ(d.error, "invalid window size");
  EXPECT_EQ(decompress(small, 9).error, "");
}

}  // namespace
}  // namespace zl::zlib::testing
