#pragma once
// ZIP archives in memory: the member record, the writer (always stored,
// never compressed) and the reader (stored and deflated members). No ZIP64
// form and no multi-disk archives; all integers little-endian.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zl::archive {

struct ZipEntry {
  std::string name;           // directories end with "/"
  std::vector<uint8_t> data;  // uncompressed; a stored link holds its target text
  uint64_t modified_us = 0;   // world time
  uint16_t mode = 0;          // only the low 12 bits are used
  bool is_dir = false;
  bool deflated = false;  // the reader decoded it from method 8
  bool operator==(const ZipEntry&) const = default;
};

// MS-DOS time and date of a world time (UTC; sub-second part dropped; the
// year saturates at 2107).
struct DosStamp {
  uint16_t time = 0;
  uint16_t date = 0;
  bool operator==(const DosStamp&) const = default;
};
DosStamp dos_stamp(uint64_t world_us);
// World time of DOS fields, taken as they stand (0 for dates before the
// world's epoch).
uint64_t world_time_of_dos(uint16_t time, uint16_t date);

// The archive bytes of the entries, in the given order. The caller checks
// zip_capacity_error first: past the format's 16- and 32-bit fields the
// numbers would wrap.
std::vector<uint8_t> write_zip(std::span<const ZipEntry> entries);
// Why the entries do not fit an archive without ZIP64, if they don't.
std::optional<std::string> zip_capacity_error(std::span<const ZipEntry> entries);

// The most member data one read decodes in total. Members may share their
// bytes (several directory records naming one local record) and deflate
// expands up to a thousandfold, so a small archive could otherwise demand
// far more memory than the host has.
inline constexpr uint64_t k_max_zip_data = uint64_t{1} << 30;

// The entries in central-directory order, or the error text (without the
// caller's command and archive prefix). `data_budget` bounds the member data
// decoded in total.
std::expected<std::vector<ZipEntry>, std::string> read_zip(std::span<const uint8_t> archive,
                                                           uint64_t data_budget = k_max_zip_data);

}  // namespace zl::archive
