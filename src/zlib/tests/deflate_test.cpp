// The encoder: parameter checks, wrapper headers and trailers byte for
// byte, flush markers, call refusals, preset dictionaries, and what the
// routines and the block writer choose (read back with the test-only block
// reader).
#include <gtest/gtest.h>

#include "zlib/tests/block_reader.hpp"

namespace zl::zlib::testing {
namespace {

DeflateStream make(int level = 6, int bits = 15, Strategy strategy = Strategy::Default,
                   int memory_level = 8) {
  auto s = deflate_init2(level, bits, memory_level, strategy, false);
  EXPECT_TRUE(s.has_value());
  return *s;
}

Bytes head(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + ptrdiff_t(std::min(n, b.size())));
}

TEST(Deflate, ParametersOutsideTheirRangesAreRefused) {
  struct Case {
    int level, bits, memory_level, strategy;
  };
  const Case refused[] = {{6, -8, 8, 0},  {6, 24, 8, 0}, {6, 16, 8, 0},  {6, 7, 8, 0},
                          {6, -16, 8, 0}, {6, 32, 8, 0}, {6, 0, 8, 0},   {10, 15, 8, 0},
                          {-2, 15, 8, 0}, {6, 15, 0, 0}, {6, 15, 10, 0}, {6, 15, 8, 5},
                          {6, 15, 8, -1}};
  for (const Case& c : refused)
    EXPECT_EQ(deflate_init2(c.level, c.bits, c.memory_level, Strategy(c.strategy), false).error(),
              ZlibError::stream())
        << c.level << " " << c.bits << " " << c.memory_level << " " << c.strategy;
}

TEST(Deflate, ZlibHeaderBytes) {
  struct Case {
    int level, bits;
    Strategy strategy;
    uint8_t cmf, flg;
  };
  const Case cases[] = {
      {6, 15, Strategy::Default, 0x78, 0x9C}, {-1, 15, Strategy::Default, 0x78, 0x9C},
      {1, 15, Strategy::Default, 0x78, 0x01}, {2, 15, Strategy::Default, 0x78, 0x5E},
      {5, 15, Strategy::Default, 0x78, 0x5E}, {9, 15, Strategy::Default, 0x78, 0xDA},
      {7, 15, Strategy::Default, 0x78, 0xDA}, {6, 15, Strategy::HuffmanOnly, 0x78, 0x01},
      {6, 8, Strategy::Default, 0x18, 0x95},  // window 8 is raised to 9: CINFO 1
      {0, 15, Strategy::Default, 0x78, 0x01},
  };
  Bytes input = text_bytes(2000);
  for (const Case& c : cases) {
    Bytes packed = compress(input, c.level, c.bits, c.strategy);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], c.cmf) << c.level;
    EXPECT_EQ(packed[1], c.flg) << c.level;
    EXPECT_EQ((packed[0] * 256 + packed[1]) % 31, 0);
    // The trailer is the big-endian Adler-32 of the input.
    uint32_t adler = adler32(1, input);
    EXPECT_EQ(
        Bytes(packed.end() - 4, packed.end()),
        (Bytes{uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)}));
  }
  EXPECT_EQ(compress(input, -1), compress(input, 6));
  // One byte gives a fixed-code block: the whole stream is known.
  EXPECT_EQ(compress(bytes("a")), (Bytes{0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}));
  EXPECT_EQ(compress(bytes(""), 6, -15), (Bytes{0x03, 0x00}));
}

TEST(Deflate, GzipHeaderAndTrailerBytes) {
  struct Case {
    int level;
    Strategy strategy;
    uint8_t xfl;
  };
  const Case cases[] = {{6, Strategy::Default, 0x00},
                        {9, Strategy::Default, 0x02},
                        {1, Strategy::Default, 0x04},
                        {0, Strategy::Default, 0x04},
                        {6, Strategy::Rle, 0x04}};
  Bytes input = text_bytes(3000);
  for (const Case& c : cases) {
    Bytes packed = compress(input, c.level, 31, c.strategy);
    EXPECT_EQ(head(packed, 10), (Bytes{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, c.xfl, 0x03}))
        << c.level;
    uint32_t crc = crc32(0, input);
    uint32_t size = uint32_t(input.size());
    EXPECT_EQ(Bytes(packed.end() - 8, packed.end()),
              (Bytes{uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24),
                     uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)}));
  }
}

