// Internals of the decompression stream, shared by the decoder and its tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zlib/zlib.hpp"

namespace zl::zlib {

// A canonical Huffman decoding table: a 9-bit direct table for short codes
// and the per-length counts for a bit-by-bit search of longer ones.
struct HuffmanTable {
  struct FastEntry {
    uint16_t symbol = 0;
    uint8_t length = 0;  // 0: no code of at most 9 bits covers this index
  };
  std::array<uint16_t, 16> count{};
  std::vector<uint16_t> symbols;
  std::array<FastEntry, 512> fast{};
};

enum class InflateMode : uint64_t {
  Header = 0,
  BlockHeader = 1,
  Stored = 2,
  Codes = 3,
  Trailer = 4,
  Done = 5
};

struct InflateState {
  uint64_t copy_active = 0;
  uint64_t copy_remaining = 0;
  uint64_t copy_distance = 0;
  InflateMode mode = InflateMode::Header;
  uint64_t stored_remaining = 0;
  std::vector<uint8_t> input;
  std::vector<uint8_t> history;
  std::optional<HuffmanTable> literal_table;
  std::optional<HuffmanTable> distance_table;
  uint32_t dictionary_wanted = 0;
  uint32_t dictionary_id = 0;
  uint64_t input_pos = 0;
  uint64_t bit_buffer = 0;
  uint32_t bit_count = 0;
  uint64_t total_out = 0;
  uint32_t window_bits = 15;
  uint32_t check = 0;
  bool last_block = false;
  bool is_gzip = false;
  bool dictionary_set = false;
  Wrapper wrapper = Wrapper::Zlib;
};

// Builds a decoding table from code lengths (0..15). Fails for an
// over-subscribed code, and for an incomplete one unless it is a single
// code of length 1 and completeness is not required.
std::optional<HuffmanTable> build_huffman_table(std::span<const uint8_t> lengths,
                                                bool complete_required);

enum class DecodeFailure { NeedInput, InvalidCode };

struct DecodedSymbol {
  uint16_t symbol = 0;
  std::optional<DecodeFailure> failure;
};

DecodedSymbol decode_symbol(InflateState& s, const HuffmanTable& table);

}  // namespace zl::zlib
