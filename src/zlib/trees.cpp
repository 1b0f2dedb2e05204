// The Huffman block writer: records literals and matches, and when a block
// is flushed chooses stored, fixed or dynamic coding, builds length-limited
// codes and emits the block through a 16-bit bit buffer.
#include <algorithm>
#include <cstring>

#include "zlib/deflate_state.hpp"

namespace zl::zlib {

namespace {

constexpr uint8_t k_extra_blbits[k_bl_codes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr uint8_t k_bl_order[k_bl_codes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int k_end_block = 256;
constexpr int k_rep_3_6 = 16;
constexpr int k_repz_3_10 = 17;
constexpr int k_repz_11_138 = 18;

uint16_t reverse_bits(uint32_t code, int len) {
  uint32_t r = 0;
  for (int i = 0; i < len; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return uint16_t(r);
}

template <int N>
void assign_codes(Tree<N>& tree, int max_code,
                  const std::array<uint16_t, k_max_bits + 1>& bl_count) {
  std::array<uint32_t, k_max_bits + 1> next_code{};
  uint32_t code = 0;
  for (int bits = 1; bits <= k_max_bits; ++bits) {
    code = (code + bl_count[bits - 1]) << 1;
    next_code[bits] = code;
  }
  for (int n = 0; n <= max_code; ++n) {
    int len = tree.len[n];
    if (len == 0) continue;
    tree.code[n] = reverse_bits(next_code[len]++, len);
  }
}

struct StaticTables {
  std::array<int32_t, k_length_codes> base_length{};
  std::array<int32_t, k_d_codes> base_dist{};
  Tree<k_l_codes + 2> ltree;  // 288 fixed codes
  Tree<k_d_codes> dtree;
};

const StaticTables& static_tables() {
  static const StaticTables tables = [] {
    StaticTables t;
    int length = 0;
    for (int code = 0; code < k_length_codes - 1; ++code) {
      t.base_length[code] = length;
      length += 1 << k_extra_lbits[code];
    }
    // Length 258 has its own code with no extra bits.
    t.base_length[k_length_codes - 1] = 0;
    int dist = 0;
    for (int code = 0; code < 16; ++code) {
      t.base_dist[code] = dist;
      dist += 1 << k_extra_dbits[code];
    }
    dist >>= 7;
    for (int code = 16; code < k_d_codes; ++code) {
      t.base_dist[code] = dist << 7;
      dist += 1 << (k_extra_dbits[code] - 7);
    }
    std::array<uint16_t, k_max_bits + 1> counts{};
    for (int n = 0; n < 288; ++n) {
      int len = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
      t.ltree.len[n] = uint16_t(len);
      ++counts[len];
    }
    assign_codes(t.ltree, 287, counts);
    for (int n = 0; n < k_d_codes; ++n) {
      t.dtree.len[n] = 5;
      t.dtree.code[n] = reverse_bits(uint32_t(n), 5);
    }
    return t;
  }();
  return tables;
}

void put_byte(DeflateState& s, uint8_t b) { s.pending.push_back(b); }

void put_short_le(DeflateState& s, uint32_t w) {
  s.pending.push_back(uint8_t(w & 0xFF));
  s.pending.push_back(uint8_t((w >> 8) & 0xFF));
}

void wind_up(DeflateState& s) {
  if (s.bi_valid > 8)
    put_short_le(s, s.bi_buf);
  else if (s.bi_valid > 0)
    put_byte(s, uint8_t(s.bi_buf));
  s.bi_buf = 0;
  s.bi_valid = 0;
}

template <int N>
void send_code(DeflateState& s, int symbol, const Tree<N>& tree) {
  send_bits(s, tree.code[symbol], tree.len[symbol]);
}

// Description of one alphabet for build_tree.
template <int N, int S>
struct TreeDesc {
  Tree<N>& tree;
  const Tree<S>* static_tree;
  const uint8_t* extra_bits;
  int extra_base;
  int elems;
  int max_length;
};

template <int N>
[[gnu::always_inline]] inline bool smaller(const Tree<N>& tree,
                                           const std::array<uint8_t, k_heap_size>& depth, int n,
                                           int m) {
  return tree.freq[n] < tree.freq[m] || (tree.freq[n] == tree.freq[m] && depth[n] <= depth[m]);
}

template <int N>
void sift_down(DeflateState& s, const Tree<N>& tree, int k) {
  int v = s.heap[k];
  int j = k << 1;
  while (j <= s.heap_len) {
    if (j < s.heap_len && smaller(tree, s.depth, s.heap[j + 1], s.heap[j])) ++j;
    if (smaller(tree, s.depth, v, s.heap[j])) break;
    s.heap[k] = s.heap[j];
    k = j;
    j <<= 1;
  }
  s.heap[k] = uint16_t(v);
}

template <int N, int S>
void gen_lengths(DeflateState& s, TreeDesc<N, S>& desc) {
  Tree<N>& tree = desc.tree;
  const int max_code = tree.max_code;
  s.bl_count.fill(0);
  tree.len[s.heap[s.heap_max]] = 0;
  int overflow = 0;
  int h;
  for (h = s.heap_max + 1; h < k_heap_size; ++h) {
    int n = s.heap[h];
    int bits = tree.len[tree.dad[n]] + 1;
    if (bits > desc.max_length) {
      bits = desc.max_length;
      ++overflow;
    }
    tree.len[n] = uint16_t(bits);
    if (n > max_code) continue;  // internal node
    ++s.bl_count[bits];
    int xbits = n >= desc.extra_base ? desc.extra_bits[n - desc.extra_base] : 0;
    uint64_t f = tree.freq[n];
    s.opt_len += f * uint64_t(bits + xbits);
    if (desc.static_tree) s.static_len += f * uint64_t(desc.static_tree->len[n] + xbits);
  }
  if (overflow == 0) return;
  // Move codes deeper until the lengths fit the limit again.
  do {
    int bits = desc.max_length - 1;
    while (s.bl_count[bits] == 0) --bits;
    --s.bl_count[bits];
    s.bl_count[bits + 1] += 2;
    --s.bl_count[desc.max_length];
    overflow -= 2;
  } while (overflow > 0);
  h = k_heap_size;
  for (int bits = desc.max_length; bits != 0; --bits) {
    int n = s.bl_count[bits];
    while (n != 0) {
      int m = s.heap[--h];
      if (m > max_code) continue;
      if (tree.len[m] != bits) {
        s.opt_len += uint64_t(int64_t(bits - int(tree.len[m])) * int64_t(tree.freq[m]));
        tree.len[m] = uint16_t(bits);
      }
      --n;
    }
  }
}

template <int N, int S>
void build_tree(DeflateState& s, TreeDesc<N, S> desc) {
  Tree<N>& tree = desc.tree;
  int max_code = -1;
  s.heap_len = 0;
  s.heap_max = k_heap_size;
  for (int n = 0; n < desc.elems; ++n) {
    if (tree.freq[n] != 0) {
      s.heap[++s.heap_len] = uint16_t(n);
      max_code = n;
      s.depth[n] = 0;
    } else {
      tree.len[n] = 0;
    }
  }
  // A code needs at least two codes, even when fewer symbols occur.
  while (s.heap_len < 2) {
    int node = max_code < 2 ? ++max_code : 0;
    s.heap[++s.heap_len] = uint16_t(node);
    tree.freq[node] = 1;
    s.depth[node] = 0;
    --s.opt_len;
    if (desc.static_tree) s.static_len -= desc.static_tree->len[node];
  }
  tree.max_code = max_code;
  for (int n = s.heap_len / 2; n >= 1; --n) sift_down(s, tree, n);

  int node = desc.elems;
  do {
    int n = s.heap[1];
    s.heap[1] = s.heap[s.heap_len--];
    sift_down(s, tree, 1);
    int m = s.heap[1];
    s.heap[--s.heap_max] = uint16_t(n);
    s.heap[--s.heap_max] = uint16_t(m);
    tree.freq[node] = tree.freq[n] + tree.freq[m];
    s.depth[node] = uint8_t(std::max(s.depth[n], s.depth[m]) + 1);
    tree.dad[n] = tree.dad[m] = uint16_t(node);
    s.heap[1] = uint16_t(node++);
    sift_down(s, tree, 1);
  } while (s.heap_len >= 2);
  s.heap[--s.heap_max] = s.heap[1];

  gen_lengths(s, desc);
  assign_codes(tree, max_code, s.bl_count);
}

template <int N>
void count_tree_runs(DeflateState& s, Tree<N>& tree, int max_code) {
  int prevlen = -1;
  int nextlen = tree.len[0];
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  tree.len[max_code + 1] = 0xFFFF;  // guard
  for (int n = 0; n <= max_code; ++n) {
    int curlen = nextlen;
    nextlen = tree.len[n + 1];
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      s.bl_tree.freq[curlen] += uint32_t(count);
    } else if (curlen != 0) {
      if (curlen != prevlen) ++s.bl_tree.freq[curlen];
      ++s.bl_tree.freq[k_rep_3_6];
    } else if (count <= 10) {
      ++s.bl_tree.freq[k_repz_3_10];
    } else {
      ++s.bl_tree.freq[k_repz_11_138];
    }
    count = 0;
    prevlen = curlen;
    if (nextlen == 0)
      max_count = 138, min_count = 3;
    else if (curlen == nextlen)
      max_count = 6, min_count = 3;
    else
      max_count = 7, min_count = 4;
  }
}

template <int N>
void send_tree_runs(DeflateState& s, const Tree<N>& tree, int max_code) {
  int prevlen = -1;
  int nextlen = tree.len[0];
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  for (int n = 0; n <= max_code; ++n) {
    int curlen = nextlen;
    nextlen = tree.len[n + 1];
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      do send_code(s, curlen, s.bl_tree);
      while (--count != 0);
    } else if (curlen != 0) {
      if (curlen != prevlen) {
        send_code(s, curlen, s.bl_tree);
        --count;
      }
      send_code(s, k_rep_3_6, s.bl_tree);
      send_bits(s, uint32_t(count - 3), 2);
    } else if (count <= 10) {
      send_code(s, k_repz_3_10, s.bl_tree);
      send_bits(s, uint32_t(count - 3), 3);
    } else {
      send_code(s, k_repz_11_138, s.bl_tree);
      send_bits(s, uint32_t(count - 11), 7);
    }
    count = 0;
    prevlen = curlen;
    if (nextlen == 0)
      max_count = 138, min_count = 3;
    else if (curlen == nextlen)
      max_count = 6, min_count = 3;
    else
      max_count = 7, min_count = 4;
  }
}

template <int NL, int ND>
void emit_symbols(DeflateState& s, const Tree<NL>& ltree, const Tree<ND>& dtree) {
  const auto& st = static_tables();
  for (uint32_t i = 0; i < s.sym_next; ++i) {
    uint32_t dist = s.d_buf[i];
    uint32_t lc = s.l_buf[i];
    if (dist == 0) {
      send_code(s, int(lc), ltree);
      continue;
    }
    int code = k_symbol_codes.length_code[lc];
    send_code(s, code + k_literals + 1, ltree);
    if (int extra = k_extra_lbits[code]; extra != 0)
      send_bits(s, lc - uint32_t(st.base_length[code]), extra);
    --dist;
    int dcode = d_code(dist);
    send_code(s, dcode, dtree);
    if (int extra = k_extra_dbits[dcode]; extra != 0)
      send_bits(s, dist - uint32_t(st.base_dist[dcode]), extra);
  }
  send_code(s, k_end_block, ltree);
}

}  // namespace

void send_bits(DeflateState& s, uint32_t value, int length) {
  s.bi_buf |= value << s.bi_valid;
  s.bi_valid += length;
  if (s.bi_valid > 16) {
    put_short_le(s, s.bi_buf & 0xFFFF);
    s.bi_buf >>= 16;
    s.bi_valid -= 16;
  }
}

void start_block(DeflateState& s) {
  for (int n = 0; n < k_l_codes; ++n) s.dyn_ltree.freq[n] = 0;
  for (int n = 0; n < k_d_codes; ++n) s.dyn_dtree.freq[n] = 0;
  for (int n = 0; n < k_bl_codes; ++n) s.bl_tree.freq[n] = 0;
  s.dyn_ltree.freq[k_end_block] = 1;
  s.opt_len = s.static_len = 0;
  s.sym_next = 0;
  s.matches = 0;
}

void flush_bits(DeflateState& s) {
  if (s.bi_valid == 16) {
    put_short_le(s, s.bi_buf);
    s.bi_buf = 0;
    s.bi_valid = 0;
  } else if (s.bi_valid >= 8) {
    put_byte(s, uint8_t(s.bi_buf));
    s.bi_buf >>= 8;
    s.bi_valid -= 8;
  }
}

void write_stored_block(DeflateState& s, const uint8_t* bytes, uint64_t length, bool last) {
  send_bits(s, last ? 1 : 0, 3);
  wind_up(s);
  put_short_le(s, uint32_t(length));
  put_short_le(s, uint32_t(~length & 0xFFFF));
  if (bytes && length > 0) s.pending.insert(s.pending.end(), bytes, bytes + length);
}

void write_empty_static_block(DeflateState& s) {
  send_bits(s, 2, 3);
  send_code(s, k_end_block, static_tables().ltree);
  flush_bits(s);
}

void flush_block(DeflateState& s, const uint8_t* bytes, uint64_t stored_len, bool last) {
  const auto& st = static_tables();
  uint64_t opt_bytes, static_bytes;
  int max_blindex = 0;
  if (s.level > 0) {
    build_tree(s, TreeDesc<k_heap_size, k_l_codes + 2>{s.dyn_ltree, &st.ltree, k_extra_lbits,
                                                       k_literals + 1, k_l_codes, k_max_bits});
    build_tree(s, TreeDesc<2 * k_d_codes + 1, k_d_codes>{s.dyn_dtree, &st.dtree, k_extra_dbits, 0,
                                                         k_d_codes, k_max_bits});
    count_tree_runs(s, s.dyn_ltree, s.dyn_ltree.max_code);
    count_tree_runs(s, s.dyn_dtree, s.dyn_dtree.max_code);
    build_tree(s, TreeDesc<2 * k_bl_codes + 1, 1>{s.bl_tree, nullptr, k_extra_blbits, 0, k_bl_codes,
                                                  k_max_bl_bits});
    for (max_blindex = k_bl_codes - 1; max_blindex >= 3; --max_blindex)
      if (s.bl_tree.len[k_bl_order[max_blindex]] != 0) break;
    if (max_blindex < 3) max_blindex = 2;
    s.opt_len += 3 * uint64_t(max_blindex + 1) + 5 + 5 + 4;
    opt_bytes = (s.opt_len + 3 + 7) >> 3;
    static_bytes = (s.static_len + 3 + 7) >> 3;
    if (!(opt_bytes < static_bytes && s.strategy != Strategy::Fixed)) opt_bytes = static_bytes;
  } else {
    opt_bytes = static_bytes = stored_len + 5;
  }

  if (bytes && stored_len + 4 <= opt_bytes) {
    write_stored_block(s, bytes, stored_len, last);
  } else if (static_bytes == opt_bytes) {
    send_bits(s, 2 + (last ? 1 : 0), 3);
    emit_symbols(s, st.ltree, st.dtree);
  } else {
    send_bits(s, 4 + (last ? 1 : 0), 3);
    send_bits(s, uint32_t(s.dyn_ltree.max_code + 1 - 257), 5);
    send_bits(s, uint32_t(s.dyn_dtree.max_code), 5);
    send_bits(s, uint32_t(max_blindex - 3), 4);
    for (int rank = 0; rank <= max_blindex; ++rank)
      send_bits(s, s.bl_tree.len[k_bl_order[rank]], 3);
    send_tree_runs(s, s.dyn_ltree, s.dyn_ltree.max_code);
    send_tree_runs(s, s.dyn_dtree, s.dyn_dtree.max_code);
    emit_symbols(s, s.dyn_ltree, s.dyn_dtree);
  }
  start_block(s);
  if (last) wind_up(s);
}

}  // namespace zl::zlib
