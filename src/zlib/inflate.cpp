// The resumable deflate decoder with its zlib, gzip and automatic framings.
//
// Every stage that needs more input than is buffered rewinds the bit reader
// to its restart point (header, block header, one symbol with its extra
// bits, a stored byte, the trailer) and ends the call with NeedInput, so a
// stream can be fed in pieces of any size. Decoded bytes go to `history`
// first; the call's share of it is handed to the caller at the end.
#include <algorithm>
#include <bit>
#include <cstring>

#include "zlib/inflate_state.hpp"

namespace zl::zlib {

namespace {

constexpr uint16_t k_length_base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t k_length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t k_dist_base[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t k_dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t k_code_length_order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};

// History beyond this is cut back to one full window at the end of a call.
constexpr size_t k_history_limit = 0x20000;
constexpr size_t k_history_keep = 32768;
// Longest match, and the output room the fast decoding loop keeps free.
constexpr uint64_t k_max_length = 258;
// Output written by the fast loop between two resizes of the history.
constexpr uint64_t k_fast_chunk = 1 << 18;

const HuffmanTable& fixed_literal_table() {
  static const HuffmanTable table = [] {
    std::array<uint8_t, 288> lengths{};
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return *build_huffman_table(lengths, false);
  }();
  return table;
}

const HuffmanTable& fixed_distance_table() {
  static const HuffmanTable table = [] {
    std::array<uint8_t, 32> lengths{};
    lengths.fill(5);
    return *build_huffman_table(lengths, false);
  }();
  return table;
}

bool load_byte(InflateState& s) {
  if (s.input_pos >= s.input.size()) return false;
  s.bit_buffer |= uint64_t(s.input[s.input_pos++]) << s.bit_count;
  s.bit_count += 8;
  return true;
}

void drop_bits(InflateState& s, uint32_t n) {
  s.bit_buffer >>= n;
  s.bit_count -= n;
}

// The next n bits (n <= 16), loading whole bytes as needed.
std::optional<uint32_t> take_bits(InflateState& s, uint32_t n) {
  while (s.bit_count < n)
    if (!load_byte(s)) return std::nullopt;
  uint32_t v = uint32_t(s.bit_buffer & ((uint64_t(1) << n) - 1));
  drop_bits(s, n);
  return v;
}

std::optional<uint32_t> take_byte(InflateState& s) { return take_bits(s, 8); }

void align_to_byte(InflateState& s) { drop_bits(s, s.bit_count % 8); }

struct RestartPoint {
  uint64_t input_pos;
  uint64_t bit_buffer;
  uint32_t bit_count;
};

RestartPoint save(const InflateState& s) { return {s.input_pos, s.bit_buffer, s.bit_count}; }

void restore(InflateState& s, const RestartPoint& p) {
  s.input_pos = p.input_pos;
  s.bit_buffer = p.bit_buffer;
  s.bit_count = p.bit_count;
}

// Canonical search for codes the direct table does not cover.
DecodedSymbol decode_slow(InflateState& s, const HuffmanTable& t) {
  int32_t code = 0, first = 0, index = 0;
  for (uint32_t n = 1; n <= 15; ++n) {
    while (s.bit_count < n)
      if (!load_byte(s)) return {0, DecodeFailure::NeedInput};
    code |= int32_t((s.bit_buffer >> (n - 1)) & 1);
    int32_t count = t.count[n];
    if (code - count < first) {
      drop_bits(s, n);
      return {t.symbols[size_t(index + code - first)], std::nullopt};
    }
    index += count;
    first = (first + count) * 2;
    code *= 2;
  }
  return {0, DecodeFailure::InvalidCode};
}

ZlibError data_error(const char* message) { return ZlibError::data(message); }

// One call of the decoder; the caller runs the end-of-call bookkeeping.
class Decoder {
 public:
  Decoder(InflateState& s, uint64_t budget) : s_(s), budget_(budget), start_(s.history.size()) {}

  ZlibResult<InflateStatus> run();