TEST(Deflate, GzipHeaderRecord) {
  GzipHeader header;
  header.name = bytes("hello");
  header.header_crc = true;
  header.mtime = 0x5F3759DF;
  header.os = 3;
  auto stream = make(6, 31);
  ASSERT_TRUE(deflate_set_header(stream, header));
  Bytes packed = deflate(stream, bytes("data"), k_unlimited, Flush::Finish)->bytes;
  Bytes expected_head = {0x1F, 0x8B, 0x08, 0x0A, 0xDF, 0x59, 0x37, 0x5F,
                         0x00, 0x03, 'h',  'e',  'l',  'l',  'o',  0};
  EXPECT_EQ(head(packed, 16), expected_head);
  uint32_t hcrc = crc32(0, expected_head) & 0xFFFF;
  EXPECT_EQ(Bytes(packed.begin() + 16, packed.begin() + 18),
            (Bytes{uint8_t(hcrc), uint8_t(hcrc >> 8)}));
  EXPECT_EQ(gunzip_members(packed).value(), bytes("data"));

  // A name with a zero byte is cut there; extra and comment follow the
  // header's order; the last record set wins.
  GzipHeader first;
  first.name = bytes("ignored");
  GzipHeader full;
  full.extra = bytes("XY");
  full.name = Bytes{'a', 0, 'b'};
  full.comment = bytes("c");
  full.text = true;
  full.os = 7;
  auto s2 = make(9, 31);
  ASSERT_TRUE(deflate_set_header(s2, first));
  ASSERT_TRUE(deflate_set_header(s2, full));
  Bytes p2 = deflate(s2, bytes("data"), k_unlimited, Flush::Finish)->bytes;
  EXPECT_EQ(head(p2, 18), (Bytes{0x1F, 0x8B, 0x08, 0x1D, 0, 0, 0, 0, 0x02, 0x07, 0x02, 0x00, 'X',
                                 'Y', 'a', 0, 'c', 0}));
  EXPECT_EQ(gunzip_members(p2).value(), bytes("data"));

  // Only a gzip stream takes a header record.
  auto zlib_stream = make(6, 15);
  EXPECT_EQ(deflate_set_header(zlib_stream, header).error(), ZlibError::stream());
  auto raw_stream = make(6, -15);
  EXPECT_EQ(deflate_set_header(raw_stream, header).error(), ZlibError::stream());
}

