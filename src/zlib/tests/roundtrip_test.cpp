// Compression followed by decompression gives the input back, for every
// level, strategy, framing, flush mode and output budget, and for inputs
// sized around the window and block limits.
#include <gtest/gtest.h>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {
namespace {

struct Kind {
  const char* name;
  Bytes (*make)(size_t);
};

Bytes runs(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t((i / 300) % 3);
  return out;
}

const Kind k_kinds[] = {
    {"text", [](size_t n) { return text_bytes(n); }},
    {"random", [](size_t n) { return random_bytes(n); }},
    {"runs", runs},
};

const size_t k_sizes[] = {0, 1, 3, 258, 259, 32767, 32768, 32769, 65535, 65536, 65537, 200000};

TEST(RoundTrip, EverySizeLevelAndStrategy) {
  for (const Kind& kind : k_kinds) {
    for (size_t size : k_sizes) {
      Bytes input = kind.make(size);
      for (int level = -1; level <= 9; ++level) {
        for (int strategy = 0; strategy <= 4; ++strategy) {
          SCOPED_TRACE(std::string(kind.name) + " size " + std::to_string(size) + " level " +
                       std::to_string(level) + " strategy " + std::to_string(strategy));
          Bytes packed = compress(input, level, 15, Strategy(strategy));
          ASSERT_FALSE(packed.empty());
          Decoded d = decompress(packed);
          ASSERT_EQ(d.error, "");
          ASSERT_EQ(d.status, InflateStatus::stream_end());
          ASSERT_TRUE(d.output == input);
        }
      }
    }
  }
}

TEST(RoundTrip, FramingsWindowsAndMemoryLevels) {
  struct Case {
    int deflate_bits;
    int inflate_bits;
    int memory_level;
    bool four_byte_hash;
  };
  const Case cases[] = {
      {-15, -15, 8, false}, {-9, -9, 1, false}, {-9, -15, 9, true}, {8, 9, 8, false},
      {9, 0, 8, false},     {15, 47, 8, true},  {31, 31, 8, false}, {31, 47, 9, false},
      {25, 25, 1, true},    {25, 41, 2, false}, {12, 12, 4, false}, {-12, -12, 3, true},
  };
  Bytes input =
      concat({text_bytes(150000), random_bytes(3000), runs(70000), text_bytes(90000, 99)});
  for (const Case& c : cases) {
    for (int level : {0, 1, 4, 9}) {
      SCOPED_TRACE("bits " + std::to_string(c.deflate_bits) + "/" + std::to_string(c.inflate_bits) +
                   " level " + std::to_string(level));
      Bytes packed = compress(input, level, c.deflate_bits, Strategy::Default, c.memory_level,
                              c.four_byte_hash);
      ASSERT_FALSE(packed.empty());
      Decoded d = decompress(packed, c.inflate_bits);
      ASSERT_EQ(d.error, "");
      ASSERT_TRUE(d.output == input);
    }
  }
}

TEST(RoundTrip, TenMegabytes) {
  const Bytes inputs[] = {text_bytes(10 << 20), random_bytes(10 << 20)};
  for (const Bytes& input : inputs) {
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      Bytes packed = compress(input, level);
      Decoded d = decompress(packed);
      ASSERT_EQ(d.error, "");
      ASSERT_TRUE(d.output == input);
    }
  }
}

