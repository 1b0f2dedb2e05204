#pragma once
// The constant tables behind text measuring, generated at build time from the
// embedded interface fonts (see embedded_fonts/generate_tables.cpp).

#include <cstddef>
#include <cstdint>

namespace zl::render::text {

// One character's horizontal advance in font units.
struct MetricEntry {
  uint32_t code = 0;
  uint16_t advance = 0;
};

// A typeface's advances for one weight and slant, sorted by code point.
struct MetricTable {
  const MetricEntry* entries = nullptr;
  size_t count = 0;
  uint16_t units_per_em = 0;
};

namespace detail {
// Indexed typeface × 4 + 2 × italic + bold for the five proportional
// typefaces; index 20 is the monospace table.
extern const MetricTable k_metric_tables[21];
// One bit per character of U+4E00-U+9FFF: set for Han characters written
// only in traditional Chinese.
extern const uint64_t k_traditional_han[328];
}  // namespace detail

}  // namespace zl::render::text
