#include "computer/archive/ustar.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/utf8.hpp"

namespace zl::archive {

namespace {

// Header field offsets and widths.
constexpr size_t k_name = 0, k_name_len = 100;
constexpr size_t k_mode = 100;
constexpr size_t k_uid = 108;
constexpr size_t k_gid = 116;
constexpr size_t k_size = 124;
constexpr size_t k_mtime = 136;
constexpr size_t k_chksum = 148, k_chksum_len = 8;
constexpr size_t k_typeflag = 156;
constexpr size_t k_linkname = 157, k_linkname_len = 100;
constexpr size_t k_magic = 257;
constexpr size_t k_version = 263;
constexpr size_t k_uname = 265, k_uname_len = 32;
constexpr size_t k_gname = 297, k_gname_len = 32;
constexpr size_t k_devmajor = 329;
constexpr size_t k_devminor = 337;
constexpr size_t k_prefix = 345, k_prefix_len = 155;

using Block = std::array<uint8_t, k_tar_block>;

void put_text(Block& block, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), block.begin() + static_cast<ptrdiff_t>(offset));
}

uint64_t round_up(uint64_t size) { return (size + k_tar_block - 1) / k_tar_block * k_tar_block; }

// Sum of the block's bytes with the checksum field counted as spaces.
uint64_t header_sum(const uint8_t* block) {
  uint64_t sum = 0;
  for (size_t i = 0; i < k_tar_block; ++i) {
    sum += (i >= k_chksum && i < k_chksum + k_chksum_len) ? uint64_t{' '} : block[i];
  }
  return sum;
}

// The prefix/name split of a long name: the first "/" at p with
// 1 <= p <= 155 whose remainder fits the name field.
std::optional<size_t> split_point(std::string_view name) {
  for (size_t p = name.find('/'); p != std::string_view::npos; p = name.find('/', p + 1)) {
    if (p > k_prefix_len) break;
    if (p >= 1 && name.size() - p - 1 <= k_name_len) return p;
  }
  return std::nullopt;
}

// Number fields written by other tools may start with NULs or spaces and
// end with a space; stop at the first byte that is no octal digit. At most
// twelve digits, so the value always fits.
uint64_t read_octal(const uint8_t* field, size_t width) {
  size_t i = 0;
  while (i < width && (field[i] == 0 || field[i] == ' ')) ++i;
  uint64_t value = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) value = value * 8 + (field[i] - '0');
  return value;
}

std::string read_text(const uint8_t* field, size_t width) {
  const uint8_t* end = std::find(field, field + width, uint8_t{0});
  return utf8_lossy(std::span<const uint8_t>(field, end));
}

