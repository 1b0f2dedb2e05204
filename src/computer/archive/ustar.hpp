#pragma once
// ustar archives held in memory: a list of members to archive bytes and
// back. Knows nothing of the file system; the tar command builds and uses
// the members. Failure texts are complete lines for standard error.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zl::archive {

struct TarEntry {
  std::string name;         // directories end with "/" when tar creates them
  std::string link_target;  // symbolic links only
  std::string owner;
  std::string group;
  std::vector<uint8_t> data;
  uint64_t size = 0;   // data's length when written; the header's value when read
  uint64_t mtime = 0;  // Unix seconds
  uint16_t mode = 0;   // 12 permission bits
  char kind = '0';     // '0' file, '2' symbolic link, '5' directory
  bool operator==(const TarEntry&) const = default;
};

inline constexpr size_t k_tar_block = 512;

// The archive of the entries, or the text of the first one that does not fit.
std::expected<std::vector<uint8_t>, std::string> write_tar(std::span<const TarEntry> entries);

// The members in archive order, or the failure text.
std::expected<std::vector<TarEntry>, std::string> read_tar(std::span<const uint8_t> bytes);

// `value` as width - 1 zero-padded octal digits and a NUL into the first
// `width` bytes of `field`; false (field untouched) when it needs more digits.
bool write_octal_field(std::span<uint8_t> field, size_t width, uint64_t value);

}  // namespace zl::archive