// Compresses `input` in pieces, asking for `flush` after each piece and
// taking the output `budget` bytes at a time.
Bytes compress_in_pieces(DeflateStream& stream, const Bytes& input, size_t piece, Flush flush,
                         uint64_t budget) {
  Bytes out;
  for (size_t at = 0; at < input.size() || at == 0; at += piece) {
    std::span<const uint8_t> rest(input.data() + std::min(at, input.size()),
                                  std::min(piece, input.size() - std::min(at, input.size())));
    for (;;) {
      auto r = deflate(stream, rest, budget, flush);
      if (!r) {
        EXPECT_EQ(r.error().kind(), ZlibError::Kind::Buffer);
        break;
      }
      EXPECT_LE(r->bytes.size(), budget);
      out.insert(out.end(), r->bytes.begin(), r->bytes.end());
      rest = rest.subspan(size_t(stream.last_consumed()));
      if (rest.empty() && r->bytes.size() < budget) break;
    }
    if (input.empty()) break;
  }
  for (int guard = 0; guard < 1000000; ++guard) {
    auto r = deflate(stream, {}, budget, Flush::Finish);
    EXPECT_TRUE(r.has_value());
    if (!r) break;
    EXPECT_LE(r->bytes.size(), budget);
    out.insert(out.end(), r->bytes.begin(), r->bytes.end());
    if (r->stream_end) break;
  }
  return out;
}

TEST(RoundTrip, FlushModesAndBudgets) {
  Bytes input = concat({text_bytes(70000), random_bytes(5000), runs(3000)});
  const Flush flushes[] = {Flush::None, Flush::Partial, Flush::Sync, Flush::Full, Flush::Block};
  // A budget of one byte is used with None and Block only: any other flush
  // asked for again after a call that filled its budget writes another
  // marker block, which a one-byte budget can never see the end of.
  const uint64_t budgets[] = {1, 7, 4096, k_unlimited};
  for (int level : {0, 2, 6}) {
    for (int strategy : {0, 2, 3}) {
      for (Flush flush : flushes) {
        for (uint64_t budget : budgets) {
          for (size_t piece : {size_t(1000), size_t(40000)}) {
            if (budget == 1 && flush != Flush::None && flush != Flush::Block) continue;
            SCOPED_TRACE("level " + std::to_string(level) + " strategy " +
                         std::to_string(strategy) + " flush " + std::to_string(int(flush)) +
                         " budget " + std::to_string(budget) + " piece " + std::to_string(piece));
            auto stream = deflate_init2(level, 15, 8, Strategy(strategy), false);
            ASSERT_TRUE(stream.has_value());
            Bytes packed = compress_in_pieces(*stream, input, piece, flush, budget);
            Decoded d = decompress(packed);
            ASSERT_EQ(d.error, "");
            ASSERT_TRUE(d.output == input);
          }
        }
      }
    }
  }
}

TEST(RoundTrip, ParameterChangesMidStream) {
  // Every pair of routines meets: stored, greedy and lazy levels and the
  // special strategies, switched between pieces of the input.
  Bytes input =
      concat({text_bytes(100000), runs(20000), text_bytes(50000, 3), random_bytes(20000)});
  struct Step {
    int level;
    Strategy strategy;
  };
  const Step plan[] = {{6, Strategy::Default}, {1, Strategy::Default}, {9, Strategy::Filtered},
                       {0, Strategy::Default}, {3, Strategy::Rle},     {5, Strategy::HuffmanOnly},
                       {2, Strategy::Fixed},   {8, Strategy::Default}, {0, Strategy::Default},
                       {4, Strategy::Default}, {1, Strategy::Default}};
  for (size_t piece : {size_t(997), size_t(17000)}) {
    auto stream = deflate_init2(6, 15, 8, Strategy::Default, false);
    ASSERT_TRUE(stream.has_value());
    Bytes packed;
    size_t at = 0, step = 0;
    while (at < input.size()) {
      size_t n = std::min(piece, input.size() - at);
      auto r = deflate(*stream, std::span(input.data() + at, n), k_unlimited, Flush::None);
      ASSERT_TRUE(r.has_value());
      ASSERT_EQ(stream->last_consumed(), n);
      packed.insert(packed.end(), r->bytes.begin(), r->bytes.end());
      at += n;
      const Step& s = plan[step++ % std::size(plan)];
      auto p = deflate_params(*stream, s.level, s.strategy);
      if (p) {
        packed.insert(packed.end(), p->begin(), p->end());
      } else {
        ASSERT_EQ(p.error().kind(), ZlibError::Kind::Buffer);
      }
    }
    auto r = deflate(*stream, {}, k_unlimited, Flush::Finish);
    ASSERT_TRUE(r.has_value() && r->stream_end);
    packed.insert(packed.end(), r->bytes.begin(), r->bytes.end());
    Decoded d = decompress(packed);
    ASSERT_EQ(d.error, "");
    ASSERT_TRUE(d.output == input);
  }
}

