// The compressed bytes themselves are fixed: the same input and parameters
// must always produce the same stream, byte for byte, so that archives,
// hashes of files written by the machine and world state hashes never move
// when the compressor is tuned. Each group folds the outputs of many runs
// into one SHA-256 digest recorded here.
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {
namespace {

// A small SHA-256 of its own: this suite links the compression library only.
class Sha256 {
 public:
  void add(const uint8_t* p, size_t n) {
    total_ += n;
    while (n > 0) {
      size_t take = std::min(n, size_t(64) - used_);
      std::memcpy(block_.data() + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == 64) {
        compress_block(block_.data());
        used_ = 0;
      }
    }
  }
  void add(const Bytes& b) { add(b.data(), b.size()); }
  void add_u64(uint64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    add(b, 8);
  }
  std::string hex() {
    uint64_t bits = total_ * 8;
    uint8_t pad = 0x80;
    add(&pad, 1);
    uint8_t zero = 0;
    while (used_ != 56) add(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
    add(len, 8);
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (uint32_t w : h_)
      for (int i = 28; i >= 0; i -= 4) out += digits[(w >> i) & 0xF];
    return out;
  }

 private:
  static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void compress_block(const uint8_t* p) {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
             p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 =
          h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e, h_[5] += f, h_[6] += g, h_[7] += h;
  }

  std::array<uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> block_{};
  size_t used_ = 0;
  uint64_t total_ = 0;
};

TEST(OutputDigest, Sha256KnownAnswers) {
  Sha256 empty;
  EXPECT_EQ(empty.hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.add(bytes("abc"));
  EXPECT_EQ(abc.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Runs of one byte whose lengths cross the shortest and longest match.
Bytes runs(size_t n) {
  Bytes out;
  out.reserve(n);
  uint64_t x = 3;
  while (out.size() < n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    size_t len = size_t((x >> 40) % 600) + 1;
    uint8_t b = uint8_t(x >> 59);
    for (size_t i = 0; i < len && out.size() < n; ++i) out.push_back(b);
  }
  return out;
}

// Text, random bytes and runs in turns, so blocks change character midway
// and matches reach back across the kinds.
Bytes mixed(size_t n) {
  Bytes out;
  out.reserve(n);
  uint64_t seed = 1;
  while (out.size() < n) {
    size_t part = std::min<size_t>(n - out.size(), 5000 + (seed * 7919) % 40000);
    Bytes piece = seed % 3 == 0   ? random_bytes(part, seed)
                  : seed % 3 == 1 ? text_bytes(part, seed)
                                  : runs(part);
    out.insert(out.end(), piece.begin(), piece.end());
    ++seed;
  }
  return out;
}

struct Kind {
  const char* name;
  Bytes (*make)(size_t);
};

const Kind k_kinds[] = {
    {"text", [](size_t n) { return text_bytes(n); }},
    {"random", [](size_t n) { return random_bytes(n); }},
    {"runs", runs},
    {"mixed", mixed},
};

struct Params {
  int level = 6;
  int window_bits = 15;
  int memory_level = 8;
  Strategy strategy = Strategy::Default;
  bool four_byte_hash = false;
};

Bytes packed(const Bytes& input, const Params& p) {
  return compress(input, p.level, p.window_bits, p.strategy, p.memory_level, p.four_byte_hash);
}

// Adds one output to the group digest, framed by its length so that bytes
// moving between neighbouring outputs change the digest too.
void fold(Sha256& digest, const Bytes& out) {
  digest.add_u64(out.size());
  digest.add(out);
}

TEST(OutputDigest, EveryLevelAndStrategy) {
  Sha256 digest;
  for (const Kind& kind : k_kinds) {
    Bytes input = kind.make(150000);
    for (int level = 0; level <= 9; ++level)
      for (int strategy = 0; strategy <= 4; ++strategy) {
        Bytes out = packed(input, {.level = level, .strategy = Strategy(strategy)});
        ASSERT_FALSE(out.empty()) << kind.name << " level " << level;
        fold(digest, out);
      }
  }
  EXPECT_EQ(digest.hex(), "166b35b80a45515acfa4573707ef1f9cbf7f5f07f7037ba74428548080c98929");
}

TEST(OutputDigest, SizesAroundWindowAndBlockLimits) {
  const size_t sizes[] = {0,     1,     2,     3,     4,     257,   258,
                          259,   262,   4096,  16383, 16384, 32767, 32768,
                          32769, 65535, 65536, 65537, 65541, 98304, 131072};
  Sha256 digest;
  for (const Kind& kind : k_kinds)
    for (size_t size : sizes) {
      Bytes input = kind.make(size);
      for (int level : {0, 1, 3, 4, 6, 9}) fold(digest, packed(input, {.level = level}));
      fold(digest, packed(input, {.level = 6, .strategy = Strategy::Rle}));
    }
  EXPECT_EQ(digest.hex(), "b2b9fa8c80c309fcd1214e9897f045d669af5a609175de585304a1bdc9ae9c92");
}

TEST(OutputDigest, WindowSizesMemoryLevelsAndHashes) {
  Sha256 digest;
  for (const Kind& kind : k_kinds) {
    Bytes input = kind.make(100000);
    for (int window_bits : {9, 10, 12, 15, -9, -15, 25, 31})
      for (int memory_level : {1, 8, 9})
        for (int level : {1, 6, 9})
          for (bool four : {false, true})
            fold(digest, packed(input, {.level = level,
                                        .window_bits = window_bits,
                                        .memory_level = memory_level,
                                        .four_byte_hash = four}));
  }
  EXPECT_EQ(digest.hex(), "03c3f2fac91245f935b4078d1f6942faf2581f722e180e6b071b54c81a365ce2");
}

// Input in uneven pieces, each call with its own flush and a small output
// budget, with the remaining input and output carried over until the call
// has taken the piece; level and strategy change midway.
Bytes streamed(const Bytes& input, int level, const std::vector<Flush>& flushes, uint64_t budget) {
  auto stream = deflate_init2(level, 15, 8, Strategy::Default, false);
  Bytes out;
  size_t pos = 0;
  size_t call = 0;
  while (pos < input.size()) {
    size_t piece = std::min<size_t>(input.size() - pos, 1000 + (call * 7717) % 30000);
    Flush flush = flushes[call % flushes.size()];
    std::span<const uint8_t> rest(input.data() + pos, piece);
    for (;;) {
      auto r = deflate(*stream, rest, budget, flush);
      if (!r) break;  // Buffer: nothing more to do for this piece
      out.insert(out.end(), r->bytes.begin(), r->bytes.end());
      rest = rest.subspan(size_t(stream->last_consumed()));
      if (rest.empty() && r->bytes.size() < budget) break;
    }
    pos += piece;
    ++call;
    if (call == 5) {
      auto p = deflate_params(*stream, level == 9 ? 2 : 9, Strategy::Filtered);
      if (p) out.insert(out.end(), p->begin(), p->end());
    }
  }
  for (;;) {
    auto r = deflate(*stream, {}, budget, Flush::Finish);
    if (!r) break;
    out.insert(out.end(), r->bytes.begin(), r->bytes.end());
    if (r->stream_end) break;
  }
  return out;
}

TEST(OutputDigest, FlushPatternsAndBudgets) {
  const std::vector<std::vector<Flush>> patterns = {
      {Flush::None},
      {Flush::None, Flush::Sync},
      {Flush::Partial, Flush::None, Flush::None},
      {Flush::None, Flush::Full},
      {Flush::Block, Flush::None, Flush::Sync, Flush::Partial},
  };
  Sha256 digest;
  for (const Kind& kind : k_kinds) {
    Bytes input = kind.make(250000);
    for (const auto& pattern : patterns)
      for (int level : {0, 1, 6, 9})
        for (uint64_t budget : {uint64_t(61), uint64_t(4096), k_unlimited})
          fold(digest, streamed(input, level, pattern, budget));
  }
  EXPECT_EQ(digest.hex(), "8149f2fe1155ac20d8d7cbda98b9aeb26f5273d3de3702f2bb04359af3f20471");
}

TEST(OutputDigest, PresetDictionary) {
  Sha256 digest;
  Bytes dictionary = text_bytes(40000, 99);
  for (const Kind& kind : k_kinds) {
    Bytes input = kind.make(60000);
    for (int level : {1, 6, 9})
      for (int window_bits : {15, -15, 10}) {
        auto stream = deflate_init2(level, window_bits, 8, Strategy::Default, false);
        ASSERT_TRUE(deflate_set_dictionary(*stream, dictionary));
        auto out = deflate(*stream, input, k_unlimited, Flush::Finish);
        ASSERT_TRUE(out && out->stream_end);
        fold(digest, out->bytes);
      }
  }
  EXPECT_EQ(digest.hex(), "afcdc0bd7bac79ed2540f33fb223df8e836706df2eac73e651545ee0972b29b8");
}

TEST(OutputDigest, TenMegabytes) {
  Sha256 digest;
  for (const Kind& kind : k_kinds) {
    Bytes input = kind.make(10u << 20);
    for (int level : {1, 6, 9}) fold(digest, packed(input, {.level = level}));
  }
  EXPECT_EQ(digest.hex(), "9ed31b883b95a102a70e1d2d64c54de95d7508c4ad5bcf942b6bdb18036c3aee");
}

}  // namespace
}  // namespace zl::zlib::testing
