// The compression routines: stored blocks, greedy and lazy matching over
// the hash chains, run-length matching and literals only, plus the match
// search they share.
#include <algorithm>
#include <bit>
#include <cstring>

#include "zlib/deflate_state.hpp"

namespace zl::zlib {

namespace {

uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Number of equal leading bytes of a and b, at most `limit`; reads up to 7
// bytes past `limit`, which the window's padding allows.
uint64_t common_prefix(const uint8_t* a, const uint8_t* b, uint64_t from, uint64_t limit) {
  uint64_t len = from;
  while (len < limit) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (uint64_t d = x ^ y; d != 0) {
      len += uint64_t(std::countr_zero(d)) / 8;
      return std::min(len, limit);
    }
    len += 8;
  }
  return limit;
}

// The end of a routine's run: the last block with Finish, or the recorded
// symbols as a non-last block when a flush was asked for.
BlockState finish_blocks(DeflateState& s, Flush flush) {
  if (flush == Flush::Finish) {
    end_block(s, true);
    return s.avail_out == 0 ? BlockState::FinishStarted : BlockState::FinishDone;
  }
  if (s.sym_next != 0) {
    end_block(s, false);
    if (s.avail_out == 0) return BlockState::NeedMore;
  }
  return BlockState::BlockDone;
}

// Refills the window when the lookahead is below the threshold. NeedMore:
// the routine waits for more input (no flush asked for); Done: nothing is
// left and the routine leaves its loop.
enum class Refill { Go, NeedMore, Done };

Refill refill(DeflateState& s, Flush flush, uint64_t threshold_exclusive) {
  if (s.lookahead >= threshold_exclusive) return Refill::Go;
  refill_window(s);
  if (s.lookahead < threshold_exclusive && flush == Flush::None) return Refill::NeedMore;
  if (s.lookahead == 0) return Refill::Done;
  return Refill::Go;
}

uint64_t insert_at_strstart(DeflateState& s) {
  return s.lookahead >= k_min_match ? insert_hash(s, s.strstart) : 0;
}

bool within_reach(const DeflateState& s, uint64_t head) {
  return head != 0 && head < s.strstart && s.strstart - head <= s.max_dist();
}

}  // namespace

uint64_t find_longest_match(DeflateState& s, uint64_t cur_match) {
  uint64_t chain = s.max_chain;
  if (s.prev_length >= s.good_match) chain >>= 2;
  const uint64_t limit = s.strstart > s.max_dist() ? s.strstart - s.max_dist() : 0;
  uint64_t best = s.prev_length;
  const uint64_t nice = std::min(s.nice_match, s.lookahead);
  const uint8_t* w = s.window.data();
  const uint16_t* prev = s.prev.data();
  const uint32_t w_mask = s.w_mask;
  const uint8_t* scan = w + s.strstart;
  const uint16_t scan_start = load16(scan);
  uint64_t b = std::max<uint64_t>(best, 1);
  uint16_t scan_end = load16(scan + b - 1);
  uint64_t match_start = s.match_start;
  uint64_t cur = cur_match;
  for (;;) {
    // The next link is loaded before the candidate is judged: the walk is a
    // chain of dependent loads, and a mispredicted test must not delay it.
    const uint64_t next = prev[cur & w_mask];
    const uint8_t* match = w + cur;
    // The bytes at best - 1 and best first: a candidate that differs
    // there cannot be longer than the best match so far.
    if (load16(match + b - 1) == scan_end && load16(match) == scan_start) [[unlikely]] {
      // Byte 2 is compared too: hash collisions (always possible with the
      // four-byte hash) must never yield a match with a wrong byte.
      uint64_t len = common_prefix(scan, match, 2, k_max_match);
      if (len > best) {
        match_start = cur;
        best = len;
        if (len >= nice) break;
        b = best;
        scan_end = load16(scan + b - 1);
      }
    }
    if (next <= limit || --chain == 0) break;
    cur = next;
  }
  s.match_start = match_start;
  return std::min(best, s.lookahead);
}

