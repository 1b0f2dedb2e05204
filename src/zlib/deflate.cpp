// The compression stream: parameters, wrapper header and trailer, the
// per-call driver with its flush handling, the sliding window and its hash
// chains, preset dictionaries and parameter changes.
#include <algorithm>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zlib/deflate_state.hpp"

namespace zl::zlib {

namespace {

constexpr LevelConfig k_levels[10] = {
    {0, 0, 0, 0},         {4, 4, 8, 4},         {4, 5, 16, 8},     {4, 6, 32, 32},
    {4, 4, 16, 16},       {8, 16, 32, 32},      {8, 16, 128, 128}, {8, 32, 128, 256},
    {32, 128, 258, 1024}, {32, 258, 258, 4096},
};

enum class Routine { Stored, Greedy, Lazy };

Routine routine_of(int level) {
  return level == 0 ? Routine::Stored : level <= 3 ? Routine::Greedy : Routine::Lazy;
}

// Order of flush strength; the two negative values mark "no call yet" and
// "the last call ran out of output room".
int rank(int32_t flush) { return flush < 5 ? 2 * flush : 2 * flush - 9; }

void put_byte(DeflateState& s, uint8_t b) { s.pending.push_back(b); }

void put_u16_be(DeflateState& s, uint32_t v) {
  s.pending.push_back(uint8_t((v >> 8) & 0xFF));
  s.pending.push_back(uint8_t(v & 0xFF));
}

// Folds the pending bytes from `from` on into the gzip header CRC.
void update_header_crc(DeflateState& s, size_t from) {
  if (s.gzip_header && s.gzip_header->header_crc)
    s.check =
        crc32(s.check, std::span<const uint8_t>(s.pending.data() + from, s.pending.size() - from));
}

void apply_level(DeflateState& s) {
  const LevelConfig& c = level_config(s.level);
  s.good_match = c.good_match;
  s.max_lazy = c.max_lazy;
  s.nice_match = c.nice_match;
  s.max_chain = c.max_chain;
}

void deflate_reset(DeflateState& s) {
  s.pending.clear();
  s.pending_out = 0;
  s.total_in = s.total_out = 0;
  if (s.wrap < 0) s.wrap = -s.wrap;
  s.status = s.wrap == 2 ? DeflateStatus::Gzip : DeflateStatus::Init;
  s.check = s.wrap == 2 ? 0 : 1;
  s.last_flush = -2;
  s.bi_buf = 0;
  s.bi_valid = 0;
  start_block(s);
  s.window_size = 2 * uint64_t(s.w_size);
  clear_hash(s);
  apply_level(s);
  s.strstart = 0;
  s.block_start = 0;
  s.lookahead = 0;
  s.insert = 0;
  s.match_length = s.prev_length = k_min_match - 1;
  s.match_available = false;
  s.ins_h = 0;
}

uint8_t gzip_xfl(const DeflateState& s) {
  if (s.level == 9) return 2;
  if (s.level < 2 || s.strategy >= Strategy::HuffmanOnly) return 4;
  return 0;
}

// Bytes of a header field up to (not including) its first zero byte.
std::span<const uint8_t> up_to_zero(const std::vector<uint8_t>& field) {
  auto end = std::find(field.begin(), field.end(), uint8_t(0));
  return {field.data(), size_t(end - field.begin())};
}

BlockState run_routine(DeflateState& s, Flush flush) {
  if (s.level == 0) return compress_stored(s, flush);
  if (s.strategy == Strategy::HuffmanOnly) return compress_huffman_only(s, flush);
  if (s.strategy == Strategy::Rle) return compress_rle(s, flush);
  return routine_of(s.level) == Routine::Greedy ? compress_greedy(s, flush)
                                                : compress_lazy(s, flush);
}

// After writing a header: true when the budget ran out with header bytes
// still pending, so the call must return its output now.
bool stop_after_header(DeflateState& s) {
  flush_pending(s);
  if (s.pending_out < s.pending.size()) {
    s.last_flush = -1;
    return true;
  }
  return false;
}

}  // namespace

const LevelConfig& level_config(int level) { return k_levels[level]; }

void clear_hash(DeflateState& s) { std::fill(s.head.begin(), s.head.end(), uint16_t(0)); }

namespace {

// Every entry moves down by w, and positions that fall out of the window
// become 0 (no match): a saturating subtraction.
void slide_entries(std::vector<uint16_t>& table, uint32_t w) {
  uint16_t* p = table.data();
  size_t n = table.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i step = _mm_set1_epi16(int16_t(uint16_t(w)));
  for (; i + 8 <= n; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(at, _mm_subs_epu16(_mm_loadu_si128(at), step));
  }
#endif
  for (; i < n; ++i) p[i] = uint16_t(p[i] >= w ? p[i] - w : 0);
}

}  // namespace

void slide_hash(DeflateState& s) {
  slide_entries(s.head, s.w_size);
  slide_entries(s.prev, s.w_size);
}

uint64_t consume_input(DeflateState& s, uint8_t* to, uint64_t size) {
  uint64_t n = std::min(size, s.avail_in());
  if (n == 0) return 0;
  std::span<const uint8_t> bytes = s.input.subspan(size_t(s.next_in), size_t(n));
  std::memcpy(to, bytes.data(), size_t(n));
  if (s.wrap == 1)
    s.check = adler32(s.check, bytes);
  else if (s.wrap == 2)
    s.check = crc32(s.check, bytes);
  s.next_in += n;
  s.total_in += n;
  return n;
}

void refill_window(DeflateState& s) {
  const uint64_t w_size = s.w_size;
  do {
    uint64_t more = s.window_size - s.lookahead - s.strstart;
    if (s.strstart >= w_size + s.max_dist()) {
      std::memmove(s.window.data(), s.window.data() + w_size, size_t(w_size - more));
      s.match_start -= w_size;
      s.strstart -= w_size;
      s.block_start -= int64_t(w_size);
      if (s.insert > s.strstart) s.insert = s.strstart;
      slide_hash(s);
      more += w_size;
    }
    if (s.avail_in() == 0) break;
    uint64_t n = consume_input(s, s.window.data() + s.strstart + s.lookahead, more);
    s.lookahead += n;

    if (!s.four_byte_hash) {
      if (s.lookahead + s.insert >= k_min_match) {
        uint64_t str = s.strstart - s.insert;
        s.ins_h = s.window[str];
        s.ins_h = ((s.ins_h << s.hash_shift) ^ s.window[str + 1]) & s.hash_mask;
        while (s.insert) {
          s.ins_h = ((s.ins_h << s.hash_shift) ^ s.window[str + 2]) & s.hash_mask;
          s.prev[str & s.w_mask] = s.head[s.ins_h];
          s.head[s.ins_h] = uint16_t(str);
          ++str;
          --s.insert;
          if (s.lookahead + s.insert < k_min_match) break;
        }
      }
    } else {
      while (s.insert > 0 && s.lookahead + s.insert > k_min_match) {
        insert_hash(s, s.strstart - s.insert);
        --s.insert;
      }
    }
  } while (s.lookahead < k_min_lookahead && s.avail_in() != 0);

  // Zero the bytes just past the data so that match comparisons running
  // past the end read defined values.
  if (s.high_water < s.window_size) {
    uint64_t curr = s.strstart + s.lookahead;
    if (s.high_water < curr) {
      uint64_t init = std::min<uint64_t>(s.window_size - curr, k_max_match);
      std::memset(s.window.data() + curr, 0, size_t(init));
      s.high_water = curr + init;
    } else if (s.high_water < curr + k_max_match) {
      uint64_t init =
          std::min<uint64_t>(curr + k_max_match - s.high_water, s.window_size - s.high_water);
      std::memset(s.window.data() + s.high_water, 0, size_t(init));
      s.high_water += init;
    }
  }
}

void flush_pending(DeflateState& s) {
  flush_bits(s);
  uint64_t len = std::min<uint64_t>(s.avail_out, s.pending.size() - s.pending_out);
  if (len == 0) {
    if (s.pending_out == s.pending.size()) {
      s.pending.clear();
      s.pending_out = 0;
    }
    return;
  }
  auto from = s.pending.begin() + ptrdiff_t(s.pending_out);
  s.output->insert(s.output->end(), from, from + ptrdiff_t(len));
  s.pending_out += len;
  s.total_out += len;
  s.avail_out -= len;
  if (s.pending_out == s.pending.size()) {
    s.pending.clear();
    s.pending_out = 0;
  }
}

void end_block(DeflateState& s, bool last) {
  const uint8_t* bytes = s.block_start >= 0 ? s.window.data() + s.block_start : nullptr;
  flush_block(s, bytes, uint64_t(int64_t(s.strstart) - s.block_start), last);
  s.block_start = int64_t(s.strstart);
  flush_pending(s);
}

DeflateStream::DeflateStream(std::unique_ptr<DeflateState> state) : state_(std::move(state)) {}
DeflateStream::DeflateStream(const DeflateStream& other)
    : state_(std::make_unique<DeflateState>(*other.state_)) {}
DeflateStream& DeflateStream::operator=(const DeflateStream& other) {
  if (this != &other) state_ = std::make_unique<DeflateState>(*other.state_);
  return *this;
}
DeflateStream::DeflateStream(DeflateStream&&) noexcept = default;
DeflateStream& DeflateStream::operator=(DeflateStream&&) noexcept = default;
DeflateStream::~DeflateStream() = default;
uint64_t DeflateStream::last_consumed() const { return state_->last_consumed; }
uint64_t DeflateStream::total_in() const { return state_->total_in; }
uint64_t DeflateStream::total_out() const { return state_->total_out; }

ZlibResult<DeflateStream> deflate_init2(int32_t level, int32_t window_bits, int32_t memory_level,
                                        Strategy strategy, bool four_byte_hash) {
  if (level == -1) level = 6;
  int32_t strategy_value = static_cast<int32_t>(strategy);
  int32_t wrap;
  if (window_bits >= -15 && window_bits <= -9) {
    wrap = 0;
    window_bits = -window_bits;
  } else if (window_bits >= 8 && window_bits <= 15) {
    wrap = 1;
  } else if (window_bits >= 25 && window_bits <= 31) {
    wrap = 2;
    window_bits -= 16;
  } else {
    return std::unexpected(ZlibError::stream());
  }
  if (level < 0 || level > 9 || memory_level < 1 || memory_level > 9 || strategy_value < 0 ||
      strategy_value > 4)
    return std::unexpected(ZlibError::stream());
  if (window_bits == 8) window_bits = 9;

  auto s = std::make_unique<DeflateState>();
  s->wrap = wrap;
  s->w_bits = uint32_t(window_bits);
  s->w_size = 1u << s->w_bits;
  s->w_mask = s->w_size - 1;
  s->hash_bits = four_byte_hash && memory_level + 7 < 16 ? 15 : uint32_t(memory_level + 7);
  s->hash_mask = (1u << s->hash_bits) - 1;
  s->hash_shift = (s->hash_bits + k_min_match - 1) / k_min_match;
  s->four_byte_hash = four_byte_hash;
  s->window.assign(2 * size_t(s->w_size) + 8, 0);
  s->prev.assign(s->w_size, 0);
  s->head.assign(size_t(1) << s->hash_bits, 0);
  s->high_water = 0;
  s->lit_bufsize = 1u << (memory_level + 6);
  s->pending.reserve(4 * size_t(s->lit_bufsize));
  s->pending_size = 4 * uint64_t(s->lit_bufsize);
  s->d_buf.assign(s->lit_bufsize, 0);
  s->l_buf.assign(s->lit_bufsize, 0);
  s->level = level;
  s->strategy = strategy;
  deflate_reset(*s);
  return DeflateStream(std::move(s));
}

ZlibResult<void> deflate_set_header(DeflateStream& stream, GzipHeader header) {
  DeflateState& s = stream.state();
  if (s.wrap != 2) return std::unexpected(ZlibError::stream());
  s.gzip_header = std::move(header);
  return {};
}

ZlibResult<void> deflate_set_dictionary(DeflateStream& stream,
                                        std::span<const uint8_t> dictionary) {
  DeflateState& s = stream.state();
  int32_t wrap = s.wrap < 0 ? -s.wrap : s.wrap;
  // Input still held counts as unprocessed whether it waits in the
  // lookahead or, at level 0, in the window behind block_start: priming
  // the window over it would drop it from the output.
  const bool holds_input = s.lookahead != 0 || int64_t(s.strstart) != s.block_start;
  if (wrap == 2 || (wrap == 1 && s.status != DeflateStatus::Init) || holds_input)
    return std::unexpected(ZlibError::stream());
  if (s.wrap == 1) s.check = adler32(s.check, dictionary);
  int32_t saved_wrap = s.wrap;
  s.wrap = 0;

  if (dictionary.size() >= s.w_size) {
    if (saved_wrap == 0) {
      clear_hash(s);
      s.strstart = 0;
      s.block_start = 0;
      s.insert = 0;
    }
    dictionary = dictionary.subspan(dictionary.size() - s.w_size);
  }
  auto saved_input = s.input;
  uint64_t saved_next = s.next_in;
  uint64_t saved_total = s.total_in;
  s.input = dictionary;
  s.next_in = 0;
  refill_window(s);
  while (s.lookahead >= k_min_match) {
    uint64_t str = s.strstart;
    uint64_t n = s.lookahead - (k_min_match - 1);
    do insert_hash(s, str++);
    while (--n);
    s.strstart = str;
    s.lookahead = k_min_match - 1;
    refill_window(s);
  }
  s.strstart += s.lookahead;
  s.block_start = int64_t(s.strstart);
  s.insert = s.lookahead;
  s.lookahead = 0;
  s.match_length = s.prev_length = k_min_match - 1;
  s.match_available = false;
  s.input = saved_input;
  s.next_in = saved_next;
  s.total_in = saved_total;
  s.wrap = saved_wrap;
  return {};
}

ZlibResult<DeflateOutput> deflate(DeflateStream& stream, std::span<const uint8_t> input,
                                  uint64_t output_budget, Flush flush) {
  DeflateState& s = stream.state();
  DeflateOutput out;
  s.input = input;
  s.next_in = 0;
  s.output = &out.bytes;
  s.avail_out = output_budget;
  s.last_consumed = 0;
  // The call input is borrowed: forget it on every way out.
  struct EndOfCall {
    DeflateState& s;
    ~EndOfCall() {
      s.last_consumed = s.next_in;
      s.input = {};
      s.next_in = 0;
      s.output = nullptr;
    }
  } end_of_call{s};

  const int32_t flush_value = static_cast<int32_t>(flush);
  if (s.status == DeflateStatus::Finish && flush != Flush::Finish)
    return std::unexpected(ZlibError::stream());
  if (output_budget == 0) return std::unexpected(ZlibError::buffer());

  const int32_t old_flush = s.last_flush;
  s.last_flush = flush_value;

  // A finished stream offered more input refuses the call; pending bytes
  // moved out on the way are put back so that the refusal loses nothing.
  const bool refuse = s.status == DeflateStatus::Finish && !input.empty();
  std::optional<std::tuple<std::vector<uint8_t>, uint64_t, uint64_t, uint32_t, int32_t>> saved;
  if (refuse) saved.emplace(s.pending, s.pending_out, s.total_out, s.bi_buf, s.bi_valid);
  if (s.pending_out < s.pending.size()) {
    flush_pending(s);
    if (s.avail_out == 0) {
      s.last_flush = -1;
      return out;
    }
  } else if (input.empty() && rank(flush_value) <= rank(old_flush) && flush != Flush::Finish) {
    return std::unexpected(ZlibError::buffer());
  }
  if (refuse) {
    std::tie(s.pending, s.pending_out, s.total_out, s.bi_buf, s.bi_valid) = std::move(*saved);
    return std::unexpected(ZlibError::buffer());
  }

  if (s.status == DeflateStatus::Init && s.wrap == 0) s.status = DeflateStatus::Busy;
  if (s.status == DeflateStatus::Init) {
    uint32_t header = (8 + ((s.w_bits - 8) << 4)) << 8;
    uint32_t level_flags;
    if (s.strategy >= Strategy::HuffmanOnly || s.level < 2)
      level_flags = 0;
    else if (s.level < 6)
      level_flags = 1;
    else if (s.level == 6)
      level_flags = 2;
    else
      level_flags = 3;
    header |= level_flags << 6;
    if (s.strstart != 0) header |= 0x20;
    header += 31 - (header % 31);
    put_u16_be(s, header);
    if (s.strstart != 0) {
      put_u16_be(s, s.check >> 16);
      put_u16_be(s, s.check & 0xFFFF);
    }
    s.check = 1;
    s.status = DeflateStatus::Busy;
    if (stop_after_header(s)) return out;
  }
  if (s.status == DeflateStatus::Gzip) {
    s.check = 0;
    put_byte(s, 0x1F);
    put_byte(s, 0x8B);
    put_byte(s, 8);
    if (!s.gzip_header) {
      for (int i = 0; i < 5; ++i) put_byte(s, 0);
      put_byte(s, gzip_xfl(s));
      put_byte(s, 3);
      s.status = DeflateStatus::Busy;
      if (stop_after_header(s)) return out;
    } else {
      const GzipHeader& h = *s.gzip_header;
      put_byte(s, uint8_t((h.text ? 1 : 0) | (h.header_crc ? 2 : 0) | (h.extra ? 4 : 0) |
                          (h.name ? 8 : 0) | (h.comment ? 16 : 0)));
      for (int i = 0; i < 4; ++i) put_byte(s, uint8_t(h.mtime >> (8 * i)));
      put_byte(s, gzip_xfl(s));
      put_byte(s, h.os);
      if (h.extra) {
        size_t len = h.extra->size() & 0xFFFF;
        put_byte(s, uint8_t(len & 0xFF));
        put_byte(s, uint8_t(len >> 8));
      }
      if (h.header_crc) s.check = crc32(s.check, std::span<const uint8_t>(s.pending));
      s.status = DeflateStatus::Extra;
    }
  }
  if (s.status == DeflateStatus::Extra) {
    if (s.gzip_header->extra) {
      size_t from = s.pending.size();
      const auto& extra = *s.gzip_header->extra;
      s.pending.insert(s.pending.end(), extra.begin(),
                       extra.begin() + ptrdiff_t(extra.size() & 0xFFFF));
      update_header_crc(s, from);
    }
    s.status = DeflateStatus::Name;
  }
  if (s.status == DeflateStatus::Name) {
    if (s.gzip_header->name) {
      size_t from = s.pending.size();
      auto name = up_to_zero(*s.gzip_header->name);
      s.pending.insert(s.pending.end(), name.begin(), name.end());
      put_byte(s, 0);
      update_header_crc(s, from);
    }
    s.status = DeflateStatus::Comment;
  }
  if (s.status == DeflateStatus::Comment) {
    if (s.gzip_header->comment) {
      size_t from = s.pending.size();
      auto comment = up_to_zero(*s.gzip_header->comment);
      s.pending.insert(s.pending.end(), comment.begin(), comment.end());
      put_byte(s, 0);
      update_header_crc(s, from);
    }
    s.status = DeflateStatus::HeaderCrc;
  }
  if (s.status == DeflateStatus::HeaderCrc) {
    if (s.gzip_header->header_crc) {
      put_byte(s, uint8_t(s.check & 0xFF));
      put_byte(s, uint8_t((s.check >> 8) & 0xFF));
      s.check = 0;
    }
    s.status = DeflateStatus::Busy;
    if (stop_after_header(s)) return out;
  }

  if (!input.empty() || s.lookahead != 0 ||
      (flush != Flush::None && s.status != DeflateStatus::Finish)) {
    BlockState bstate = run_routine(s, flush);
    if (bstate == BlockState::FinishStarted || bstate == BlockState::FinishDone)
      s.status = DeflateStatus::Finish;
    if (bstate == BlockState::NeedMore || bstate == BlockState::FinishStarted) {
      if (s.avail_out == 0) s.last_flush = -1;
      return out;
    }
    if (bstate == BlockState::BlockDone) {
      if (flush == Flush::Partial) {
        write_empty_static_block(s);
      } else if (flush != Flush::Block) {
        write_stored_block(s, nullptr, 0, false);
        if (flush == Flush::Full) {
          clear_hash(s);
          if (s.lookahead == 0) {
            s.strstart = 0;
            s.block_start = 0;
            s.insert = 0;
          }
        }
      }
      flush_pending(s);
      if (s.avail_out == 0) {
        s.last_flush = -1;
        return out;
      }
    }
  }

  if (flush != Flush::Finish) return out;
  if (s.wrap <= 0) {
    out.stream_end = true;
    return out;
  }
  if (s.wrap == 2) {
    for (int i = 0; i < 4; ++i) put_byte(s, uint8_t(s.check >> (8 * i)));
    for (int i = 0; i < 4; ++i) put_byte(s, uint8_t(s.total_in >> (8 * i)));
  } else {
    put_u16_be(s, s.check >> 16);
    put_u16_be(s, s.check & 0xFFFF);
  }
  flush_pending(s);
  s.wrap = -s.wrap;
  out.stream_end = s.pending_out == s.pending.size();
  return out;
}

ZlibResult<std::vector<uint8_t>> deflate_params(DeflateStream& stream, int32_t level,
                                                Strategy strategy) {
  DeflateState& s = stream.state();
  if (level == -1) level = 6;
  int32_t strategy_value = static_cast<int32_t>(strategy);
  if (level < 0 || level > 9 || strategy_value < 0 || strategy_value > 4)
    return std::unexpected(ZlibError::stream());
  std::vector<uint8_t> flushed;
  const bool routine_changes = routine_of(level) != routine_of(s.level);
  if ((strategy != s.strategy || routine_changes) && s.last_flush != -2) {
    auto r = deflate(stream, {}, k_unlimited, Flush::Block);
    if (!r) return std::unexpected(r.error());
    if (uint64_t(int64_t(s.strstart) - s.block_start) + s.lookahead != 0)
      return std::unexpected(ZlibError::buffer());
    flushed = std::move(r->bytes);
    // Everything is written out: no match found by the old routine may
    // carry over, or the greedy routine would take the lazy routine's
    // last match length as a match at the next position.
    s.match_length = s.prev_length = k_min_match - 1;
    s.match_available = false;
  }
  if (s.level != level) {
    if (s.level == 0 && s.matches != 0) {
      if (s.matches == 1)
        slide_hash(s);
      else
        clear_hash(s);
      s.matches = 0;
    }
    s.level = level;
    apply_level(s);
  }
  s.strategy = strategy;
  return flushed;
}

}  // namespace zl::zlib