TEST(Deflate, FlushMarkersOnAFreshStream) {
  struct Case {
    Flush flush;
    Bytes expected;
  };
  const Case cases[] = {
      {Flush::Sync, {0x78, 0x9C, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {Flush::Full, {0x78, 0x9C, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {Flush::Partial, {0x78, 0x9C, 0x02}},  // 10 bits: only the whole byte goes out
      {Flush::Block, {0x78, 0x9C}},
      {Flush::None, {0x78, 0x9C}},
  };
  for (const Case& c : cases) {
    auto stream = make();
    auto r = deflate(stream, {}, k_unlimited, c.flush);
    ASSERT_TRUE(r.has_value()) << int(c.flush);
    EXPECT_EQ(r->bytes, c.expected) << int(c.flush);
    EXPECT_FALSE(r->stream_end);
  }
  // After data, Sync ends on an empty stored block and the output so far
  // decodes completely.
  auto stream = make();
  Bytes out = deflate(stream, bytes("hello hello hello"), k_unlimited, Flush::Sync)->bytes;
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
  auto in = inflate_init2(15);
  Bytes decoded;
  EXPECT_EQ(*inflate(*in, out, decoded, k_unlimited), InflateStatus::need_input());
  EXPECT_EQ(decoded, bytes("hello hello hello"));
}

TEST(Deflate, CallsThatCannotProgressAreRefused) {
  auto stream = make();
  EXPECT_EQ(deflate(stream, bytes("x"), 0, Flush::None).error(), ZlibError::buffer());
  ASSERT_TRUE(deflate(stream, {}, k_unlimited, Flush::None));
  EXPECT_EQ(deflate(stream, {}, k_unlimited, Flush::None).error(), ZlibError::buffer());
  // A stronger flush than the last one is not refused.
  ASSERT_TRUE(deflate(stream, {}, k_unlimited, Flush::Sync));
  EXPECT_EQ(deflate(stream, {}, k_unlimited, Flush::Partial).error(), ZlibError::buffer());

  auto done = deflate(stream, bytes("abc"), k_unlimited, Flush::Finish);
  ASSERT_TRUE(done && done->stream_end);
  auto again = deflate(stream, {}, k_unlimited, Flush::Finish);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->stream_end);
  EXPECT_TRUE(again->bytes.empty());
  EXPECT_EQ(deflate(stream, {}, k_unlimited, Flush::None).error(), ZlibError::stream());
  EXPECT_EQ(deflate(stream, bytes("more"), k_unlimited, Flush::Finish).error(),
            ZlibError::buffer());
}

TEST(Deflate, RefusedInputAfterFinishKeepsTheUnsentTail) {
  // The trailer is still pending when more input is offered: the call is
  // refused and the pending bytes are still there for the next call.
  Bytes input = random_bytes(5000);
  auto stream = make();
  Bytes out = deflate(stream, input, 100, Flush::Finish)->bytes;
  EXPECT_EQ(deflate(stream, bytes("late"), k_unlimited, Flush::Finish).error(),
            ZlibError::buffer());
  for (;;) {
    auto r = deflate(stream, {}, 1000, Flush::Finish);
    ASSERT_TRUE(r.has_value());
    out.insert(out.end(), r->bytes.begin(), r->bytes.end());
    if (r->stream_end) break;
  }
  Decoded d = decompress(out);
  EXPECT_EQ(d.error, "");
  EXPECT_TRUE(d.output == input);
}

TEST(Deflate, ConsumedCountsAndTotals) {
  Bytes input = text_bytes(100000);
  auto stream = make();
  auto r = deflate(stream, input, 10, Flush::None);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->bytes.size(), 2u);  // the header; the input waits in the window
  EXPECT_EQ(stream.last_consumed(), input.size());
  auto f = deflate(stream, {}, k_unlimited, Flush::Finish);
  EXPECT_EQ(stream.total_in(), input.size());
  EXPECT_EQ(stream.total_out(), 2 + f->bytes.size());
}

TEST(Deflate, PresetDictionaryInTheZlibHeader) {
  Bytes dictionary = bytes("common words and phrases");
  auto stream = make();
  ASSERT_TRUE(deflate_set_dictionary(stream, dictionary));
  Bytes packed = deflate(stream, bytes("common words"), k_unlimited, Flush::Finish)->bytes;
  uint32_t id = adler32(1, dictionary);
  EXPECT_EQ(packed[1] & 0x20, 0x20);
  EXPECT_EQ((packed[0] * 256 + packed[1]) % 31, 0);
  EXPECT_EQ(Bytes(packed.begin() + 2, packed.begin() + 6),
            (Bytes{uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)}));
  auto r = inflate_to_vec(packed, 15);
  EXPECT_EQ(r.error(), ZlibError::need_dictionary(id));

  // When a dictionary is refused.
  auto started = make();
  ASSERT_TRUE(deflate(started, bytes("x"), k_unlimited, Flush::None));
  EXPECT_EQ(deflate_set_dictionary(started, dictionary).error(), ZlibError::stream());
  auto gzip = make(6, 31);
  EXPECT_EQ(deflate_set_dictionary(gzip, dictionary).error(), ZlibError::stream());
  auto raw = make(6, -15);
  ASSERT_TRUE(deflate(raw, bytes("x"), k_unlimited, Flush::None));
  EXPECT_EQ(deflate_set_dictionary(raw, dictionary).error(), ZlibError::stream());  // input waiting
  ASSERT_TRUE(deflate(raw, {}, k_unlimited, Flush::Sync));
  EXPECT_TRUE(deflate_set_dictionary(raw, dictionary).has_value());
  // At level 0 held input waits in the window, not in the lookahead: it
  // is unprocessed all the same, and must not be lost.
  auto stored = make(0, -15);
  Bytes held = bytes("held bytes");
  ASSERT_TRUE(deflate(stored, held, k_unlimited, Flush::None));
  auto refused = deflate_set_dictionary(stored, dictionary);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), ZlibError::stream());
  Bytes stored_out = deflate(stored, {}, k_unlimited, Flush::Finish)->bytes;
  EXPECT_EQ(decompress(stored_out, -15).output, held);

  // A dictionary longer than the window: only its last window counts.
  Bytes long_dictionary = concat({random_bytes(40000), bytes("the tail phrase")});
  auto s2 = make(9, -15);
  ASSERT_TRUE(deflate_set_dictionary(s2, long_dictionary));
  Bytes p2 = deflate(s2, bytes("the tail phrase"), k_unlimited, Flush::Finish)->bytes;
  auto in = inflate_init2(-15);
  ASSERT_TRUE(inflate_set_dictionary(*in, long_dictionary));
  Bytes out;
  EXPECT_EQ(*inflate(*in, p2, out, k_unlimited), InflateStatus::stream_end());
  EXPECT_EQ(out, bytes("the tail phrase"));
  EXPECT_LT(p2.size(), 8u);  // one match into the dictionary
}