BlockState compress_greedy(DeflateState& s, Flush flush) {
  for (;;) {
    Refill r = refill(s, flush, k_min_lookahead);
    if (r == Refill::NeedMore) return BlockState::NeedMore;
    if (r == Refill::Done) break;
    uint64_t head = insert_at_strstart(s);
    if (within_reach(s, head)) s.match_length = find_longest_match(s, head);
    bool full;
    if (s.match_length >= k_min_match) {
      full = tally_match(s, uint32_t(s.strstart - s.match_start),
                         uint32_t(s.match_length - k_min_match));
      s.lookahead -= s.match_length;
      if (s.match_length <= s.max_lazy && s.lookahead >= k_min_match) {
        --s.match_length;
        do {
          ++s.strstart;
          insert_hash(s, s.strstart);
        } while (--s.match_length != 0);
        ++s.strstart;
      } else {
        s.strstart += s.match_length;
        s.match_length = 0;
        if (!s.four_byte_hash)
          s.ins_h = ((uint32_t(s.window[s.strstart]) << s.hash_shift) ^ s.window[s.strstart + 1]) &
                    s.hash_mask;
      }
    } else {
      full = tally_literal(s, s.window[s.strstart]);
      --s.lookahead;
      ++s.strstart;
    }
    if (full) {
      end_block(s, false);
      if (s.avail_out == 0) return BlockState::NeedMore;
    }
  }
  s.insert = std::min<uint64_t>(s.strstart, k_min_match - 1);
  return finish_blocks(s, flush);
}

BlockState compress_lazy(DeflateState& s, Flush flush) {
  for (;;) {
    Refill r = refill(s, flush, k_min_lookahead);
    if (r == Refill::NeedMore) return BlockState::NeedMore;
    if (r == Refill::Done) break;
    uint64_t head = insert_at_strstart(s);
    s.prev_length = s.match_length;
    s.prev_match = s.match_start;
    s.match_length = k_min_match - 1;
    if (s.prev_length < s.max_lazy && within_reach(s, head)) {
      s.match_length = find_longest_match(s, head);
      if (s.match_length <= 5 &&
          (s.strategy == Strategy::Filtered ||
           (s.match_length == k_min_match && s.strstart - s.match_start > k_too_far)))
        s.match_length = k_min_match - 1;
    }
    if (s.prev_length >= k_min_match && s.match_length <= s.prev_length) {
      const uint64_t max_insert = s.strstart + s.lookahead - k_min_match;
      bool full = tally_match(s, uint32_t(s.strstart - 1 - s.prev_match),
                              uint32_t(s.prev_length - k_min_match));
      s.lookahead -= s.prev_length - 1;
      const uint64_t end = s.strstart + s.prev_length - 2;
      for (uint64_t pos = s.strstart + 1; pos <= end; ++pos)
        if (pos <= max_insert) insert_hash(s, pos);
      s.strstart = end + 1;
      s.match_available = false;
      s.match_length = k_min_match - 1;
      if (full) {
        end_block(s, false);
        if (s.avail_out == 0) return BlockState::NeedMore;
      }
    } else if (s.match_available) {
      if (tally_literal(s, s.window[s.strstart - 1])) end_block(s, false);
      ++s.strstart;
      --s.lookahead;
      if (s.avail_out == 0) return BlockState::NeedMore;
    } else {
      s.match_available = true;
      ++s.strstart;
      --s.lookahead;
    }
  }
  if (s.match_available) {
    tally_literal(s, s.window[s.strstart - 1]);
    s.match_available = false;
  }
  s.insert = std::min<uint64_t>(s.strstart, k_min_match - 1);
  return finish_blocks(s, flush);
}

BlockState compress_rle(DeflateState& s, Flush flush) {
  for (;;) {
    Refill r = refill(s, flush, k_max_match + 1);
    if (r == Refill::NeedMore) return BlockState::NeedMore;
    if (r == Refill::Done) break;
    s.match_length = 0;
    if (s.lookahead >= k_min_match && s.strstart > 0) {
      const uint8_t* w = s.window.data() + s.strstart;
      const uint8_t prev = w[-1];
      if (prev == w[0] && prev == w[1] && prev == w[2]) {
        uint64_t n = 3;
        while (n < k_max_match && w[n] == prev) ++n;
        s.match_length = std::min(n, s.lookahead);
      }
    }
    bool full;
    if (s.match_length >= k_min_match) {
      full = tally_match(s, 1, uint32_t(s.match_length - k_min_match));
      s.lookahead -= s.match_length;
      s.strstart += s.match_length;
      s.match_length = 0;
    } else {
      full = tally_literal(s, s.window[s.strstart]);
      --s.lookahead;
      ++s.strstart;
    }
    if (full) {
      end_block(s, false);
      if (s.avail_out == 0) return BlockState::NeedMore;
    }
  }
  s.insert = 0;
  return finish_blocks(s, flush);
}

BlockState compress_huffman_only(DeflateState& s, Flush flush) {
  for (;;) {
    if (s.lookahead == 0) {
      refill_window(s);
      if (s.lookahead == 0) {
        if (flush == Flush::None) return BlockState::NeedMore;
        break;
      }
    }
    s.match_length = 0;
    bool full = tally_literal(s, s.window[s.strstart]);
    --s.lookahead;
    ++s.strstart;
    if (full) {
      end_block(s, false);
      if (s.avail_out == 0) return BlockState::NeedMore;
    }
  }
  s.insert = 0;
  return finish_blocks(s, flush);
}

