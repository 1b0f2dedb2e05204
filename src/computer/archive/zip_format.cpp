#include "computer/archive/zip_format.hpp"

#include <algorithm>

#include "common/civil.hpp"
#include "common/utf8.hpp"
#include "computer/archive/zip_messages.hpp"
#include "zlib/zlib.hpp"

namespace zl::archive {

namespace {

constexpr uint32_t k_local_signature = 0x04034B50;
constexpr uint32_t k_central_signature = 0x02014B50;
constexpr uint32_t k_end_signature = 0x06054B50;
constexpr size_t k_local_size = 30;
constexpr size_t k_central_size = 46;
constexpr size_t k_end_size = 22;
constexpr uint16_t k_version_needed = 20;
constexpr uint16_t k_version_made_by = 0x031E;  // Unix, 3.0
constexpr uint32_t k_dos_directory_bit = 0x10;

constexpr int64_t k_epoch_unix_seconds = 1789635600;
constexpr int64_t k_seconds_per_day = 86400;

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<uint16_t>(value));
  put16(out, static_cast<uint16_t>(value >> 16));
}

void put_bytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_text(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Callers check the range first.
uint16_t get16(std::span<const uint8_t> in, uint64_t at) {
  return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

uint32_t get32(std::span<const uint8_t> in, uint64_t at) {
  return static_cast<uint32_t>(get16(in, at)) | (static_cast<uint32_t>(get16(in, at + 2)) << 16);
}

// Whether `count` bytes from `at` lie inside the archive; 64-bit sums of
// 32-bit fields cannot wrap.
bool fits(std::span<const uint8_t> in, uint64_t at, uint64_t count) {
  return at + count <= in.size();
}

// Days from 1970-01-01 to a civil date, for any field values: a month past
// 12 or a day past the month's end simply runs on.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::string inflate_error_text(const zlib::ZlibError& error) {
  switch (error.kind()) {
    case zlib::ZlibError::Kind::Data:
      return error.message().empty() ? std::string("data error") : std::string(error.message());
    case zlib::ZlibError::Kind::Buffer:
      return "buffer error";
    case zlib::ZlibError::Kind::NeedDictionary:
      return "need dictionary";
    case zlib::ZlibError::Kind::Stream:
      break;
  }
  return "stream error";
}

// Decoded raw deflate data, or nullopt with the error text set. At most
// `limit` bytes are produced; `*overflow` tells whether the stream had more.
std::optional<std::vector<uint8_t>> inflate_member(std::span<const uint8_t> compressed,
                                                   uint64_t limit, bool* overflow,
                                                   std::string* error) {
  *overflow = false;
  auto stream = zlib::inflate_init2(-15);
  if (!stream) {
    *error = inflate_error_text(stream.error());
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  const auto status = zlib::inflate(*stream, compressed, out, limit);
  if (!status) {
    *error = inflate_error_text(status.error());
    return std::nullopt;
  }
  switch (status->kind) {
    case zlib::InflateStatus::Kind::StreamEnd:
      return out;
    case zlib::InflateStatus::Kind::NeedDictionary:
      *error = "need dictionary";
      return std::nullopt;
    case zlib::InflateStatus::Kind::OutputFull:
      if (out.size() >= limit) {
        *overflow = true;
        return out;
      }
      break;
    case zlib::InflateStatus::Kind::NeedInput:
      break;
  }
  *error = "buffer error";  // the stream stops before its end
  return std::nullopt;
}

std::unexpected<std::string> member_failure(std::string_view name, std::string_view text) {
  return std::unexpected(zip_member_error(name, text));
}

}  // namespace

DosStamp dos_stamp(uint64_t world_us) {
  const int64_t seconds = static_cast<int64_t>(world_us / 1000000) + k_epoch_unix_seconds;
  const int64_t days = seconds / k_seconds_per_day;
  const int64_t of_day = seconds % k_seconds_per_day;
  const CivilDate date = civil_from_days(days);
  const int64_t year = std::min<int64_t>(date.year - 1980, 127);
  DosStamp out;
  out.time =
      static_cast<uint16_t>((of_day / 3600) * 2048 + (of_day / 60 % 60) * 32 + of_day % 60 / 2);
  out.date = static_cast<uint16_t>(year * 512 + date.month * 32 + date.day);
  return out;
}

uint64_t world_time_of_dos(uint16_t time, uint16_t date) {
  const int64_t year = (date >> 9) + 1980;
  const int64_t month = std::max((date >> 5) & 15, 1);
  const int64_t day = std::max(date & 31, 1);
  const int64_t hour = time >> 11;
  const int64_t minute = (time >> 5) & 63;
  const int64_t second = (time & 31) * 2;
  const int64_t seconds =
      days_from_civil(year, month, day) * k_seconds_per_day + hour * 3600 + minute * 60 + second;
  if (seconds < k_epoch_unix_seconds) return 0;
  return static_cast<uint64_t>(seconds - k_epoch_unix_seconds) * 1000000;
}

std::optional<std::string> zip_capacity_error(std::span<const ZipEntry> entries) {
  if (entries.size() > UINT16_MAX) return std::string("more than 65535 entries");
  uint64_t offset = 0;
  uint64_t directory = 0;
  for (const ZipEntry& entry : entries) {
    if (entry.name.size() > UINT16_MAX) return entry.name + ": name longer than 65535 bytes";
    if (entry.data.size() > UINT32_MAX) return entry.name + ": larger than 4 GiB";
    if (offset > UINT32_MAX) return entry.name + ": starts beyond 4 GiB";
    offset += k_local_size + entry.name.size() + entry.data.size();
    directory += k_central_size + entry.name.size();
  }
  if (offset > UINT32_MAX || directory > UINT32_MAX) {
    return std::string("archive larger than 4 GiB");
  }
  return std::nullopt;
}

std::vector<uint8_t> write_zip(std::span<const ZipEntry> entries) {
  std::vector<uint8_t> local;
  std::vector<uint8_t> central;
  for (const ZipEntry& entry : entries) {
    const uint32_t offset = static_cast<uint32_t>(local.size());
    const uint32_t crc = zlib::crc32(0, entry.data);
    const DosStamp stamp = dos_stamp(entry.modified_us);
    const auto size = static_cast<uint32_t>(entry.data.size());
    const auto name_length = static_cast<uint16_t>(entry.name.size());

    put32(local, k_local_signature);
    put16(local, k_version_needed);
    put16(local, 0);  // flags
    put16(local, 0);  // stored
    put16(local, stamp.time);
    put16(local, stamp.date);
    put32(local, crc);
    put32(local, size);
    put32(local, size);
    put16(local, name_length);
    put16(local, 0);  // extra field
    put_text(local, entry.name);
    put_bytes(local, entry.data);

    uint32_t attributes = static_cast<uint32_t>(entry.mode & 07777) << 16;
    if (entry.is_dir) attributes |= k_dos_directory_bit;
    put32(central, k_central_signature);
    put16(central, k_version_made_by);
    put16(central, k_version_needed);
    put16(central, 0);  // flags
    put16(central, 0);  // stored
    put16(central, stamp.time);
    put16(central, stamp.date);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, name_length);
    put16(central, 0);  // extra field
    put16(central, 0);  // comment
    put16(central, 0);  // disk number
    put16(central, 0);  // internal attributes
    put32(central, attributes);
    put32(central, offset);
    put_text(central, entry.name);
  }
  const auto directory_offset = static_cast<uint32_t>(local.size());
  const auto directory_size = static_cast<uint32_t>(central.size());
  const auto count = static_cast<uint16_t>(entries.size());
  put_bytes(local, central);
  put32(local, k_end_signature);
  put16(local, 0);
  put16(local, 0);
  put16(local, count);
  put16(local, count);
  put32(local, directory_size);
  put32(local, directory_offset);
  put16(local, 0);  // comment
  return local;
}

