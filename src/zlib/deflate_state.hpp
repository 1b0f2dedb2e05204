// Internals of the compression stream, shared by the stream driver
// (deflate.cpp), the compression routines (routines.cpp) and the block
// writer (trees.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zlib/zlib.hpp"

namespace zl::zlib {

inline constexpr uint32_t k_min_match = 3;
inline constexpr uint32_t k_max_match = 258;
inline constexpr uint32_t k_min_lookahead = k_max_match + k_min_match + 1;
inline constexpr uint32_t k_too_far = 4096;
inline constexpr uint32_t k_max_stored = 65535;

inline constexpr int k_literals = 256;
inline constexpr int k_length_codes = 29;
inline constexpr int k_l_codes = k_literals + 1 + k_length_codes;  // 286
inline constexpr int k_d_codes = 30;
inline constexpr int k_bl_codes = 19;
inline constexpr int k_heap_size = 2 * k_l_codes + 1;  // 573
inline constexpr int k_max_bits = 15;
inline constexpr int k_max_bl_bits = 7;

inline constexpr uint8_t k_extra_lbits[k_length_codes] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint8_t k_extra_dbits[k_d_codes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Length minus 3 to its length code, and distance minus 1 to its distance
// code: directly below 256, by the distance divided by 128 above.
struct SymbolCodes {
  std::array<uint8_t, 256> length_code{};
  std::array<uint8_t, 512> dist_code{};
};

inline constexpr SymbolCodes k_symbol_codes = [] {
  SymbolCodes t;
  int length = 0;
  for (int code = 0; code < k_length_codes - 1; ++code)
    for (int n = 0; n < (1 << k_extra_lbits[code]); ++n) t.length_code[length++] = uint8_t(code);
  // Length 258 has its own code with no extra bits.
  t.length_code[255] = uint8_t(k_length_codes - 1);
  int dist = 0;
  for (int code = 0; code < 16; ++code)
    for (int n = 0; n < (1 << k_extra_dbits[code]); ++n) t.dist_code[dist++] = uint8_t(code);
  dist >>= 7;
  for (int code = 16; code < k_d_codes; ++code)
    for (int n = 0; n < (1 << (k_extra_dbits[code] - 7)); ++n)
      t.dist_code[256 + dist++] = uint8_t(code);
  return t;
}();

inline uint8_t d_code(uint32_t dist) {
  return dist < 256 ? k_symbol_codes.dist_code[dist] : k_symbol_codes.dist_code[256 + (dist >> 7)];
}

enum class BlockState { NeedMore = 0, BlockDone = 1, FinishStarted = 2, FinishDone = 3 };

enum class DeflateStatus : uint8_t {
  Init = 0,
  Gzip = 1,
  Extra = 2,
  Name = 3,
  Comment = 4,
  HeaderCrc = 5,
  Busy = 6,
  Finish = 7
};

struct LevelConfig {
  uint32_t good_match;
  uint32_t max_lazy;
  uint32_t nice_match;
  uint32_t max_chain;
};

// One Huffman tree under construction: symbols first, internal nodes after.
template <int N>
struct Tree {
  std::array<uint32_t, N> freq{};
  std::array<uint16_t, N> code{};
  std::array<uint16_t, N> dad{};
  std::array<uint16_t, N> len{};
  int32_t max_code = 0;
};

struct DeflateState {
  // Call input and output.
  std::span<const uint8_t> input;
  uint64_t next_in = 0;
  std::vector<uint8_t>* output = nullptr;
  uint64_t avail_out = 0;
  uint64_t avail_in() const { return input.size() - next_in; }

  std::vector<uint8_t> pending;
  uint64_t pending_out = 0;
  uint64_t pending_size = 0;

  uint64_t total_in = 0;
  uint64_t total_out = 0;
  uint64_t last_consumed = 0;

  int32_t wrap = 1;
  uint32_t check = 1;
  DeflateStatus status = DeflateStatus::Init;
  int32_t last_flush = -2;
  std::optional<GzipHeader> gzip_header;

  uint32_t w_bits = 15;
  uint32_t w_size = 0;
  uint32_t w_mask = 0;
  std::vector<uint8_t> window;
  uint64_t window_size = 0;
  uint64_t high_water = 0;

  std::vector<uint16_t> prev;
  std::vector<uint16_t> head;
  uint32_t ins_h = 0;
  uint32_t hash_bits = 0;
  uint32_t hash_mask = 0;
  uint32_t hash_shift = 0;
  bool four_byte_hash = false;

  uint64_t strstart = 0;
  int64_t block_start = 0;
  uint64_t match_start = 0;
  uint64_t prev_match = 0;
  uint64_t lookahead = 0;
  uint64_t insert = 0;
  uint64_t match_length = 0;
  uint64_t prev_length = 0;
  bool match_available = false;

  int32_t level = 6;
  Strategy strategy = Strategy::Default;
  uint64_t good_match = 0;
  uint64_t max_lazy = 0;
  uint64_t nice_match = 0;
  uint64_t max_chain = 0;
  int32_t matches = 0;

  // Block writer.
  Tree<k_heap_size> dyn_ltree;
  Tree<2 * k_d_codes + 1> dyn_dtree;
  Tree<2 * k_bl_codes + 1> bl_tree;
  std::array<uint16_t, k_heap_size> heap{};
  int heap_len = 0;
  int heap_max = 0;
  std::array<uint8_t, k_heap_size> depth{};
  std::array<uint16_t, k_max_bits + 1> bl_count{};
  std::vector<uint16_t> d_buf;
  std::vector<uint8_t> l_buf;
  uint32_t sym_next = 0;
  uint32_t lit_bufsize = 0;
  uint64_t opt_len = 0;
  uint64_t static_len = 0;
  uint32_t bi_buf = 0;
  int32_t bi_valid = 0;

  uint64_t max_dist() const { return w_size - k_min_lookahead; }
};

const LevelConfig& level_config(int level);

// Stream driver services used by the routines.
void refill_window(DeflateState& s);
uint64_t consume_input(DeflateState& s, uint8_t* to, uint64_t size);
void flush_pending(DeflateState& s);
// Ends the current block: codes the window bytes from block_start up to
// strstart, moves block_start there and moves pending bytes out.
void end_block(DeflateState& s, bool last);
void slide_hash(DeflateState& s);
void clear_hash(DeflateState& s);

// Inserts the string at `pos` into its hash chain and returns the chain's
// previous head. The three-byte hash rolls: ins_h must already cover the
// bytes at pos and pos + 1.
[[gnu::always_inline]] inline uint32_t insert_hash(DeflateState& s, uint64_t pos) {
  uint32_t h;
  const uint8_t* w = s.window.data();
  if (s.four_byte_hash) {
    uint32_t v = uint32_t(w[pos]) | uint32_t(w[pos + 1]) << 8 | uint32_t(w[pos + 2]) << 16 |
                 uint32_t(w[pos + 3]) << 24;
    h = ((v * 66521u + 66521u) >> 16) & s.hash_mask;
  } else {
    h = ((s.ins_h << s.hash_shift) ^ w[pos + 2]) & s.hash_mask;
  }
  s.ins_h = h;
  uint16_t old = s.head[h];
  s.prev[pos & s.w_mask] = old;
  s.head[h] = uint16_t(pos);
  return old;
}

// Compression routines.
BlockState compress_stored(DeflateState& s, Flush flush);
BlockState compress_greedy(DeflateState& s, Flush flush);
BlockState compress_lazy(DeflateState& s, Flush flush);
BlockState compress_rle(DeflateState& s, Flush flush);
BlockState compress_huffman_only(DeflateState& s, Flush flush);
uint64_t find_longest_match(DeflateState& s, uint64_t cur_match);

// Block writer.
void start_block(DeflateState& s);
void flush_block(DeflateState& s, const uint8_t* bytes, uint64_t stored_len, bool last);
void write_stored_block(DeflateState& s, const uint8_t* bytes, uint64_t length, bool last);
void write_empty_static_block(DeflateState& s);
void flush_bits(DeflateState& s);
void send_bits(DeflateState& s, uint32_t value, int length);

inline bool tally_literal(DeflateState& s, uint8_t c) {
  s.d_buf[s.sym_next] = 0;
  s.l_buf[s.sym_next] = c;
  ++s.sym_next;
  ++s.dyn_ltree.freq[c];
  return s.sym_next == s.lit_bufsize - 1;
}
inline bool tally_match(DeflateState& s, uint32_t distance, uint32_t length_minus_3) {
  s.d_buf[s.sym_next] = uint16_t(distance);
  s.l_buf[s.sym_next] = uint8_t(length_minus_3);
  ++s.sym_next;
  ++s.dyn_ltree.freq[k_symbol_codes.length_code[length_minus_3] + k_literals + 1];
  ++s.dyn_dtree.freq[d_code(distance - 1)];
  return s.sym_next == s.lit_bufsize - 1;
}

}  // namespace zl::zlib