namespace {

// Moves the upper half of the window down over the lower half.
void slide_stored_window(DeflateState& s) {
  s.strstart -= s.w_size;
  std::memmove(s.window.data(), s.window.data() + s.w_size, size_t(s.strstart));
  if (s.matches < 2) ++s.matches;
  if (s.insert > s.strstart) s.insert = s.strstart;
}

void grow_insert(DeflateState& s, uint64_t n) {
  s.insert += std::min<uint64_t>(n, s.w_size - s.insert);
}

}  // namespace

BlockState compress_stored(DeflateState& s, Flush flush) {
  uint64_t min_block = std::min<uint64_t>(s.pending_size - 5, s.w_size);
  bool last = false;
  uint64_t used = s.avail_in();
  // Copy as many whole stored blocks as the budget allows straight from
  // the window and the input to the output.
  do {
    uint64_t len = k_max_stored;
    uint64_t have = uint64_t(s.bi_valid + 42) >> 3;
    if (s.avail_out < have) break;
    have = s.avail_out - have;
    uint64_t left = uint64_t(int64_t(s.strstart) - s.block_start);
    len = std::min({len, left + s.avail_in(), have});
    if (len < min_block && ((len == 0 && flush != Flush::Finish) || flush == Flush::None ||
                            len != left + s.avail_in()))
      break;
    last = flush == Flush::Finish && len == left + s.avail_in();
    write_stored_block(s, nullptr, 0, last);
    size_t n = s.pending.size();
    s.pending[n - 4] = uint8_t(len);
    s.pending[n - 3] = uint8_t(len >> 8);
    s.pending[n - 2] = uint8_t(~len);
    s.pending[n - 1] = uint8_t(~len >> 8);
    flush_pending(s);
    if (left) {
      left = std::min(left, len);
      const uint8_t* from = s.window.data() + s.block_start;
      s.output->insert(s.output->end(), from, from + left);
      s.avail_out -= left;
      s.total_out += left;
      s.block_start += int64_t(left);
      len -= left;
    }
    if (len) {
      size_t at = s.output->size();
      s.output->resize(at + size_t(len));
      consume_input(s, s.output->data() + at, len);
      s.avail_out -= len;
      s.total_out += len;
    }
  } while (!last);

  // Keep the last window's worth of what went out directly, for later
  // blocks and for a dictionary-like start if the level changes.
  used -= s.avail_in();
  if (used) {
    const uint8_t* consumed_end = s.input.data() + s.next_in;
    if (used >= s.w_size) {
      s.matches = 2;
      std::memcpy(s.window.data(), consumed_end - s.w_size, s.w_size);
      s.strstart = s.w_size;
      s.insert = s.strstart;
    } else {
      if (s.window_size - s.strstart <= used) slide_stored_window(s);
      std::memcpy(s.window.data() + s.strstart, consumed_end - used, size_t(used));
      s.strstart += used;
      grow_insert(s, used);
    }
    s.block_start = int64_t(s.strstart);
  }
  s.high_water = std::max(s.high_water, s.strstart);
  if (last) return BlockState::FinishDone;
  if (flush != Flush::None && flush != Flush::Finish && s.avail_in() == 0 &&
      int64_t(s.strstart) == s.block_start)
    return BlockState::BlockDone;

  // Fill the window with what the budget did not let through directly.
  uint64_t have = s.window_size - s.strstart;
  if (s.avail_in() > have && s.block_start >= int64_t(s.w_size)) {
    s.block_start -= int64_t(s.w_size);
    slide_stored_window(s);
    have += s.w_size;
  }
  have = std::min(have, s.avail_in());
  if (have) {
    consume_input(s, s.window.data() + s.strstart, have);
    s.strstart += have;
    grow_insert(s, have);
  }
  s.high_water = std::max(s.high_water, s.strstart);

  have = uint64_t(s.bi_valid + 42) >> 3;
  have = std::min<uint64_t>(s.pending_size - have, k_max_stored);
  min_block = std::min<uint64_t>(have, s.w_size);
  uint64_t left = uint64_t(int64_t(s.strstart) - s.block_start);
  if (left >= min_block || ((left || flush == Flush::Finish) && flush != Flush::None &&
                            s.avail_in() == 0 && left <= have)) {
    uint64_t len = std::min(left, have);
    last = flush == Flush::Finish && s.avail_in() == 0 && len == left;
    write_stored_block(s, s.window.data() + s.block_start, len, last);
    s.block_start += int64_t(len);
    flush_pending(s);
  }
  return last ? BlockState::FinishStarted : BlockState::NeedMore;
}

}  // namespace zl::zlib