  uint64_t produced() const { return s_.history.size() - start_; }
  size_t start() const { return start_; }
  // The check over this call's output when the trailer computed it.
  std::optional<std::pair<uint64_t, uint32_t>> trailer_check;

 private:
  enum class Step { Continue, NeedInput };
  using StepResult = ZlibResult<Step>;

  ZlibResult<std::optional<InflateStatus>> header();
  ZlibResult<std::optional<InflateStatus>> zlib_header();
  ZlibResult<std::optional<InflateStatus>> gzip_header();
  StepResult block_header();
  StepResult dynamic_tables();
  ZlibResult<std::optional<InflateStatus>> stored();
  ZlibResult<std::optional<InflateStatus>> codes();
  StepResult trailer();
  ZlibResult<void> fast_codes();
  ZlibResult<void> start_copy(uint32_t length, uint32_t distance);
  void copy(uint64_t n);
  uint64_t room() const { return budget_ - produced(); }

  InflateState& s_;
  uint64_t budget_;
  size_t start_;
};

ZlibResult<InflateStatus> Decoder::run() {
  for (;;) {
    bool tail = s_.mode == InflateMode::Trailer || s_.mode == InflateMode::Done;
    if (produced() >= budget_ && !tail) return InflateStatus::output_full();
    switch (s_.mode) {
      case InflateMode::Header: {
        auto r = header();
        if (!r) return std::unexpected(r.error());
        if (*r) return **r;
        break;
      }
      case InflateMode::BlockHeader: {
        auto r = block_header();
        if (!r) return std::unexpected(r.error());
        if (*r == Step::NeedInput) return InflateStatus::need_input();
        break;
      }
      case InflateMode::Stored: {
        auto r = stored();
        if (!r) return std::unexpected(r.error());
        if (*r) return **r;
        break;
      }
      case InflateMode::Codes: {
        auto r = codes();
        if (!r) return std::unexpected(r.error());
        if (*r) return **r;
        break;
      }
      case InflateMode::Trailer: {
        auto r = trailer();
        if (!r) return std::unexpected(r.error());
        if (*r == Step::NeedInput) return InflateStatus::need_input();
        break;
      }
      case InflateMode::Done:
        return InflateStatus::stream_end();
    }
  }
}

ZlibResult<std::optional<InflateStatus>> Decoder::header() {
  if (s_.wrapper == Wrapper::Gzip) return gzip_header();
  if (s_.wrapper == Wrapper::Zlib) return zlib_header();
  // Automatic: peek at the first two bytes without consuming them.
  RestartPoint p = save(s_);
  while (s_.bit_count < 16) {
    if (!load_byte(s_)) {
      restore(s_, p);
      return InflateStatus::need_input();
    }
  }
  bool gzip = (s_.bit_buffer & 0xFFFF) == 0x8B1F;
  return gzip ? gzip_header() : zlib_header();
}

ZlibResult<std::optional<InflateStatus>> Decoder::zlib_header() {
  RestartPoint p = save(s_);
  auto cmf = take_byte(s_);
  auto flg = cmf ? take_byte(s_) : std::nullopt;
  if (!flg) {
    restore(s_, p);
    return InflateStatus::need_input();
  }
  if ((*cmf * 256 + *flg) % 31 != 0) return std::unexpected(data_error("incorrect header check"));
  if ((*cmf & 0x0F) != 8) return std::unexpected(data_error("unknown compression method"));
  uint32_t cinfo = *cmf >> 4;
  if (cinfo > 7 || cinfo + 8 > s_.window_bits)
    return std::unexpected(data_error("invalid window size"));
  if (*flg & 0x20) {
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) {
      auto b = take_byte(s_);
      if (!b) {
        restore(s_, p);
        return InflateStatus::need_input();
      }
      id = (id << 8) | *b;
    }
    s_.dictionary_wanted = 1;
    s_.dictionary_id = id;
  }
  s_.check = 1;
  s_.mode = InflateMode::BlockHeader;
  if (s_.dictionary_wanted == 1 && !s_.dictionary_set)
    return InflateStatus::need_dictionary(s_.dictionary_id);
  return std::optional<InflateStatus>{};
}

ZlibResult<std::optional<InflateStatus>> Decoder::gzip_header() {
  s_.is_gzip = true;
  RestartPoint p = save(s_);
  auto need_input = [&]() -> ZlibResult<std::optional<InflateStatus>> {
    restore(s_, p);
    return InflateStatus::need_input();
  };
  auto id1 = take_byte(s_);
  auto id2 = id1 ? take_byte(s_) : std::nullopt;
  if (!id2) return need_input();
  if (*id1 != 0x1F || *id2 != 0x8B) return std::unexpected(data_error("incorrect header check"));
  auto cm = take_byte(s_);
  if (!cm) return need_input();
  if (*cm != 8) return std::unexpected(data_error("unknown compression method"));
  auto flg = take_byte(s_);
  if (!flg) return need_input();
  if (*flg > 0x1F) return std::unexpected(data_error("unknown header flags set"));
  std::vector<uint8_t> seen = {0x1F, 0x8B, 0x08, uint8_t(*flg)};
  auto take = [&]() -> std::optional<uint32_t> {
    auto b = take_byte(s_);
    if (b) seen.push_back(uint8_t(*b));
    return b;
  };
  for (int i = 0; i < 6; ++i)
    if (!take()) return need_input();
  if (*flg & 0x04) {
    auto lo = take();
    auto hi = lo ? take() : std::nullopt;
    if (!hi) return need_input();
    uint32_t len = *lo | (*hi << 8);
    for (uint32_t i = 0; i < len; ++i)
      if (!take()) return need_input();
  }
  for (uint32_t flag : {0x08u, 0x10u}) {
    if (!(*flg & flag)) continue;
    for (;;) {
      auto b = take();
      if (!b) return need_input();
      if (*b == 0) break;
    }
  }
  if (*flg & 0x02) {
    auto lo = take_byte(s_);
    auto hi = lo ? take_byte(s_) : std::nullopt;
    if (!hi) return need_input();
    uint32_t stored_crc = *lo | (*hi << 8);
    if (stored_crc != (crc32(0, seen) & 0xFFFF))
      return std::unexpected(data_error("header crc mismatch"));
  }
  s_.check = 0;
  s_.mode = InflateMode::BlockHeader;
  return std::optional<InflateStatus>{};
}

Decoder::StepResult Decoder::block_header() {
  if (s_.last_block) {
    s_.mode = InflateMode::Trailer;
    return Step::Continue;
  }
  RestartPoint p = save(s_);
  auto bfinal = take_bits(s_, 1);
  auto btype = bfinal ? take_bits(s_, 2) : std::nullopt;
  if (!btype) {
    restore(s_, p);
    return Step::NeedInput;
  }
  switch (*btype) {
    case 0: {
      align_to_byte(s_);
      auto len = take_bits(s_, 16);
      auto nlen = len ? take_bits(s_, 16) : std::nullopt;
      if (!nlen) {
        restore(s_, p);
        return Step::NeedInput;
      }
      if (*len != (*nlen ^ 0xFFFF))
        return std::unexpected(data_error("invalid stored block lengths"));
      s_.last_block = *bfinal;
      s_.stored_remaining = *len;
      s_.mode = InflateMode::Stored;
      return Step::Continue;
    }
    case 1:
      s_.literal_table = fixed_literal_table();
      s_.distance_table = fixed_distance_table();
      s_.last_block = *bfinal;
      s_.mode = InflateMode::Codes;
      return Step::Continue;
    case 2: {
      auto r = dynamic_tables();
      if (!r) return r;
      if (*r == Step::NeedInput) {
        restore(s_, p);
        return Step::NeedInput;
      }
      s_.last_block = *bfinal;
      s_.mode = InflateMode::Codes;
      return Step::Continue;
    }
    default:
      return std::unexpected(data_error("invalid block type"));
  }
}

Decoder::StepResult Decoder::dynamic_tables() {
  auto hlit = take_bits(s_, 5);
  auto hdist = hlit ? take_bits(s_, 5) : std::nullopt;
  auto hclen = hdist ? take_bits(s_, 4) : std::nullopt;
  if (!hclen) return Step::NeedInput;
  if (*hlit > 29 || *hdist > 29)
    return std::unexpected(data_error("too many length or distance symbols"));
  std::array<uint8_t, 19> code_lengths{};
  for (uint32_t i = 0; i < *hclen + 4; ++i) {
    auto v = take_bits(s_, 3);
    if (!v) return Step::NeedInput;
    code_lengths[k_code_length_order[i]] = uint8_t(*v);
  }
  auto length_table = build_huffman_table(code_lengths, true);
  if (!length_table) return std::unexpected(data_error("invalid code lengths set"));

  const uint32_t literals = *hlit + 257;
  const uint32_t total = literals + *hdist + 1;
  std::array<uint8_t, 320> lengths{};
  uint32_t n = 0;
  while (n < total) {
    DecodedSymbol d = decode_symbol(s_, *length_table);
    if (d.failure == DecodeFailure::NeedInput) return Step::NeedInput;
    if (d.failure) return std::unexpected(data_error("invalid code lengths set"));
    if (d.symbol < 16) {
      lengths[n++] = uint8_t(d.symbol);
      continue;
    }
    uint8_t value = 0;
    uint32_t repeat = 0;
    if (d.symbol == 16) {
      if (n == 0) return std::unexpected(data_error("invalid bit length repeat"));
      auto r = take_bits(s_, 2);
      if (!r) return Step::NeedInput;
      value = lengths[n - 1];
      repeat = 3 + *r;
    } else if (d.symbol == 17) {
      auto r = take_bits(s_, 3);
      if (!r) return Step::NeedInput;
      repeat = 3 + *r;
    } else {
      auto r = take_bits(s_, 7);
      if (!r) return Step::NeedInput;
      repeat = 11 + *r;
    }
    if (n + repeat > total) return std::unexpected(data_error("invalid bit length repeat"));
    while (repeat--) lengths[n++] = value;
  }
  if (lengths[256] == 0) return std::unexpected(data_error("invalid code -- missing end-of-block"));
  auto literal = build_huffman_table(std::span(lengths.data(), literals), false);
  if (!literal) return std::unexpected(data_error("invalid literal/lengths set"));
  auto distance = build_huffman_table(std::span(lengths.data() + literals, *hdist + 1), false);
  if (!distance) return std::unexpected(data_error("invalid distances set"));
  s_.literal_table = std::move(*literal);
  s_.distance_table = std::move(*distance);
  return Step::Continue;
}

ZlibResult<std::optional<InflateStatus>> Decoder::stored() {
  while (s_.stored_remaining > 0) {
    if (produced() >= budget_) return InflateStatus::output_full();
    if (s_.bit_count >= 8) {
      s_.history.push_back(uint8_t(s_.bit_buffer & 0xFF));
      drop_bits(s_, 8);
      --s_.stored_remaining;
      continue;
    }
    size_t available = s_.input.size() - s_.input_pos;
    if (available == 0) return InflateStatus::need_input();
    size_t n = size_t(std::min<uint64_t>({s_.stored_remaining, room(), available}));
    const uint8_t* from = s_.input.data() + s_.input_pos;
    s_.history.insert(s_.history.end(), from, from + n);
    s_.input_pos += n;
    s_.stored_remaining -= n;
  }
  s_.mode = InflateMode::BlockHeader;
  return std::optional<InflateStatus>{};
}

void Decoder::copy(uint64_t n) {
  auto& h = s_.history;
  size_t to = h.size();
  size_t from = to - size_t(s_.copy_distance);
  h.resize(to + size_t(n));
  uint8_t* p = h.data();
  if (s_.copy_distance >= n) {
    std::memcpy(p + to, p + from, size_t(n));
  } else {
    // Overlapping copy: each byte may be one this copy just wrote.
    for (size_t i = 0; i < n; ++i) p[to + i] = p[from + i];
  }
}

ZlibResult<void> Decoder::start_copy(uint32_t length, uint32_t distance) {
  if (distance > s_.history.size() || distance > (uint64_t(1) << s_.window_bits))
    return std::unexpected(data_error("invalid distance too far back"));
  s_.copy_active = 1;
  s_.copy_remaining = length;
  s_.copy_distance = distance;
  return {};
}

// Decodes symbols while at least eight input bytes and a full match of
// output room remain: every symbol with its extra bits then fits in the
// bit buffer after one refill, so no restart point is needed. Output is
// written through a pointer into history grown ahead by a chunk; the
// history is cut back to what was written before returning.
ZlibResult<void> Decoder::fast_codes() {
  const HuffmanTable& lit = *s_.literal_table;
  const HuffmanTable& dist = *s_.distance_table;
  const uint64_t window = uint64_t(1) << s_.window_bits;
  auto& h = s_.history;
  while (s_.input.size() - s_.input_pos >= 8 && room() >= k_max_length) {
    const size_t used = h.size();
    const size_t chunk = size_t(std::min<uint64_t>(room(), k_fast_chunk));
    // Eight spare bytes: match copies move eight bytes at a time.
    h.resize(used + chunk + 8);
    uint8_t* const base = h.data();
    uint8_t* out = base + used;
    uint8_t* const end = base + used + chunk;
    auto finish = [&] { h.resize(size_t(out - base)); };
    uint64_t bit_buffer = s_.bit_buffer;
    uint32_t bit_count = s_.bit_count;
    // The input cursor lives in locals: output is written through a byte
    // pointer, which could alias the stream's fields and would force them
    // to be reloaded after every byte.
    const uint8_t* const in = s_.input.data();
    const size_t in_size = s_.input.size();
    size_t in_pos = s_.input_pos;
    auto drop = [&](uint32_t n) {
      bit_buffer >>= n;
      bit_count -= n;
    };
    auto take = [&](uint32_t n) {
      uint32_t v = uint32_t(bit_buffer & ((uint64_t(1) << n) - 1));
      drop(n);
      return v;
    };
    // The refill below may leave bits of the next input byte above
    // bit_count; the rest of the decoder expects them clear.
    auto store_bits = [&] {
      s_.bit_buffer = bit_buffer & ((uint64_t(1) << bit_count) - 1);
      s_.bit_count = bit_count;
      s_.input_pos = in_pos;
    };
    auto slow = [&](const HuffmanTable& t) {
      store_bits();
      DecodedSymbol d = decode_slow(s_, t);
      bit_buffer = s_.bit_buffer;
      bit_count = s_.bit_count;
      in_pos = s_.input_pos;
      return d;
    };
    auto sync = [&] {
      store_bits();
      finish();
    };
    while (in_size - in_pos >= 8 && out + k_max_length <= end) {
      if (bit_count <= 56) {
        // Whole bytes of one eight-byte load: afterwards 56 to 63 bits are
        // held, enough for a length and a distance with their extra bits.
        // Bits of the partly taken byte above bit_count equal those the
        // next refill ORs in again.
        uint64_t word;
        std::memcpy(&word, in + in_pos, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        bit_buffer |= word << bit_count;
        in_pos += (63 - bit_count) >> 3;
        bit_count |= 56;
      }
      uint32_t symbol;
      if (const auto& e = lit.fast[bit_buffer & 0x1FF]; e.length != 0) {
        symbol = e.symbol;
        drop(e.length);
      } else {
        DecodedSymbol d = slow(lit);
        if (d.failure) {
          sync();
          return std::unexpected(data_error("invalid literal/length code"));
        }
        symbol = d.symbol;
      }
      if (symbol < 256) {
        *out++ = uint8_t(symbol);
        continue;
      }
      if (symbol == 256) {
        sync();
        s_.mode = InflateMode::BlockHeader;
        return {};
      }
      if (symbol > 285) {
        sync();
        return std::unexpected(data_error("invalid literal/length code"));
      }
      const uint32_t li = symbol - 257;
      const uint32_t length = k_length_base[li] + take(k_length_extra[li]);
      uint32_t dsym;
      if (const auto& e = dist.fast[bit_buffer & 0x1FF]; e.length != 0) {
        dsym = e.symbol;
        drop(e.length);
      } else {
        DecodedSymbol d = slow(dist);
        if (d.failure) {
          sync();
          return std::unexpected(data_error("invalid distance code"));
        }
        dsym = d.symbol;
      }
      if (dsym > 29) {
        sync();
        return std::unexpected(data_error("invalid distance code"));
      }
      const uint32_t distance = k_dist_base[dsym] + take(k_dist_extra[dsym]);
      if (distance > uint64_t(out - base) || distance > window) {
        sync();
        return std::unexpected(data_error("invalid distance too far back"));
      }
      const uint8_t* from = out - distance;
      if (distance >= 8) {
        // Each eight-byte step reads only bytes written before it.
        for (uint32_t i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
      } else {
        for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
      }
      out += length;
    }
    sync();
  }
  return {};
}

ZlibResult<std::optional<InflateStatus>> Decoder::codes() {
  for (;;) {
    if (s_.copy_active) {
      uint64_t n = std::min(s_.copy_remaining, room());
      copy(n);
      s_.copy_remaining -= n;
      if (s_.copy_remaining > 0) return InflateStatus::output_full();
      s_.copy_active = 0;
    }
    if (produced() >= budget_) return InflateStatus::output_full();
    auto fast = fast_codes();
    if (!fast) return std::unexpected(fast.error());
    if (s_.mode != InflateMode::Codes) return std::optional<InflateStatus>{};
    if (produced() >= budget_) return InflateStatus::output_full();

    RestartPoint p = save(s_);
    DecodedSymbol d = decode_symbol(s_, *s_.literal_table);
    if (d.failure == DecodeFailure::NeedInput) {
      restore(s_, p);
      return InflateStatus::need_input();
    }
    if (d.failure || d.symbol > 285)
      return std::unexpected(data_error("invalid literal/length code"));
    if (d.symbol < 256) {
      s_.history.push_back(uint8_t(d.symbol));
      continue;
    }
    if (d.symbol == 256) {
      s_.mode = InflateMode::BlockHeader;
      return std::optional<InflateStatus>{};
    }
    uint32_t li = d.symbol - 257;
    uint32_t length = k_length_base[li];
    if (k_length_extra[li]) {
      auto extra = take_bits(s_, k_length_extra[li]);
      if (!extra) {
        restore(s_, p);
        return InflateStatus::need_input();
      }
      length += *extra;
    }
    DecodedSymbol dd = decode_symbol(s_, *s_.distance_table);
    if (dd.failure == DecodeFailure::NeedInput) {
      restore(s_, p);
      return InflateStatus::need_input();
    }
    if (dd.failure || dd.symbol > 29) return std::unexpected(data_error("invalid distance code"));
    uint32_t distance = k_dist_base[dd.symbol];
    if (k_dist_extra[dd.symbol]) {
      auto extra = take_bits(s_, k_dist_extra[dd.symbol]);
      if (!extra) {
        restore(s_, p);
        return InflateStatus::need_input();
      }
      distance += *extra;
    }
    auto started = start_copy(length, distance);
    if (!started) return std::unexpected(started.error());
  }
}

Decoder::StepResult Decoder::trailer() {
  RestartPoint p = save(s_);
  std::span<const uint8_t> out(s_.history.data() + start_, produced());
  uint32_t check = 0;
  if (s_.is_gzip) {
    check = crc32(s_.check, out);
    trailer_check = {{produced(), check}};
  } else if (s_.wrapper == Wrapper::Zlib || s_.wrapper == Wrapper::Auto) {
    check = adler32(s_.check, out);
    trailer_check = {{produced(), check}};
  }
  align_to_byte(s_);
  auto need_input = [&] {
    restore(s_, p);
    return Step::NeedInput;
  };
  if (s_.is_gzip) {
    uint32_t crc = 0, isize = 0;
    for (int i = 0; i < 4; ++i) {
      auto b = take_byte(s_);
      if (!b) return need_input();
      crc |= *b << (8 * i);
    }
    for (int i = 0; i < 4; ++i) {
      auto b = take_byte(s_);
      if (!b) return need_input();
      isize |= *b << (8 * i);
    }
    if (crc != check) return std::unexpected(data_error("incorrect data check"));
    if (isize != uint32_t(s_.total_out + produced()))
      return std::unexpected(data_error("incorrect length check"));
  } else if (s_.wrapper == Wrapper::Zlib || s_.wrapper == Wrapper::Auto) {
    uint32_t want = 0;
    for (int i = 0; i < 4; ++i) {
      auto b = take_byte(s_);
      if (!b) return need_input();
      want = (want << 8) | *b;
    }
    if (want != check) return std::unexpected(data_error("incorrect data check"));
  }
  s_.mode = InflateMode::Done;
  return Step::Continue;
}

}  // namespace

std::optional<HuffmanTable> build_huffman_table(std::span<const uint8_t> lengths,
                                                bool complete_required) {
  HuffmanTable t;
  for (uint8_t len : lengths) ++t.count[len];
  int32_t left = 1;
  for (int n = 1; n <= 15; ++n) {
    left = 2 * left - t.count[n];
    if (left < 0) return std::nullopt;
  }
  size_t coded = lengths.size() - t.count[0];
  if (left > 0 && coded > 0) {
    // The only incomplete code allowed is a lone one-bit code.
    if (complete_required || coded != 1 || t.count[1] != 1) return std::nullopt;
  }
  t.symbols.assign(lengths.size(), 0);
  std::array<uint32_t, 17> offset{};
  for (int n = 1; n <= 15; ++n) offset[n + 1] = offset[n] + t.count[n];
  for (size_t sym = 0; sym < lengths.size(); ++sym)
    if (lengths[sym] != 0) t.symbols[offset[lengths[sym]]++] = uint16_t(sym);

  // Direct table: each code of at most 9 bits fills every index whose low
  // bits are its bit-reversed code.
  uint32_t code = 0;
  for (uint32_t n = 1; n <= 15; ++n) {
    for (size_t sym = 0; sym < lengths.size(); ++sym) {
      if (lengths[sym] != n) continue;
      if (n <= 9) {
        uint32_t r = 0;
        for (uint32_t b = 0; b < n; ++b) r |= ((code >> b) & 1) << (n - 1 - b);
        for (uint32_t i = r; i < 512; i += (1u << n)) t.fast[i] = {uint16_t(sym), uint8_t(n)};
      }
      ++code;
    }
    code <<= 1;
  }
  return t;
}

DecodedSymbol decode_symbol(InflateState& s, const HuffmanTable& table) {
  if (s.bit_count <= 8) {
    load_byte(s);
    if (s.bit_count == 8) load_byte(s);  // it was empty: two bytes
  }
  const auto& e = table.fast[s.bit_buffer & 0x1FF];
  if (e.length != 0 && e.length <= std::min<uint32_t>(s.bit_count, 9)) {
    drop_bits(s, e.length);
    return {e.symbol, std::nullopt};
  }
  return decode_slow(s, table);
}

InflateStream::InflateStream(std::unique_ptr<InflateState> state) : state_(std::move(state)) {}
InflateStream::InflateStream(const InflateStream& other)
    : state_(std::make_unique<InflateState>(*other.state_)) {}
InflateStream& InflateStream::operator=(const InflateStream& other) {
  if (this != &other) state_ = std::make_unique<InflateState>(*other.state_);
  return *this;
}
InflateStream::InflateStream(InflateStream&&) noexcept = default;
InflateStream& InflateStream::operator=(InflateStream&&) noexcept = default;
InflateStream::~InflateStream() = default;
uint64_t InflateStream::total_out() const { return state_->total_out; }

ZlibResult<InflateStream> inflate_init2(int32_t window_bits) {
  auto s = std::make_unique<InflateState>();
  if (window_bits >= -15 && window_bits <= -8) {
    s->wrapper = Wrapper::Raw;
    s->window_bits = uint32_t(-window_bits);
  } else if (window_bits == 0) {
    s->wrapper = Wrapper::Zlib;
    s->window_bits = 15;
  } else if (window_bits >= 8 && window_bits <= 15) {
    s->wrapper = Wrapper::Zlib;
    s->window_bits = uint32_t(window_bits);
  } else if (window_bits >= 24 && window_bits <= 31) {
    s->wrapper = Wrapper::Gzip;
    s->window_bits = uint32_t(window_bits - 16);
  } else if (window_bits >= 32) {
    s->wrapper = Wrapper::Auto;
    s->window_bits = uint32_t(std::clamp(window_bits - 32, 8, 15));
  } else {
    return std::unexpected(ZlibError::stream());
  }
  s->mode = s->wrapper == Wrapper::Raw ? InflateMode::BlockHeader : InflateMode::Header;
  return InflateStream(std::move(s));
}

ZlibResult<InflateStatus> inflate(InflateStream& stream, std::span<const uint8_t> input,
                                  std::vector<uint8_t>& output, uint64_t output_budget) {
  InflateState& s = stream.state();
  if (s.input_pos != 0) {
    s.input.erase(s.input.begin(), s.input.begin() + ptrdiff_t(s.input_pos));
    s.input_pos = 0;
  }
  s.input.insert(s.input.end(), input.begin(), input.end());

  Decoder decoder(s, output_budget);
  auto result = decoder.run();

  std::span<const uint8_t> out(s.history.data() + decoder.start(), size_t(decoder.produced()));
  if (decoder.trailer_check && decoder.trailer_check->first == out.size()) {
    s.check = decoder.trailer_check->second;
  } else if (s.is_gzip) {
    s.check = crc32(s.check, out);
  } else if (s.wrapper == Wrapper::Zlib || s.wrapper == Wrapper::Auto) {
    s.check = adler32(s.check, out);
  }
  s.total_out += out.size();
  if (s.history.size() > k_history_limit && decoder.start() == 0 && output.empty()) {
    // The history is exactly this call's output: hand its buffer over
    // rather than copying a large output, and keep one window of it.
    output.swap(s.history);
    s.history.assign(output.end() - ptrdiff_t(k_history_keep), output.end());
    return result;
  }
  output.insert(output.end(), out.begin(), out.end());
  if (s.history.size() > k_history_limit)
    s.history.erase(s.history.begin(), s.history.end() - ptrdiff_t(k_history_keep));
  return result;
}

ZlibResult<void> inflate_set_dictionary(InflateStream& stream,
                                        std::span<const uint8_t> dictionary) {
  InflateState& s = stream.state();
  if (s.dictionary_wanted == 1) {
    if (adler32(1, dictionary) != s.dictionary_id)
      return std::unexpected(ZlibError::data("invalid dictionary"));
  } else if (s.wrapper != Wrapper::Raw) {
    return std::unexpected(ZlibError::stream());
  }
  size_t keep = std::min<size_t>(dictionary.size(), size_t(1) << s.window_bits);
  s.history.insert(s.history.end(), dictionary.end() - ptrdiff_t(keep), dictionary.end());
  s.dictionary_set = true;
  if (s.dictionary_wanted == 1) {
    s.dictionary_wanted = 0;
    s.mode = InflateMode::BlockHeader;
  }
  return {};
}

std::vector<uint8_t> inflate_take_unconsumed(InflateStream& stream) {
  InflateState& s = stream.state();
  // Whole bytes still in the bit reader are handed back from the reader
  // itself: the buffer they were loaded from may have been compacted since.
  uint32_t partial = s.bit_count % 8;
  uint64_t whole = s.bit_buffer >> partial;
  std::vector<uint8_t> rest;
  for (uint32_t i = 0; i < s.bit_count / 8; ++i) rest.push_back(uint8_t(whole >> (8 * i)));
  s.bit_buffer &= (uint64_t(1) << partial) - 1;
  s.bit_count = partial;
  rest.insert(rest.end(), s.input.begin() + ptrdiff_t(s.input_pos), s.input.end());
  s.input.clear();
  s.input_pos = 0;
  return rest;
}

}  // namespace zl::zlib