std::expected<std::vector<ZipEntry>, std::string> read_zip(std::span<const uint8_t> in,
                                                           uint64_t data_budget) {
  if (in.size() < k_end_size) {
    return std::unexpected(std::string("cannot find the end-of-central-directory record"));
  }
  // The last signature wins, so a trailing comment of any length is skipped.
  std::optional<size_t> end;
  for (size_t at = in.size() - k_end_size + 1; at-- > 0;) {
    if (get32(in, at) == k_end_signature) {
      end = at;
      break;
    }
  }
  if (!end) return std::unexpected(std::string("cannot find the end-of-central-directory record"));
  const uint16_t count = get16(in, *end + 10);
  uint64_t at = get32(in, *end + 16);

  std::vector<ZipEntry> entries;
  uint64_t decoded = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (!fits(in, at, 4) || get32(in, at) != k_central_signature) {
      return std::unexpected(std::string("central directory record is missing its signature"));
    }
    if (!fits(in, at, k_central_size)) return std::unexpected(std::string("truncated zip record"));
    const uint16_t name_length = get16(in, at + 28);
    if (!fits(in, at + k_central_size, name_length)) {
      return std::unexpected(std::string(zip_truncated_name_error()));
    }
    const uint16_t method = get16(in, at + 10);
    const uint16_t dos_time = get16(in, at + 12);
    const uint16_t dos_date = get16(in, at + 14);
    const uint32_t crc = get32(in, at + 16);
    const uint32_t compressed_size = get32(in, at + 20);
    const uint32_t size = get32(in, at + 24);
    const uint16_t extra_length = get16(in, at + 30);
    const uint16_t comment_length = get16(in, at + 32);
    const uint32_t attributes = get32(in, at + 38);
    const uint64_t header = get32(in, at + 42);

    ZipEntry entry;
    entry.name = utf8_lossy(in.subspan(at + k_central_size, name_length));
    if (!fits(in, header, 4) || get32(in, header) != k_local_signature) {
      return member_failure(entry.name, "local header is missing its signature");
    }
    if (!fits(in, header, k_local_size))
      return std::unexpected(std::string("truncated zip record"));
    const uint64_t start = header + k_local_size + get16(in, header + 26) + get16(in, header + 28);
    if (!fits(in, start, compressed_size)) {
      return member_failure(entry.name, "compressed data runs past the end of the archive");
    }
    const auto compressed = in.subspan(start, compressed_size);
    entry.is_dir = !entry.name.empty() && entry.name.back() == '/';
    const uint64_t remaining = data_budget - decoded;
    if (method == 0) {
      if (compressed.size() > remaining) {
        return member_failure(entry.name,
                              "archive data exceeds " + std::to_string(data_budget) + " bytes");
      }
      entry.data.assign(compressed.begin(), compressed.end());
    } else if (method == 8) {
      // Decoding stops one byte past the declared size: a file longer than
      // it declares fails its length check anyway, and a directory's data
      // beyond it is never used.
      const uint64_t limit = std::min<uint64_t>(size, remaining) + 1;
      bool overflow = false;
      std::string error;
      auto data = inflate_member(compressed, limit, &overflow, &error);
      if (!data) return member_failure(entry.name, error);
      if (overflow) {
        if (data->size() > remaining) {
          return member_failure(entry.name,
                                "archive data exceeds " + std::to_string(data_budget) + " bytes");
        }
        if (!entry.is_dir) return member_failure(entry.name, "bad CRC or length");
        data->resize(size);
      }
      entry.data = std::move(*data);
    } else {
      return member_failure(entry.name, "unsupported compression method " + std::to_string(method));
    }
    decoded += entry.data.size();
    if (!entry.is_dir && (zlib::crc32(0, entry.data) != crc || entry.data.size() != size)) {
      return member_failure(entry.name, "bad CRC or length");
    }
    if ((attributes & 0x0FFF0000) != 0) {
      entry.mode = static_cast<uint16_t>((attributes >> 16) & 0xFFF);
    } else {
      entry.mode = entry.is_dir ? 0755 : 0644;
    }
    entry.modified_us = world_time_of_dos(dos_time, dos_date);
    entry.deflated = method == 8;
    entries.push_back(std::move(entry));
    at += k_central_size + name_length + extra_length + comment_length;
  }
  return entries;
}

}  // namespace zl::archive