std::string shown_flag(uint8_t flag) {
  if (flag >= 0x21 && flag <= 0x7E) return std::string(1, static_cast<char>(flag));
  std::string out = "\\";
  out.push_back(static_cast<char>('0' + ((flag >> 6) & 7)));
  out.push_back(static_cast<char>('0' + ((flag >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (flag & 7)));
  return out;
}

std::expected<void, std::string> put_number(Block& block, size_t offset, size_t width,
                                            uint64_t value) {
  if (write_octal_field(std::span<uint8_t>(block).subspan(offset, width), width, value)) return {};
  return std::unexpected("tar: " + std::to_string(value) + ": value does not fit a ustar " +
                         std::to_string(width - 1) + "-digit field");
}

}  // namespace

bool write_octal_field(std::span<uint8_t> field, size_t width, uint64_t value) {
  if (width == 0 || field.size() < width) return false;
  const size_t digits = width - 1;
  std::string text(digits, '0');
  uint64_t rest = value;
  for (size_t i = digits; i > 0 && rest != 0; --i) {
    text[i - 1] = static_cast<char>('0' + (rest & 7));
    rest >>= 3;
  }
  if (rest != 0) return false;
  std::copy(text.begin(), text.end(), field.begin());
  field[digits] = 0;
  return true;
}

std::expected<std::vector<uint8_t>, std::string> write_tar(std::span<const TarEntry> entries) {
  std::vector<uint8_t> out;
  for (const TarEntry& entry : entries) {
    Block block{};
    std::string_view name = entry.name;
    std::string_view prefix;
    if (name.size() > k_name_len) {
      const auto p = split_point(name);
      if (!p)
        return std::unexpected("tar: " + entry.name +
                               ": file name is too long for the ustar format");
      prefix = name.substr(0, *p);
      name = name.substr(*p + 1);
    }
    if (entry.link_target.size() > k_linkname_len) {
      return std::unexpected("tar: " + entry.name +
                             ": link target is too long for the ustar format");
    }
    put_text(block, k_name, name);
    // uid and gid follow the owner alone: root or the one ordinary user.
    const uint64_t id = entry.owner == "root" ? 0 : 1000;
    if (auto r = put_number(block, k_mode, 8, entry.mode & 07777u); !r)
      return std::unexpected(r.error());
    if (auto r = put_number(block, k_uid, 8, id); !r) return std::unexpected(r.error());
    if (auto r = put_number(block, k_gid, 8, id); !r) return std::unexpected(r.error());
    if (auto r = put_number(block, k_size, 12, entry.size); !r) return std::unexpected(r.error());
    if (auto r = put_number(block, k_mtime, 12, entry.mtime); !r) return std::unexpected(r.error());
    block[k_typeflag] = static_cast<uint8_t>(entry.kind);
    put_text(block, k_linkname, entry.link_target);
    put_text(block, k_magic, std::string_view("ustar\0", 6));
    put_text(block, k_version, "00");
    put_text(block, k_uname, std::string_view(entry.owner).substr(0, k_uname_len - 1));
    put_text(block, k_gname, std::string_view(entry.group).substr(0, k_gname_len - 1));
    put_text(block, k_devmajor, std::string_view("0000000\0", 8));
    put_text(block, k_devminor, std::string_view("0000000\0", 8));
    put_text(block, k_prefix, prefix);
    // Six digits always hold the sum (at most 512 * 255).
    const uint64_t sum = header_sum(block.data());
    write_octal_field(std::span<uint8_t>(block).subspan(k_chksum, 7), 7, sum);
    block[k_chksum + 7] = ' ';

    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    out.resize(round_up(out.size()), 0);
  }
  out.resize(out.size() + 2 * k_tar_block, 0);
  return out;
}

std::expected<std::vector<TarEntry>, std::string> read_tar(std::span<const uint8_t> bytes) {
  std::vector<TarEntry> entries;
  std::optional<std::string> long_name;
  std::optional<std::string> long_link;
  size_t offset = 0;
  while (offset <= bytes.size() && bytes.size() - offset >= k_tar_block) {
    const uint8_t* header = bytes.data() + offset;
    if (std::all_of(header, header + k_tar_block, [](uint8_t b) { return b == 0; })) break;
    if (read_octal(header + k_chksum, k_chksum_len) != header_sum(header)) {
      return std::unexpected("tar: This does not look like a tar archive");
    }
    // The declared size is checked against what is left before anything is
    // reserved, so a forged size cannot ask for memory the archive lacks.
    const uint64_t size = read_octal(header + k_size, 12);
    const size_t available = bytes.size() - offset - k_tar_block;
    if (size > available) return std::unexpected("tar: Unexpected EOF in archive");
    const uint8_t* data = header + k_tar_block;
    const uint8_t flag = header[k_typeflag];
    offset += k_tar_block + round_up(size);  // size < 2^36: no overflow

    if (flag == 'L' || flag == 'K') {
      const uint8_t* end = std::find(data, data + size, uint8_t{0});
      std::string text = utf8_lossy(std::span<const uint8_t>(data, end));
      (flag == 'L' ? long_name : long_link) = std::move(text);
      continue;
    }

    TarEntry entry;
    if (long_name) {
      entry.name = std::move(*long_name);
    } else {
      entry.name = read_text(header + k_name, k_name_len);
      if (header[k_prefix] != 0) {
        entry.name = read_text(header + k_prefix, k_prefix_len) + "/" + entry.name;
      }
    }
    entry.link_target =
        long_link ? std::move(*long_link) : read_text(header + k_linkname, k_linkname_len);
    switch (flag) {
      case 0:
      case '0':
      case '7':
        entry.kind = '0';
        break;
      case '2':
      case '5':
        entry.kind = static_cast<char>(flag);
        break;
      default:
        return std::unexpected("tar: " + entry.name + ": Unsupported entry type '" +
                               shown_flag(flag) + "'; refusing rather than dropping it");
    }
    entry.mode = static_cast<uint16_t>(read_octal(header + k_mode, 8) & 07777u);
    entry.mtime = read_octal(header + k_mtime, 12);
    entry.owner = read_text(header + k_uname, k_uname_len);
    entry.group = read_text(header + k_gname, k_gname_len);
    entry.size = size;
    entry.data.assign(data, data + size);
    entries.push_back(std::move(entry));
    long_name.reset();
    long_link.reset();
  }
  return entries;
}

}  // namespace zl::archive