TEST(Deflate, ParameterChanges) {
  auto stream = make();
  EXPECT_EQ(deflate_params(stream, 10, Strategy::Default).error(), ZlibError::stream());
  EXPECT_EQ(deflate_params(stream, 6, Strategy(5)).error(), ZlibError::stream());
  // Before the first call nothing is flushed.
  EXPECT_EQ(deflate_params(stream, 1, Strategy::Default).value(), Bytes{});
  ASSERT_TRUE(deflate(stream, text_bytes(1000), k_unlimited, Flush::None));
  // Same routine: no flush.
  EXPECT_EQ(deflate_params(stream, 2, Strategy::Default).value(), Bytes{});
  // Another routine: the held input is flushed as a block.
  auto flushed = deflate_params(stream, 9, Strategy::Default);
  ASSERT_TRUE(flushed.has_value());
  EXPECT_GT(flushed->size(), 100u);
  // Nothing pending and the last call flushed: the Block flush has nothing
  // to do, so the change is refused and nothing changes.
  EXPECT_EQ(deflate_params(stream, 0, Strategy::Default).error(), ZlibError::buffer());
}

TEST(Deflate, StoredBlocksFollowTheBudget) {
  // 200 000 bytes at level 0 in one call: three full stored blocks and a
  // last one of 3 395 bytes, straight after the zlib header.
  Bytes input = random_bytes(200000);
  auto stream = make(0);
  auto r = deflate(stream, input, 1 << 20, Flush::Finish);
  ASSERT_TRUE(r && r->stream_end);
  auto blocks = BlockReader(r->bytes, 2).read_all();
  ASSERT_EQ(blocks.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[size_t(i)].stored_length, 65535u);
  EXPECT_EQ(blocks[3].stored_length, 3395u);
  for (const Block& b : blocks) EXPECT_EQ(b.type, 0);

  // Small budgets shape the blocks but never lose a byte.
  for (uint64_t budget : {7u, 100u, 5000u}) {
    auto s = make(0);
    Bytes out;
    size_t at = 0;
    for (;;) {
      auto p = deflate(s, std::span(input.data() + at, input.size() - at), budget, Flush::Finish);
      ASSERT_TRUE(p.has_value());
      at += size_t(s.last_consumed());
      out.insert(out.end(), p->bytes.begin(), p->bytes.end());
      if (p->stream_end) break;
    }
    Decoded d = decompress(out);
    EXPECT_EQ(d.error, "");
    EXPECT_TRUE(d.output == input) << budget;
  }
}

TEST(Deflate, StrategiesChooseTheirTokens) {
  // Run-length: one literal, then distance-1 matches of 258, the last 63.
  {
    Bytes input(1 << 20, 'z');
    Bytes packed = compress(input, 6, -15, Strategy::Rle);
    std::vector<Token> tokens;
    for (const Block& b : BlockReader(packed).read_all())
      tokens.insert(tokens.end(), b.tokens.begin(), b.tokens.end());
    ASSERT_EQ(tokens.size(), 1u + 4064u + 1u);
    EXPECT_EQ(tokens[0].length, 0);
    for (size_t i = 1; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].distance, 1);
      EXPECT_EQ(tokens[i].length, i + 1 < tokens.size() ? 258 : 63);
    }
  }
  Bytes text = text_bytes(60000);
  // Literals only: no match anywhere.
  for (const Block& b : BlockReader(compress(text, 6, -15, Strategy::HuffmanOnly)).read_all())
    for (const Token& t : b.tokens) ASSERT_EQ(t.length, 0);
  // Filtered: the lazy routine never uses a match of 3 to 5 bytes; the
  // default strategy does.
  auto short_matches = [&](Strategy st) {
    int n = 0;
    for (const Block& b : BlockReader(compress(text, 6, -15, st)).read_all())
      for (const Token& t : b.tokens) n += t.length >= 3 && t.length <= 5;
    return n;
  };
  EXPECT_EQ(short_matches(Strategy::Filtered), 0);
  EXPECT_GT(short_matches(Strategy::Default), 0);
  // Fixed: no dynamic block.
  for (const Block& b : BlockReader(compress(text, 6, -15, Strategy::Fixed)).read_all())
    EXPECT_NE(b.type, 2);
  // The four-byte hash changes the bytes, not the data.
  auto four = deflate_init2(6, 15, 8, Strategy::Default, true);
  Bytes with_four = deflate(*four, text, k_unlimited, Flush::Finish)->bytes;
  EXPECT_NE(with_four, compress(text));
  EXPECT_TRUE(decompress(with_four).output == text);
}

