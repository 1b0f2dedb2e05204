// A small, slow reader of raw deflate data written for the tests only: it
// lists each block's type, code lengths and literal/match tokens, so that
// tests can check what the encoder chose, independently of the library's
// own decoder.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {

struct Token {
  uint16_t length = 0;  // 0 for a literal
  uint16_t distance = 0;
  uint8_t literal = 0;
};

struct Block {
  bool final = false;
  int type = 0;  // 0 stored, 1 fixed, 2 dynamic
  size_t stored_length = 0;
  int hdist = -1;
  std::vector<uint8_t> literal_lengths;  // dynamic blocks only
  std::vector<uint8_t> distance_lengths;
  std::vector<Token> tokens;
};

class BlockReader {
 public:
  explicit BlockReader(const Bytes& data, size_t start = 0) : data_(data), pos_(start * 8) {}

  std::vector<Block> read_all() {
    std::vector<Block> blocks;
    do blocks.push_back(read_block());
    while (!blocks.back().final);
    return blocks;
  }

 private:
  struct Code {
    std::array<int, 16> count{};
    std::vector<int> symbols;
  };

  uint32_t bit() {
    if (pos_ / 8 >= data_.size()) throw std::runtime_error("out of data");
    uint32_t b = (data_[pos_ / 8] >> (pos_ % 8)) & 1;
    ++pos_;
    return b;
  }
  uint32_t bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= bit() << i;
    return v;
  }
  static Code make_code(const std::vector<uint8_t>& lengths) {
    Code c;
    for (uint8_t l : lengths) ++c.count[l];
    c.count[0] = 0;
    for (int len = 1; len < 16; ++len)
      for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] == len) c.symbols.push_back(int(s));
    return c;
  }
  int decode(const Code& c) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= int(bit());
      int count = c.count[len];
      if (code - count < first) return c.symbols[size_t(index + code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw std::runtime_error("bad code");
  }

  Block read_block() {
    static const int length_base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dist_base[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    Block b;
    b.final = bit();
    b.type = int(bits(2));
    if (b.type == 0) {
      pos_ = (pos_ + 7) / 8 * 8;
      b.stored_length = bits(16);
      bits(16);
      pos_ += b.stored_length * 8;
      return b;
    }
    Code lit, dist;
    if (b.type == 1) {
      std::vector<uint8_t> l(288), d(30, 5);
      for (int i = 0; i < 288; ++i) l[size_t(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      lit = make_code(l);
      dist = make_code(d);
    } else if (b.type == 2) {
      int hlit = int(bits(5)) + 257;
      b.hdist = int(bits(5));
      int hclen = int(bits(4)) + 4;
      std::vector<uint8_t> cl(19);
      for (int i = 0; i < hclen; ++i) cl[size_t(order[i])] = uint8_t(bits(3));
      Code clc = make_code(cl);
      std::vector<uint8_t> lengths;
      while (lengths.size() < size_t(hlit + b.hdist + 1)) {
        int sym = decode(clc);
        if (sym < 16)
          lengths.push_back(uint8_t(sym));
        else if (sym == 16)
          lengths.insert(lengths.end(), 3 + bits(2), lengths.back());
        else if (sym == 17)
          lengths.insert(lengths.end(), 3 + bits(3), 0);
        else
          lengths.insert(lengths.end(), 11 + bits(7), 0);
      }
      b.literal_lengths.assign(lengths.begin(), lengths.begin() + hlit);
      b.distance_lengths.assign(lengths.begin() + hlit, lengths.end());
      lit = make_code(b.literal_lengths);
      dist = make_code(b.distance_lengths);
    } else {
      throw std::runtime_error("block type 3");
    }
    for (;;) {
      int sym = decode(lit);
      if (sym < 256) {
        b.tokens.push_back({0, 0, uint8_t(sym)});
        continue;
      }
      if (sym == 256) return b;
      Token t;
      t.length = uint16_t(length_base[sym - 257] + int(bits(length_extra[sym - 257])));
      int d = decode(dist);
      t.distance = uint16_t(dist_base[d] + int(bits(dist_extra[d])));
      b.tokens.push_back(t);
    }
  }

  const Bytes& data_;
  size_t pos_;
};

}  // namespace zl::zlib::testing