TEST(RoundTrip, InflateInPiecesMatchesWholeDecode) {
  Bytes input = concat({text_bytes(50000), random_bytes(2000)});
  for (int bits : {-15, 15, 31}) {
    Bytes packed = compress(input, 6, bits);
    Bytes tail = bytes("after");
    Bytes with_tail = concat({packed, tail});
    SCOPED_TRACE(bits);
    // One input byte per call: NeedInput until the last byte of the stream.
    auto stream = inflate_init2(bits);
    ASSERT_TRUE(stream.has_value());
    Bytes out;
    for (size_t i = 0; i < packed.size(); ++i) {
      auto st = inflate(*stream, std::span(packed.data() + i, 1), out, k_unlimited);
      ASSERT_TRUE(st.has_value()) << error_text(st.error());
      ASSERT_EQ(*st,
                i + 1 < packed.size() ? InflateStatus::need_input() : InflateStatus::stream_end())
          << i;
    }
    ASSERT_TRUE(out == input);
    EXPECT_EQ(stream->total_out(), input.size());

    // Output budgets of a few bytes: OutputFull until the end.
    auto limited = inflate_init2(bits);
    Bytes out2;
    auto st = inflate(*limited, with_tail, out2, 7);
    EXPECT_EQ(out2.size(), 7u);
    int calls = 0;
    while (st && *st == InflateStatus::output_full()) {
      ++calls;
      size_t before = out2.size();
      st = inflate(*limited, {}, out2, 7 + calls % 300);
      ASSERT_LE(out2.size() - before, 7u + calls % 300);
    }
    ASSERT_TRUE(st.has_value()) << error_text(st.error());
    ASSERT_EQ(*st, InflateStatus::stream_end());
    ASSERT_TRUE(out2 == input);
    EXPECT_EQ(inflate_take_unconsumed(*limited), tail);
  }
}

TEST(RoundTrip, CopiedStreamsContinueIndependently) {
  Bytes first = text_bytes(40000), second = text_bytes(30000, 11);
  auto stream = deflate_init2(6, 15, 8, Strategy::Default, false);
  auto head = deflate(*stream, first, k_unlimited, Flush::None);
  DeflateStream copy = *stream;
  auto a = deflate(*stream, second, k_unlimited, Flush::Finish);
  auto b = deflate(copy, second, k_unlimited, Flush::Finish);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bytes, b->bytes);
  // Feeding the copy something else does not disturb the original.
  auto c = deflate(copy, {}, k_unlimited, Flush::Finish);
  ASSERT_TRUE(c && c->stream_end && c->bytes.empty());

  Bytes packed = concat({head->bytes, a->bytes});
  auto in = inflate_init2(15);
  Bytes out;
  ASSERT_TRUE(inflate(*in, std::span(packed.data(), packed.size() / 2), out, k_unlimited));
  InflateStream in_copy = *in;
  Bytes out_copy = out;
  auto rest = std::span(packed.data() + packed.size() / 2, packed.size() - packed.size() / 2);
  ASSERT_EQ(*inflate(*in, rest, out, k_unlimited), InflateStatus::stream_end());
  ASSERT_EQ(*inflate(in_copy, rest, out_copy, k_unlimited), InflateStatus::stream_end());
  EXPECT_TRUE(out == concat({first, second}));
  EXPECT_TRUE(out_copy == out);
}

}  // namespace
}  // namespace zl::zlib::testing