TEST(Deflate, SmallPiecesWaitForAFullBlock) {
  Bytes input = random_bytes(100000);  // one literal symbol per byte
  auto stream = make(6);
  Bytes out;
  size_t first_block_at = 0;
  for (size_t at = 0; at < input.size(); at += 100) {
    auto r = deflate(stream, std::span(input.data() + at, 100), k_unlimited, Flush::None);
    ASSERT_TRUE(r.has_value());
    out.insert(out.end(), r->bytes.begin(), r->bytes.end());
    if (out.size() > 2 && first_block_at == 0) first_block_at = at;
  }
  // Nothing beyond the header until the symbol buffer fills (16 383
  // symbols, one per byte here, read behind the input by the lookahead).
  EXPECT_GT(first_block_at, 16382u);
  EXPECT_LT(first_block_at, 16382u + 262u + 100u);
  auto f = deflate(stream, {}, k_unlimited, Flush::Finish);
  out.insert(out.end(), f->bytes.begin(), f->bytes.end());
  EXPECT_TRUE(decompress(out).output == input);
}

TEST(Deflate, BlockWriterCodes) {
  // A block of literals only still sends two distance codes of length 1.
  // One repeated literal gets a one-bit code, as does end-of-block.
  Bytes repeated(1000, 'q');
  auto blocks = BlockReader(compress(repeated, 6, -15, Strategy::HuffmanOnly)).read_all();
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].type, 2);
  EXPECT_EQ(blocks[0].hdist, 1);
  EXPECT_EQ(blocks[0].distance_lengths, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(blocks[0].literal_lengths['q'], 1);
  EXPECT_EQ(blocks[0].literal_lengths[256], 1);

  // Fibonacci frequencies 1, 2, 3, 5, ... over 20 symbols, with the one
  // end-of-block, would need codes 20 bits long: the lengths are limited
  // to 15 and the stream stays valid.
  Bytes fib_input;
  uint64_t a = 1, b = 2;
  for (int sym = 0; sym < 20; ++sym) {
    fib_input.insert(fib_input.end(), size_t(a), uint8_t('A' + sym));
    uint64_t c = a + b;
    a = b;
    b = c;
  }
  // Spread the symbols so no long runs dominate.
  Bytes mixed(fib_input.size());
  for (size_t i = 0, j = 0; i < fib_input.size(); ++i, j = (j + 7919) % fib_input.size())
    mixed[j] = fib_input[i];
  Bytes packed = compress(mixed, 6, -15, Strategy::HuffmanOnly, 9);
  auto fib_blocks = BlockReader(packed).read_all();
  ASSERT_EQ(fib_blocks.size(), 1u);
  ASSERT_EQ(fib_blocks[0].type, 2);
  uint8_t longest =
      *std::max_element(fib_blocks[0].literal_lengths.begin(), fib_blocks[0].literal_lengths.end());
  EXPECT_EQ(longest, 15);
  EXPECT_TRUE(decompress(packed, -15).output == mixed);
}

TEST(Deflate, BlockStartSlidOutOfTheWindowIsNeverStored) {
  // Random data in one block longer than the window: the block cannot be
  // stored from the window, so it is coded even though coding is larger.
  Bytes input = random_bytes(100000);
  Bytes packed = compress(input, 1, -9, Strategy::HuffmanOnly, 9);
  auto blocks = BlockReader(packed).read_all();
  bool coded_large_block = false;
  for (const Block& b : blocks) coded_large_block |= b.type != 0 && b.tokens.size() > 1024;
  EXPECT_TRUE(coded_large_block);
  EXPECT_TRUE(decompress(packed, -9).output == input);
}

}  // namespace
}  // namespace zl::zlib::testing
